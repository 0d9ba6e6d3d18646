// The kinds of files the suite opens, in one table: for each, the open dialog's entry, the
// test of a file's name, the test of its first bytes and the document's reader. The open
// command, the open dialog's filter and the thumbnailer all read it.
#pragma once

#include <cstddef>

class CArchive;
class CString;

// The document's readers of the imported kinds (the document implements them): each true when
// the file was read as a drawing, false when nothing could be read.
class CFileTypeReader {
public:
    virtual ~CFileTypeReader() = default;
    virtual bool ReadIso(CArchive& ar, const CString& path) = 0;
    virtual bool ReadImage(CArchive& ar, const CString& path) = 0;
    virtual bool Read3dm(CArchive& ar, const CString& path) = 0;
    virtual bool ReadSkp(CArchive& ar, const CString& path) = 0;
    virtual bool ReadStep(CArchive& ar, const CString& path) = 0;
    virtual bool ReadIges(CArchive& ar, const CString& path) = 0;
    virtual bool ReadDxf(CArchive& ar, const CString& path) = 0;
    virtual bool ReadMeshes(CArchive& ar, const CString& path) = 0;
};

enum FileTypeKind {
    FILE_DOCUMENT,  // a machining document (.usi)
    FILE_SKETCH,    // a sketch of the sketcher (.qilo)
    FILE_ISO,
    FILE_IMAGE,
    FILE_3DM,
    FILE_SKP,
    FILE_STEP,
    FILE_IGES,
    FILE_DXF,
    FILE_MESH,
};

struct CFileType {
    FileTypeKind kind;
    // The open dialog's entry (description and patterns); null when the dialog does not offer
    // the kind.
    const char* label;
    const char* patterns;
    // The extensions, without the dot, that a name of the kind ends with: compared without
    // case, or as spelled when 'exactCase'.
    const char* const* extensions;
    bool exactCase;
    // True when the file's first bytes are of this kind (null: the kind is told by its name only).
    bool (*sniff)(const unsigned char* head, size_t length);
    // The document's reader of an imported kind; null for the document and the sketch.
    bool (CFileTypeReader::*read)(CArchive& ar, const CString& path);
    // The file holds a preview block near its top (the thumbnailer's kinds).
    bool preview;
};

// The rows, in the order the open command tries them, and their number.
const CFileType* FileTypes();
size_t FileTypeCount();

// How many of a file's first bytes the sniffers read.
inline constexpr size_t kFileTypeHeadBytes = 512;

// The kind that takes a file's name, first row first; null when no row does.
const CFileType* FileTypeOfName(const char* name);
// The imported kind whose sniffer recognises the file's first bytes; null when none does.
const CFileType* FileTypeOfHead(const unsigned char* head, size_t length);
// The kind the open command reads a file as: by its name, else by its first bytes (at most
// kFileTypeHeadBytes read from 'path'); null: a machining document, as any other file.
const CFileType* FileTypeToOpen(const char* path);

// The open dialog's filter: the offered rows' entries in their order, then all files.
const char* FileTypesOpenFilter();

// True when the path's extension, lower-cased, begins with the extension of a kind that holds
// a preview block (".usix" counts as ".usi").
bool IsPreviewExtension(const char* path);

// The name tests of the kinds: true when the name ends with one of the kind's extensions.
bool FileNameIsOfKind(FileTypeKind kind, const char* name);
bool IsIsoFile(const char* name);
bool IsImageFile(const char* name);
bool Is3dmFile(const char* name);
bool IsSkpFile(const char* name);
bool IsStepFile(const char* name);
bool IsIgesFile(const char* name);
bool IsDxfFile(const char* name);
bool IsMeshFile(const char* name);

// The sniffers of the kinds that can be told by their content.
bool SniffDxf(const unsigned char* head, size_t length);
bool SniffStep(const unsigned char* head, size_t length);
bool SniffIges(const unsigned char* head, size_t length);
bool Sniff3dm(const unsigned char* head, size_t length);
