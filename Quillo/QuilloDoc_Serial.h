// The .qilo sketch file: the preview block (a PNG the window renders), then one enciphered
// record line per parameter, entity, constraint, layer and remembered subset. The document's
// Serialize and the main program's exchange writer both come here.
#pragma once

#include <string>

// What renders the preview picture (the view's 255 x 255 screen copy); tests install a
// fixed PNG. Without one the block holds an empty picture.
struct SketchPictureSource {
    virtual ~SketchPictureSource() = default;
    virtual std::string PreviewPng() = 0;
};
void SetSketchPictureSource(SketchPictureSource* source);

// The file's bytes for the current model and remembered partition; without the preview
// block as the main program writes it. False (nothing usable) when a kind code is in no
// keyword table.
bool SketchWriteBytes(std::string& out, bool withPreview, const char* passPhrase);
// Written to path (replaced whole); false when it cannot be created or written.
bool SketchWriteFile(const char* path, bool withPreview, const char* passPhrase);

// Reads a file's bytes into a scratch model, checks every record, reference and capacity,
// and only then replaces the current sketch (the tables rebuilt with the read values, the
// undo ring emptied, the sketch unsolved). On failure the sketch stays as it was and the
// error holds a message naming the file.
bool SketchReadBytes(const std::string& bytes, const char* fileName, const char* passPhrase, std::string* error);
// The same from a file; the message is shown in an error box.
bool SketchReadFile(const char* path, const char* passPhrase);
