/*
 * Exercises the profile functions and the registry calls together with the text files that hold
 * their data. Each test points XDG_CONFIG_HOME at a new temporary folder, so it starts from an
 * empty store and leaves the user's settings alone. Values written through one interface are read
 * back through the other or looked up in the file itself, which ties down the key paths, the file
 * format and the error codes. The environment variable, the maker key and the commit hook belong
 * to the whole process, so the fixture sets or resets them around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/profile.h"

namespace {

// Reads the bytes without changing line ends, which the comparisons of whole files depend on. A
// file that cannot be opened gives an empty string.
std::string ReadFileProfile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// True for a folder as well as for a file; any failure of stat counts as missing.
bool Exists(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

// A private settings folder per test, the profile set up as Mivo does it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/mivo-registry-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadOld = old != nullptr;
        // Copied before setenv, since changing the environment may invalidate the pointer that
        // getenv returned.
        if (old)
            m_old = old;
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        SetRegistryKey("KALDO");
        AfxSetAppName("Mivo");
    }
    void TearDown() override
    {
        // A hook left in place would go on blocking the writes of the tests that follow.
        SetRegistryCommitHook(nullptr);
        if (m_hadOld)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::string cmd = "rm -rf '" + m_dir + "'";
        (void)std::system(cmd.c_str());
    }
    // The file takes its name from the first two levels of the key, in lower case: Software\KALDO
    // becomes software.kaldo.reg, and another maker gets another file.
    std::string StoreFile() const { return m_dir + "/mivo/registry/software.kaldo.reg"; }

    std::string m_dir;
    std::string m_old;
    // Tells a variable that was not set from one set to an empty text, so that TearDown can
    // restore either state.
    bool m_hadOld = false;
};

TEST_F(RegistryTest, ProfileValuesLiveUnderTheMakerAndApplicationKey)
{
    ASSERT_TRUE(WriteProfileString("Settings", "Dimensions_PR", "R"));
    ASSERT_TRUE(WriteProfileInt("Settings", "snap", 27));
    EXPECT_EQ(CString(GetRegistryStoreFile(HKEY_CURRENT_USER, "SOFTWARE\\KALDO\\Mivo")), CString(StoreFile()));
    EXPECT_TRUE(Exists(StoreFile()));

    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO\\Mivo\\Settings", 0, KEY_READ, &k), ERROR_SUCCESS);
    char buf[16];
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(k, "Dimensions_PR", nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // One character and the terminating 0.
    EXPECT_EQ(size, 2u);
    EXPECT_STREQ(buf, "R");
    DWORD snap = 0;
    // The query before this one overwrote size with the length it found, so it has to be set again
    // for each call.
    size = sizeof snap;
    ASSERT_EQ(RegQueryValueEx(k, "SNAP", nullptr, &type, reinterpret_cast<LPBYTE>(&snap), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(snap, 27u);
    RegCloseKey(k);

    // Names compare without regard to case and keep the case of their creation.
    EXPECT_EQ(GetProfileString("SETTINGS", "dimensions_pr", "x"), CString("R"));
    ASSERT_TRUE(WriteProfileString("settings", "DIMENSIONS_PR", "D"));
    const std::string text = ReadFileProfile(StoreFile());
    // The section line is looked for as "Software" although the key was opened as "SOFTWARE", and
    // the entry below keeps its first spelling with the new value D.
    EXPECT_NE(text.find("[Software\\KALDO\\Mivo\\Settings]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nDimensions_PR=sz:D\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nsnap=dword:27\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, ProfileRoundTripsOddTexts)
{
    // All bytes from 80 to FF, including the few that Windows-1252 leaves undefined, must come
    // back as they were.
    std::string allHigh;
    for (int c = 0x80; c <= 0xFF; ++c)
        allHigh += static_cast<char>(c);
    // Starts at 1 because a 0 would end the C string that is passed to WriteProfileString.
    std::string controls;
    for (int c = 1; c < 0x20; ++c)
        controls += static_cast<char>(c);
    controls += '\x7F';
    // Pairs of entry name and text, picked to clash with the marks of the file format: the equals
    // sign, brackets, semicolon, "@", the percent escape and type words. "dword:12" must stay a
    // text, and "%41" must not come back as "A".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"blanks", "  lead and trail  "},
        {"equals", "a=b==c"},
        {"brackets", "[Settings]"},
        {"at", "@"},
        {"percent", "100% %41 %zz %"},
        {"newlines", "line1\nline2\r\nline3\r"},
        {"controls", controls},
        {"cp1252", allHigh},
        {"path", "C:\\KALDO\\Mivo_DATAS\\conf\\"},
        {"comment", ";not a comment"},
        {"typed", "dword:12"},
        {"quotes", "\"inch\" 'x'"},
        // Odd entry names.
        {"a=b", "name with equals"},
        {"[x]", "name with brackets"},
        {"@", "name that is the default mark"},
        {"", "the unnamed value"},
        {"%41", "name with an escape look-alike"},
        {"new\nline", "name with a newline"},
        {"caf\xE9", "name with an accent"},
    };
    // Everything is written before anything is read, so an entry that overwrote another one would
    // be noticed.
    for (const auto& [entry, value] : cases)
        ASSERT_TRUE(WriteProfileString("Odd\\Sub section", entry.c_str(), value.c_str())) << entry;
    for (const auto& [entry, value] : cases)
        EXPECT_EQ(GetProfileString("Odd\\Sub section", entry.c_str(), "missing").str(), value) << "entry " << entry;
    // Every line of the file is a section, a value, a comment or blank: no
    // text spilled over a line end.
    std::istringstream lines(ReadFileProfile(StoreFile()));
    std::string line;
    size_t values = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == ';' || line[0] == '[')
            continue;
        EXPECT_NE(line.find("=sz:"), std::string::npos) << line;
        ++values;
    }
    // One line for each entry: two names stored as the same one, or a text spread over two lines,
    // would upset the count.
    EXPECT_EQ(values, cases.size());
}

TEST_F(RegistryTest, ProfileIntsDefaultsAndTypes)
{
    EXPECT_EQ(GetProfileInt("Settings", "missing", 42), 42u);
    EXPECT_EQ(GetProfileString("Settings", "missing", "def"), CString("def"));
    EXPECT_EQ(GetProfileString("Settings", "missing"), CString(""));
    ASSERT_TRUE(WriteProfileInt("Settings", "neg", -1));
    // The function returns an unsigned number, so -1 comes back as 0xFFFFFFFF and the cast turns
    // it into -1 again.
    EXPECT_EQ(static_cast<int>(GetProfileInt("Settings", "neg", 0)), -1);
    ASSERT_TRUE(WriteProfileInt("Settings", "big", 0x7FFFFFFF));
    EXPECT_EQ(GetProfileInt("Settings", "big", 0), 0x7FFFFFFFu);
    // A text is not a number and a number is not a text: the defaults answer.
    ASSERT_TRUE(WriteProfileString("Settings", "text", "27"));
    // The text "27" is not converted; the stored type decides, not what the text looks like.
    EXPECT_EQ(GetProfileInt("Settings", "text", 5), 5u);
    EXPECT_EQ(GetProfileString("Settings", "big", "def"), CString("def"));
}

TEST_F(RegistryTest, NullEntryDeletesTheSectionAndNullValueTheEntry)
{
    ASSERT_TRUE(WriteProfileString("Settings", "a", "1"));
    ASSERT_TRUE(WriteProfileString("Settings", "b", "2"));
    ASSERT_TRUE(WriteProfileString("Settings\\ToolBars", "c", "3"));
    ASSERT_TRUE(WriteProfileString("Recent File List", "File1", "x.usi"));

    ASSERT_TRUE(WriteProfileString("Settings", "a", nullptr));
    EXPECT_EQ(GetProfileString("Settings", "a", "gone"), CString("gone"));
    EXPECT_EQ(GetProfileString("Settings", "b"), CString("2"));
    EXPECT_FALSE(WriteProfileString("Settings", "a", nullptr));  // nothing left to delete

    // Deleting a section takes its sub-sections with it: ToolBars goes too, while the neighbouring
    // "Recent File List" stays.
    ASSERT_TRUE(WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_EQ(GetProfileString("Settings", "b", "gone"), CString("gone"));
    EXPECT_EQ(GetProfileString("Settings\\ToolBars", "c", "gone"), CString("gone"));
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), CString("x.usi"));
    // The keys above the deleted section stay.
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\Mivo", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\Mivo\\Settings", 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ProfileNeedsTheMakerKey)
{
    // Without a maker key the profile has no place in the registry: writes fail, reads give the
    // default, and not even the settings folder is created.
    SetRegistryKey(nullptr);
    EXPECT_FALSE(WriteProfileString("Settings", "a", "1"));
    EXPECT_FALSE(WriteProfileInt("Settings", "a", 1));
    EXPECT_EQ(GetProfileString("Settings", "a", "def"), CString("def"));
    EXPECT_FALSE(Exists(m_dir + "/mivo"));
    SetRegistryKey("KALDO");
    EXPECT_TRUE(WriteProfileString("Settings", "a", "1"));
}

// Stops every change after its temporary file is written: what a crash
// between the write and the rename leaves behind.
bool StopBeforeRename(const char*)
{
    // False makes the store give up the change, and the calling function reports a failure.
    return false;
}

TEST_F(RegistryTest, WriteInterruptedBeforeTheRenameLeavesTheOldFile)
{
    ASSERT_TRUE(WriteProfileString("Settings", "WindowPos", "0,1,-1,-1"));
    ASSERT_TRUE(WriteProfileInt("Settings", "snap", 27));
    // Taken before the hook is set, as the reference for the byte comparison below.
    const std::string before = ReadFileProfile(StoreFile());

    SetRegistryCommitHook(&StopBeforeRename);
    // Three kinds of change are tried: setting a value, deleting a section and creating a key.
    // Each has to report its failure to the caller.
    EXPECT_FALSE(WriteProfileString("Settings", "WindowPos", "9,9,9,9"));
    EXPECT_FALSE(WriteProfileString("Settings", nullptr, nullptr));
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &k, nullptr),
              ERROR_CANTWRITE);
    // A creation that fails must not hand out a handle.
    EXPECT_EQ(k, nullptr);

    // The store is byte for byte what it was; the half-done change is only in
    // the temporary file.
    EXPECT_EQ(ReadFileProfile(StoreFile()), before);
    EXPECT_EQ(GetProfileString("Settings", "WindowPos"), CString("0,1,-1,-1"));
    EXPECT_EQ(GetProfileInt("Settings", "snap", 0), 27u);
    ASSERT_TRUE(Exists(StoreFile() + ".tmp"));
    // The temporary holds the last attempt, the creation of Other, because each attempt writes it
    // afresh.
    EXPECT_NE(ReadFileProfile(StoreFile() + ".tmp").find("Other"), std::string::npos);

    // The next run writes over the left-over temporary and completes.
    SetRegistryCommitHook(nullptr);
    EXPECT_TRUE(WriteProfileString("Settings", "WindowPos", "2,2,2,2"));
    // The rename has turned the temporary into the store, so nothing is left under the old name.
    EXPECT_FALSE(Exists(StoreFile() + ".tmp"));
    EXPECT_EQ(GetProfileString("Settings", "WindowPos"), CString("2,2,2,2"));
    EXPECT_EQ(GetProfileInt("Settings", "snap", 0), 27u);
    // The key that stood in the left-over temporary was not taken over: an unfinished change is
    // dropped, not completed later.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\Other", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    // Each writer reads the store afresh under the lock, so no writer's
    // change is overwritten by another one working from an older copy.
    const int writers = 4, each = 20;
    // Four writers with 20 entries each make 80 changes to one section of one file.
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([w] {
            for (int i = 0; i < each; ++i) {
                const std::string entry = "w" + std::to_string(w) + "_" + std::to_string(i);
                // The value tells writer and turn apart: writer 2 at turn 7 stores 2007 under
                // w2_7.
                WriteProfileInt("Concurrent", entry.c_str(), w * 1000 + i);
            }
        });
    // All writers have to be finished before the reading starts, or an entry still to come would
    // count as lost.
    for (std::thread& t : threads)
        t.join();
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < each; ++i) {
            const std::string entry = "w" + std::to_string(w) + "_" + std::to_string(i);
            // The default of -1 arrives as 0xFFFFFFFF, which no writer stores, so a lost entry
            // cannot pass for a good one.
            EXPECT_EQ(GetProfileInt("Concurrent", entry.c_str(), -1), static_cast<UINT>(w * 1000 + i)) << entry;
        }
}

TEST_F(RegistryTest, KeysAndValuesBehaveAsTheRegistryDoes)
{
    HKEY k = nullptr;
    // The maker key does not exist on a fresh machine: reading DirData fails.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    // Software itself can be opened before anything has been written.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &k, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // A string set without its terminating 0 comes back terminated.
    const char dir[] = "/home/op/Mivo_DATAS";
    // The size leaves out the terminating 0, so 19 bytes are handed over.
    ASSERT_EQ(RegSetValueEx(k, "DirData", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir), sizeof dir - 1),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With a null buffer the call only reports the size needed: 20 here, the 19 characters and the
    // 0 that was added.
    ASSERT_EQ(RegQueryValueEx(k, "DirData", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof dir);
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    DWORD smallSize = sizeof small;
    // A buffer that is too small gives ERROR_MORE_DATA together with the full size, so a caller
    // can allocate that much and ask again.
    EXPECT_EQ(RegQueryValueEx(k, "DirData", nullptr, &type, reinterpret_cast<LPBYTE>(small), &smallSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(smallSize, sizeof dir);
    char exact[sizeof dir];
    DWORD exactSize = sizeof exact;
    // A buffer of exactly the reported size is enough, and the name is found in lower case.
    ASSERT_EQ(RegQueryValueEx(k, "dirdata", nullptr, &type, reinterpret_cast<LPBYTE>(exact), &exactSize),
              ERROR_SUCCESS);
    EXPECT_STREQ(exact, dir);
    EXPECT_EQ(RegQueryValueEx(k, "Nothing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // Binary bytes of every kind, a zero-length value and the default value.
    const BYTE blob[] = {0, 1, 0xFF, '\n', '=', '%', 0};
    // The bytes include zeros, a line break and the marks used by the file format. The length
    // comes from the size argument, so a 0 does not end the value.
    ASSERT_EQ(RegSetValueEx(k, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // Null data is accepted because the length is 0; the value still exists and reads back with
    // size 0.
    ASSERT_EQ(RegSetValueEx(k, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    // A null name and an empty one both mean the default value: it is written here with null and
    // read below with "". The 4 counts the terminating 0 of "def".
    ASSERT_EQ(RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("def"), 4), ERROR_SUCCESS);
    BYTE back[16];
    size = sizeof back;
    ASSERT_EQ(RegQueryValueEx(k, "Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(back, blob, sizeof blob), 0);
    size = sizeof back;
    ASSERT_EQ(RegQueryValueEx(k, "Empty", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    size = sizeof back;
    ASSERT_EQ(RegQueryValueEx(k, "", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(back), "def");
    // A number must be four bytes.
    EXPECT_EQ(RegSetValueEx(k, "Bad", 0, REG_DWORD, blob, 2), ERROR_INVALID_PARAMETER);
    RegCloseKey(k);

    // Creating a key that exists opens it and says so in disposition. The access asked for belongs
    // to this handle, so KEY_READ limits it although the key was created with full access.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KALDO", 0, nullptr, 0, KEY_READ, nullptr, &k,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Opened for reading only: no changes.
    EXPECT_EQ(RegSetValueEx(k, "DirData", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(k, "DirData"), ERROR_ACCESS_DENIED);
    // Sub-keys relative to an open key.
    HKEY sub = nullptr;
    // One call creates both levels, Telvo and Settings below it.
    ASSERT_EQ(RegCreateKeyEx(k, "Telvo\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(RegDeleteKey(k, "Telvo"), ERROR_ACCESS_DENIED);  // it has a sub-key
    // Unlike RegDeleteKey just above, this removes a key together with everything under it.
    EXPECT_EQ(RegDeleteTree(k, "Telvo"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(k, "Telvo", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
    // The top-level Software key cannot be deleted, not even through the call that removes whole
    // trees.
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software"), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, RootsMapOntoTheStores)
{
    HKEY k = nullptr;
    // The machine-wide root is the same store as the user's.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZWSOFT\\ZW3D", 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                             nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // Nine characters and the terminating 0.
    ASSERT_EQ(RegSetValueEx(k, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>("/opt/zw3d"), 10),
              ERROR_SUCCESS);
    RegCloseKey(k);
    // Written through the machine root and opened through the user root, with other letter case in
    // the path.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\ZWSoft\\zw3d", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // The second level of the key chooses the file, so this maker's data is kept apart from
    // software.kaldo.reg.
    EXPECT_TRUE(Exists(m_dir + "/mivo/registry/software.zwsoft.reg"));

    // The classes root is Software\Classes of the user: ".htm" is missing on a
    // fresh machine, then found where it was written.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Classes\\.htm", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("htmlfile"), 9), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, KEY_READ, &k), ERROR_SUCCESS);
    char buf[32];
    DWORD size = sizeof buf, type = 0;
    // The value was written under the name "" and is read with null, the reverse of the order used
    // in the test before.
    EXPECT_EQ(RegQueryValueEx(k, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "htmlfile");
    RegCloseKey(k);

    // Other roots keep files of their own; top-level keys outside Software too.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_CONFIG, "System\\Display", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
    // The root stands in front of the "!" in the file name. Outside Software the first level alone
    // names the file, so Display does not appear in it.
    EXPECT_TRUE(Exists(m_dir + "/mivo/registry/config!system.reg"));
    // The same path under the user root is missing, which shows that these two roots do not share
    // a store.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "System\\Display", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DamagedOrUnreadableStores)
{
    const std::string folder = m_dir + "/mivo/registry";
    // The folder is made by hand because nothing has been written through the registry calls yet.
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    {
        // Written by hand with CR LF line ends, with lines of garbage.
        std::ofstream f(StoreFile(), std::ios::binary);
        // Sound lines stand between the damaged ones to show that a bad line costs no more than
        // itself. 4294967296 is one more than 32 bits can hold, while 4294967295 is the largest
        // number that fits. The section line without its closing bracket ends the section before
        // it.
        f << "; comment\r\n"
             "garbage before any key\r\n"
             "[Software\\KALDO\\Mivo\\Settings]\r\n"
             "good=sz:kept\r\n"
             "nodata\r\n"
             "badnum=dword:12x\r\n"
             "toolarge=dword:4294967296\r\n"
             "oddhex=hex3:abc\r\n"
             "unknown=what:ever\r\n"
             "[unclosed\r\n"
             "lost=sz:after a broken key line\r\n"
             "[Software\\KALDO\\Mivo\\Other]\r\n"
             "n=dword:4294967295\r\n";
    }
    EXPECT_EQ(GetProfileString("Settings", "good"), CString("kept"));
    EXPECT_EQ(GetProfileInt("Settings", "badnum", 7), 7u);
    EXPECT_EQ(GetProfileInt("Settings", "toolarge", 7), 7u);
    // An entry after a broken section line must not be counted to the last good section.
    EXPECT_EQ(GetProfileString("Settings", "lost", "no"), CString("no"));
    EXPECT_EQ(GetProfileInt("Other", "n", 0), 0xFFFFFFFFu);
    // A change writes the store again, so the sound entries have to survive being read from the
    // damaged file and written back.
    ASSERT_TRUE(WriteProfileString("Settings", "added", "1"));
    EXPECT_EQ(GetProfileString("Settings", "good"), CString("kept"));

    // A store that cannot be read is never replaced.
    ASSERT_EQ(unlink(StoreFile().c_str()), 0);
    // A folder in place of the file makes reading fail even for root, which removing the read
    // permission would not.
    ASSERT_EQ(mkdir(StoreFile().c_str(), 0700), 0);
    EXPECT_FALSE(WriteProfileString("Settings", "a", "1"));
    HKEY k = nullptr;
    // The code tells a store that cannot be read from one that cannot be written, which gives
    // ERROR_CANTWRITE.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_CANTREAD);
    struct stat st{};
    ASSERT_EQ(stat(StoreFile().c_str(), &st), 0);
    // Still a folder: the failed changes did not put a new file in its place.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
