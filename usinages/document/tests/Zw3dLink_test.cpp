// The CAD converter link: its installation in the settings store, the Open dialog's filter and
// routing, and conversions with stand-in converters that the tests write.
#include "DocFixture.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "base/namedpipe.h"
#include "base/profile.h"
#include "cad_io/DxfImport.h"
#include "cad_io/Gcode.h"
#include "cad_io/Iges.h"
#include "cad_io/MeshReader.h"
#include "cad_io/Model3dm.h"
#include "cad_io/SkpImport.h"
#include "cad_io/StepData.h"
#include "cad_io/FileTypes.h"
#include "document/Zw3dLink.h"
#include "ui/CommonDialogs.h"
#include "ui/UiTest.h"
#include "ui/Wnd.h"

using namespace docfix;

namespace {

const char kPlainFilter[] =
    "Fichier tornvale (*.USI)|*.usi|Dxf (*.dxf)|*.dxf|Step (*.stp,*.step)|*.stp;*.step|IGES (*.igs,*.iges)|"
    "*.igs;*.iges|Rhino (*.3dm)|*.3dm|Sketchup (*.skp)|*.skp|GCodes (*.iso)|*.iso|Fichiers Facettes(*.stl;*.wrl;"
    "*.3ds;*.trib;*.ase;*.byu;*.gmod;*.hrc;*.iv;*.obj;*.off;*.smf;*.vla)|*.stl;*.stlb;*.stla;*.wrl;*.3ds;*.trib;"
    "*.ase;*.byu;*.gmod;*.hrc;*.iv;*.obj;*.off;*.smf;*.vla|Fichiers images (*.jpg,*.bmp,*.gif,*.tiff,*.png)|"
    "*.jpg;*.bmp;*.gif;*.tiff;*.png|Tous les fichiers (*.*)|*.*||";

void SetMachineValue(const char* key, const char* name, const char* value)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(k);
}

bool Alive(int pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

// A converter installation in the scratch home: the settings-store keys, the add-in, and the
// stand-in programs "zw3d" and "zw3dremote" (Python on the pipe's socket), which record their
// arguments and process id, and behave as the test's mode file says.
class Zw3dTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        folder = Path("zw3d") + "/";
        std::filesystem::create_directories(folder + "apilibs");
    }
    void Install(bool addIn = true)
    {
        SetMachineValue("SOFTWARE\\ZWSOFT\\ZW3D\\CurrentVersion", "LastInstallVersion", "2024");
        SetMachineValue("SOFTWARE\\ZWSOFT\\ZW3D\\2024\\CurrentVersion", "LastInstallVersion", "Pro");
        SetMachineValue("SOFTWARE\\ZWSOFT\\ZW3D\\2024\\Pro", "InstallLocation", folder.c_str());
        if (addIn)
            std::ofstream(folder + "apilibs/ZW3DTornvale.dll") << "add-in";
        for (const char* program : {"zw3d", "zw3dremote"}) {
            const std::string p = folder + program;
            std::ofstream f(p);
            f << "#!/usr/bin/python3\nimport os, socket, sys, time\n"
              << "name = os.path.basename(sys.argv[0])\n"
              << "open('" << folder << "' + name + '.args', 'w').write('\\n'.join(sys.argv[1:]) + '\\n')\n"
              << "open('" << folder << "' + name + '.pid', 'w').write(str(os.getpid()))\n"
              << "mode = open('" << folder << "mode').read().strip()\n"
              << "s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)\n"
              << "s.connect('" << CNamedPipeServer::SocketPath("ZW3Dcomm").GetString() << "')\n"
              << "if mode == 'close':\n    sys.exit(0)\n"
              << "s.send(b'ready')\n"
              << "if mode == 'silent':\n    time.sleep(30)\n    sys.exit(0)\n"
              << "req = s.recv(4096)\n"
              << "open('" << folder << "request', 'wb').write(req)\n"
              << "if mode == 'long':\n    s.send(b'L' * 1024)\n"
              << "else:\n    s.send(req.split(b'|')[1].rstrip(b'\\0') + b'\\0garbage')\n"
              << "time.sleep(30)\n";
            f.close();
            ::chmod(p.c_str(), 0755);
        }
        Mode("answer");
    }
    void Mode(const char* mode) { std::ofstream(folder + "mode") << mode; }
    int Pid(const char* program)
    {
        const std::string p = folder + program + ".pid";
        for (int i = 0; i < 300 && !std::filesystem::exists(p); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::atoi(ReadBytes(p).c_str());
    }
    std::string folder;
};

}  // namespace

