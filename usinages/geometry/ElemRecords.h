// Element text records: the list reader of point, segment, arc, circle and spline records,
// and the helpers that the element classes' Serialize share (raw point blocks, counts
// bounded by what the file still holds, the failure state of a record being read).
#pragma once

#include "base/wintypes.h"
#include "expressions/RecordReaders.h"  // Record_TruncToInt

class CArchive;
class CGraphicElem;
class CString;
class CObject;
class CGrElemTree;
class CVector;

// Results of ReadElemList.
enum {
    ELEMLIST_CLOSED = 0,      // the closing line was met
    ELEMLIST_END_OF_FILE = 1, // the file ended first; the elements read so far stay
    ELEMLIST_BAD_RECORD = 2,  // a record was refused (its count or its data do not hold);
                              // reading stopped there, the elements before it stay
};

// Reads records until a line containing closing (searched anywhere in the cleaned line) or
// the end of the file, appending each element to list.
int ReadElemList(CArchive& ar, CGrElemTree* list, const char* closing);

// The element of the record that this (cleaned) definition line opens, none when no kind
// matches; its Serialize reads the rest of the record.
CGraphicElem* Record_CreateElement(const CString& line);

// One record kind of the list reader: a definition line that begins with tag (or contains
// it anywhere) creates the element with create; its Serialize reads the rest.
struct CElemRecordKind {
    const char* tag;
    bool anywhere;
    CObject* (*create)();
};
// Adds a record kind to the list reader (tried after the built-in ones, before the
// closing test).
void RegisterElemRecordKind(const CElemRecordKind& kind);

// Failure state of the record being read: a Serialize that refuses its record sets it; the
// reader of the enclosing list or block takes it (and clears it) after each record.
void Record_SetFailed();
bool Record_TakeFailed();


// True when count (a value read from the file) is a whole number of items of bytesPerItem
// bytes each that the rest of the file can still hold; *out receives it.
bool Record_CountFits(CArchive& ar, double count, UINT bytesPerItem, UINT* out);

// Raw point blocks: three little-endian IEEE doubles per point, nothing between points.
void Record_WritePoints(CArchive& ar, const CVector* points, UINT count);
// False when the file ends before the block does (what was read stays).
bool Record_ReadPoints(CArchive& ar, CVector* points, UINT count);
