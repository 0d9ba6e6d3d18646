// What the post-processor plug-ins share around their NC file: the temporary files of a run,
// the checked close of a file, the programs the finished file is handed to, and the opener of
// the configuration dialogs' help page.
#pragma once

#include "base/CString.h"

#include <cstdio>
#include <vector>

struct HWND__;
typedef HWND__* HWND;

// A temporary file of a run, open for reading and writing; Close removes it.
struct CPpsTempFile {
    FILE* File = nullptr;
    CString Name;
    bool IsOpen() const { return File != nullptr; }
    // Closes the file (if open) and removes it (if made). False when a byte written did not
    // reach it.
    bool Close();
};

// A new empty file "TMP..." made unique and exclusive (mkstemp) in the data folder's "temp"
// ("temp" straight after a data folder ending with a separator), open for reading and writing;
// its name in 'name'. When the folder cannot be made, folderMessage (a format with one "%s" for
// the folder) is shown and the routine goes on; when the file cannot be made, fileMessage and
// the file's name, with an exclamation icon, and the result is null.
FILE* Pps_OpenTempFile(const CString& dataFolder, const char* folderMessage, const char* fileMessage, CString* name);
bool Pps_OpenTempFile(CPpsTempFile& file, const CString& dataFolder, const char* folderMessage,
                      const char* fileMessage);

// The save dialog of the output file (default extension, initial name, filter; read-only box
// hidden, confirmation before replacing), shown until a chosen file opens for writing (a file
// that cannot be opened brings it back without a message); false on Cancel, no file open.
bool Pps_ChooseOutputFile(const char* defaultExtension, const CString& initialName, const char* filter, FILE** file,
                          CString* path);

// The run's NC file while its program is written. A run that ends before the program is
// complete (an entry point answered 0, the plug-in is unloaded) must not leave a file that reads
// as a program: Pps_NcFileAbandon removes it, and says so when 'tell' is set (the plug-in had
// not said why). The plug-in's unloading abandons an unfinished file with 'tell'.
void Pps_NcFileOpened(const CString& path);
// The program is complete and its file closed: it stays.
void Pps_NcFileDone();
void Pps_NcFileAbandon(bool tell);
// The file of the run being written, empty when none.
CString Pps_NcFileOpen();

// Flushes and closes a file; false when a byte did not reach it. The pointer is emptied.
bool Pps_CloseChecked(FILE*& file);

// The folder of the running program, with a trailing separator.
CString Pps_HostFolder();
// The folder of the library that holds the code at 'address' (a function of the plug-in), with
// a trailing separator; the program's folder for an address of the program.
CString Pps_ModuleFolder(const void* address);

// The programs the finished NC file is handed to, in the order they are tried: each is an
// argument vector; an empty vector stands for the shell's "open" of the file. editor "-": the
// shell first, then Telvo; an editor: it, then Telvo; none: Telvo ("telvo" in hostFolder). Then
// the system's text editor with the file alone, then the shell.
std::vector<std::vector<CString>> Pps_HandOffChain(const CString& editor, const CString& hostFolder,
                                                   const CString& ncPath, const CString& token);
// Tries the chain until one program starts (never through a shell); waits for none.
void Pps_HandOff(const CString& editor, const CString& hostFolder, const CString& ncPath, const CString& token);

// The open command that the settings store's file classes give for ".htm", empty when none.
CString Pps_HtmOpenCommand();
// Opens a help page: with classCommandFirst the class command of ".htm" (cut at its "%1",
// split into an argument vector, the page appended) and, when there is none or it does not
// start, the shell's "open" of the page; otherwise the shell first and the class command when
// the shell fails.
void Pps_OpenHelpPage(HWND owner, const CString& page, bool classCommandFirst);
