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
    // Moves this document's latest copy (set aside or not) to a new name in the folder: the
    // name itself when it holds the tag and "_autosave", else "<name>_<tag>_autosave.usi".
    // Nothing when the document has no copy on disk. A copy of another document (left by a
    // crash, or written by a second program) is never moved.
    void RenameLatest(const CString& fileName);
    // The first ".usi" copy of this installation in the folder (name only), empty when none.
    CString FindAutosaveFile() const;
    // Deletes every file of the folder whose name holds the installation tag (the restore
    // dialog's purge).
    void DeleteFiles() const;
    // Deletes this document's copies only: its latest copy and the current copy name, each
    // also with "tmp_" in front. Saving, closing and replacing the document call it.
    void DeleteDocumentCopies();
    // The document's latest copy in the folder (name only), empty when it has none.
    const CString& GetDocumentCopy() const { return m_DocumentCopy; }
    // The name of a copy just written for the document, or of a restored copy that the
    // document now stands for.
    void SetDocumentCopy(const CString& name) { m_DocumentCopy = name; }

    static const CString& GetFolder();
    static const CString& GetInstallationTag();
    static const CString& GetCurrentCopyName();
    // Where the copies go: tests point it at a scratch folder.
    static void SetFolder(const CString& folder);
    // The clock of the time stamps (null: the system's); tests set their own.
    static void SetClock(long long (*now)());

    int savedSinceChange = 0;

private:
    CString m_DocumentCopy;
};
