// Autosave copies of the machining document: where they live (the user's autosave folder),
// how they are named (the document's base name, a time stamp and this installation's tag),
// how the latest one is moved and found, and how they are purged.
#pragma once

#include "base/CString.h"

class CAutosave {
public:
    // Builds the shared folder and tag (the folder is created when missing).
    CAutosave();

    // Sets the current copy name for the document path; 1 for an unnamed document.
    int MakeAutosaveName(const CString& documentPath);
    // Moves the most recently enumerated copy of this installation to a new name in the folder.
    void RenameLatest(const CString& fileName);
    // The first ".usi" copy of this installation in the folder (name only), empty when none.
    CString FindAutosaveFile() const;
    // Deletes every file of the folder whose name holds the installation tag.
    void DeleteFiles() const;

    static const CString& GetFolder();
    static const CString& GetInstallationTag();
    static const CString& GetCurrentCopyName();
    // Where the copies go: tests point it at a scratch folder.
    static void SetFolder(const CString& folder);

    int savedSinceChange = 0;
};