TEST_F(Zw3dTest, TheInstallationAndTheFilter)
{
    EXPECT_EQ(GetZw3dInstallFolder(), "");
    EXPECT_EQ(OpenFilterWithZw3d(kPlainFilter, ""), kPlainFilter);
    Install(false);
    EXPECT_EQ(GetZw3dInstallFolder(), CString(folder.c_str()));
    EXPECT_FALSE(IsZw3dUsable(GetZw3dInstallFolder()));
    EXPECT_EQ(OpenFilterWithZw3d(kPlainFilter, GetZw3dInstallFolder()), kPlainFilter);
    std::ofstream(folder + "apilibs/ZW3DTornvale.dll") << "add-in";
    const CString with = OpenFilterWithZw3d(kPlainFilter, GetZw3dInstallFolder());
    const CString tail = Zw3dFilterText() + "|Tous les fichiers (*.*)|*.*||";
    EXPECT_EQ(with.Right(tail.GetLength()), tail);
    EXPECT_EQ(with.Left(with.GetLength() - tail.GetLength()) + "|Tous les fichiers (*.*)|*.*||", kPlainFilter);
    EXPECT_EQ(Zw3dFilterText().Left(14), "|Mod\xE8les Catia");

    // Routing by the exact extension, in any case; extensions inside others do not count.
    for (const char* yes : {"prt", "PRT", "CATPart", "catpart", "asat", "x_t", "X_B", "Z3prt", "z3", "xmt_bin", "session"})
        EXPECT_TRUE(IsZw3dExtension(yes)) << yes;
    for (const char* no : {"", "s", "x", "m", "at", "usi", "dxf", "pr", "prt2", "aast"})
        EXPECT_FALSE(IsZw3dExtension(no)) << no;
}

// Every pattern of the plain filter names files that a reader of the document takes (the
// machining document aside): none is offered that the open then refuses.
TEST(OpenFilter, OffersOnlyWhatOpens)
{
    const std::string filter = CUsinagesDoc::OpenFilter().GetString();
    EXPECT_EQ(filter, kPlainFilter);
    std::vector<std::string> fields;
    for (size_t a = 0, b; a < filter.size(); a = b + 1) {
        b = filter.find('|', a);
        if (b == std::string::npos)
            b = filter.size();
        fields.push_back(filter.substr(a, b - a));
    }
    int patterns = 0;
    // Fields alternate label, patterns.
    for (size_t i = 1; i < fields.size(); i += 2) {
        std::stringstream in(fields[i]);
        for (std::string pattern; std::getline(in, pattern, ';');) {
            if (pattern == "*.*" || pattern == "*.usi")
                continue;
            ASSERT_EQ(pattern.rfind("*.", 0), 0u) << pattern;
            const std::string name = "part" + pattern.substr(1);
            const char* n = name.c_str();
            EXPECT_TRUE(IsIsoFile(n) || IsImageFile(n) || Is3dmFile(n) || IsSkpFile(n) || IsStepFile(n)
                        || IsIgesFile(n) || IsDxfFile(n) || IsMeshFile(n))
                << pattern << " is offered but no reader takes it";
            ++patterns;
        }
    }
    EXPECT_GT(patterns, 20);
    EXPECT_EQ(filter.find("wrml"), std::string::npos);
    EXPECT_NE(filter.find("*.wrl"), std::string::npos);
}

TEST_F(Zw3dTest, TheOpenDialogOffersTheConverterOnlyWhenUsable)
{
    CUsinagesDoc& d = NewDoc();
    d.m_WorkingFolder = home->path().c_str();
    // The filter and the initial name of the dialog that the command opens (then cancelled).
    CString filter, name;
    auto cancel = [&](CDialog& dlg) {
        auto* f = dynamic_cast<CFileDialog*>(&dlg);
        ASSERT_NE(f, nullptr);
        filter = f->m_strFilter;
        name = f->m_strFileName;
        UiTestClickButton(&dlg, IDCANCEL);
    };
    UiTestPushDialogStep(cancel);
    d.OnFileOpenAdd();
    EXPECT_EQ(filter, kPlainFilter);
    EXPECT_EQ(name, CString((home->path() + "\\*.usi").c_str()));
    Install();
    UiTestPushDialogStep(cancel);
    d.OnFileOpenAdd();
    EXPECT_EQ(filter, OpenFilterWithZw3d(kPlainFilter, folder.c_str()));
    EXPECT_NE(filter, kPlainFilter);

    // A model chosen in a folder: the converter gets it, the folder becomes the working folder
    // (without a trailing separator) and the next dialog starts there.
    std::filesystem::create_directories(Path("models"));
    std::ofstream(Path("models/part.prt")) << "model";
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestFileDialogTypeName(&dlg, (home->path() + "/models/part.prt").c_str());
        UiTestClickButton(&dlg, IDOK);
    });
    d.OnFileOpenAdd();
    EXPECT_EQ(d.m_WorkingFolder, CString(Path("models").c_str()));
    EXPECT_EQ(ReadBytes(folder + "request"),
              Path("models") + "/part.prt|" + Path("models") + "\\part.usi" + std::string(1, '\0'));
    UiTestPushDialogStep(cancel);
    d.OnFileOpenAdd();
    EXPECT_EQ(name, CString((Path("models") + "\\*.usi").c_str()));

    // A typed name without extension that does not exist never goes to the converter.
    std::filesystem::remove(folder + "request");
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestFileDialogTypeName(&dlg, (home->path() + "/models/newpart").c_str());
        UiTestClickButton(&dlg, IDOK);
    });
    d.OnFileOpenAdd();
    EXPECT_FALSE(std::filesystem::exists(folder + "request"));
}

TEST_F(Zw3dTest, AConversionOverThePipe)
{
    Install();
    Zw3dLimits() = CZw3dLimits{5000, 5000};
    CString answer;
    ASSERT_EQ(Zw3dConvert("C:\\m\\part.prt", "C:\\m", folder.c_str(), answer), ZW3D_OK);
    EXPECT_EQ(ReadBytes(folder + "request"), std::string("C:\\m\\part.prt|C:\\m\\part.usi") + std::string(1, '\0'));
    EXPECT_EQ(answer, "C:\\m\\part.usi");
    EXPECT_EQ(ReadBytes(folder + "zw3d.args"), "-CMD\n~CdServerStart\n-CMD\n~commWithTornvale\n");
    // The converter the link started is ended, by its own id.
    const int pid = Pid("zw3d");
    for (int i = 0; i < 200 && Alive(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Alive(pid));
    // The pipe is gone with the conversion.
    EXPECT_FALSE(std::filesystem::exists(CNamedPipeServer::SocketPath("ZW3Dcomm").GetString()));

    // An answer of 1024 bytes without NUL is taken as received, no further.
    Mode("long");
    ASSERT_EQ(Zw3dConvert("C:\\m\\part.prt", "C:\\m", folder.c_str(), answer), ZW3D_OK);
    EXPECT_EQ(answer, CString(std::string(1024, 'L').c_str()));
}

TEST_F(Zw3dTest, ARunningConverterIsReachedRemotelyAndLeftRunning)
{
    Install();
    Zw3dLimits() = CZw3dLimits{5000, 5000};
    CWnd* window = new CWnd;
    ASSERT_TRUE(window->CreateEx(0, nullptr, "zw3d", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    CString answer;
    EXPECT_EQ(Zw3dConvert("C:\\m\\part.prt", "C:\\m", folder.c_str(), answer), ZW3D_OK);
    EXPECT_EQ(answer, "C:\\m\\part.usi");
    EXPECT_EQ(ReadBytes(folder + "zw3dremote.args"), "-r\nlocal\n~commWithTornvale\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "zw3d.pid"));
    const int pid = Pid("zw3dremote");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Alive(pid));
    ::kill(pid, SIGTERM);
    window->DestroyWindow();
    delete window;
}

TEST_F(Zw3dTest, EveryFailureEndsTheConversion)
{
    // The connection's limit far above the answer's: a wait by the wrong limit shows.
    Zw3dLimits() = CZw3dLimits{60000, 300};
    CString answer = "kept";
    // No converter program.
    EXPECT_EQ(Zw3dConvert("C:\\m\\part.prt", "C:\\m", folder.c_str(), answer), ZW3D_FAILED);
    EXPECT_EQ(answer, "");
    Install();
    // The add-in closes without a word.
    Mode("close");
    EXPECT_EQ(Zw3dConvert("C:\\m\\part.prt", "C:\\m", folder.c_str(), answer), ZW3D_FAILED);
    // It never answers: the time limit ends the conversion, and the converter is not ended.
    Mode("silent");
    std::filesystem::remove(folder + "zw3d.pid");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Zw3dConvert("C:\\m\\part.prt", "C:\\m", folder.c_str(), answer), ZW3D_TIMED_OUT);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_EQ(answer, "");
    const int pid = Pid("zw3d");
    EXPECT_TRUE(Alive(pid));
    ::kill(pid, SIGTERM);
    // No client at all within the time limit.
    Zw3dLimits() = CZw3dLimits{200, 200};
    std::ofstream(folder + "zw3d", std::ios::trunc) << "#!/bin/sh\nexit 0\n";
    EXPECT_EQ(Zw3dConvert("C:\\m\\part.prt", "C:\\m", folder.c_str(), answer), ZW3D_TIMED_OUT);

    // A second server on the same pipe is refused while the first one holds it.
    CNamedPipeServer first, second;
    ASSERT_TRUE(first.Create("\\\\.\\Pipe\\ZW3Dcomm"));
    EXPECT_FALSE(second.Create("\\\\.\\Pipe\\ZW3Dcomm"));
    struct stat st{};
    ASSERT_EQ(::stat(CNamedPipeServer::SocketPath("ZW3Dcomm").GetString(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}
