// The main window's job lists on the clipboard (tools and operations, with the view's picture
// and the sheet template), its help hook, the view's enhanced metafile and the window copy.
#include "../../document/tests/DocFixture.h"
#include "FrameHarness.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/filesys.h"
#include "base/process.h"
#include "document/AppState.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/FrameMenus.h"
#include "frame/UsinagesView.h"
#include "frame/TreeCtrlKALDO.h"
#include "ui/TreeCtrl.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "tools/ToolShape.h"
#include "ui/Clipboard.h"
#include "ui/CommonDialogs.h"
#include "ui/ImageEncoders.h"
#include "ui/ImageIO.h"
#include "ui/UiTest.h"

#include <uemf.h>

using namespace docfix;
namespace fs = std::filesystem;

namespace {

// An operation with its own list and cycle texts.
class ListedOp : public TestOp {
public:
    // The list text is kept in m_Name and the time is in minutes. The tests pass tool -1 for an
    // operation without a tool, and time -1 for one whose time is still to be computed.
    ListedOp(int tool, double minutes, const char* list = "", const char* cycle = "") : TestOp(1, tool), cycleText(cycle)
    {
        m_Name = list;
        time = minutes;
    }
    CString GetListText() override { return m_Name; }
    CString GetCycleText(int flag) override
    {
        // Each call leaves its flag here, so a test can check afterwards how the text was asked
        // for.
        flags.push_back(flag);
        return cycleText;
    }
    CString cycleText;
    std::vector<int> flags;
};

// The clipboard hook is a plain function and cannot capture anything, so the step to fail and the
// switch for it are globals.
ClipboardStep g_FailStep = ClipboardStep::Close;
bool g_Fail = false;
// FALSE makes the step fail. That happens only while g_Fail is set and the step is the chosen one;
// every other step goes through.
BOOL FailingClipboard(ClipboardStep step) { return !(g_Fail && step == g_FailStep); }

class JobListTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        // The graphic library is a global that some tests switch to 1, so it is set here and put
        // back in TearDown.
        Tool_SetGraphicLibrary(0);
        program = home->path() + "/install";
        fs::create_directories(program + "/conf");
        // The content does not matter: the tests only compare the path that is handed to the
        // opener.
        std::ofstream(program + "/conf/ficheusinage.xls") << "sheet";
        std::ofstream(program + "/conf/ficheoperations.xls") << "sheet";
        MivoSettings().programFolder = program.c_str();
        temp = home->path() + "/tmp";
        fs::create_directories(temp);
        // A temporary folder of its own lets the tests look for tempo.wmf by name, and list the
        // folder to prove that nothing else was left.
        home->Set("TMPDIR", temp);
        // The shell's opener writes what it was given.
        const std::string bin = home->path() + "/bin";
        fs::create_directories(bin);
        opened = home->path() + "/opened.txt";
        // The script appends, so opening a sheet twice would give two lines and fail the
        // comparisons with a single one.
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> \"" << opened << "\"\n";
        // Without the execute right the search through PATH would pass over the script.
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
        // The script's folder comes first and hides a real xdg-open. The system folders stay in
        // the path because the tests also run emf2svg-conv and identify.
        home->Set("PATH", bin + ":/usr/bin:/bin");
        SetClipboardHook(&FailingClipboard);
        // A failure switched on by an earlier test must not carry over: the hook is in place from
        // here on, but lets every step pass.
        g_Fail = false;
        ASSERT_TRUE(harness.Make());
        frame = harness.frame;
        d = harness.d;
    }
    void TearDown() override
    {
        // Hook and library are global to the process and are restored first. The harness goes
        // before the home folder that its document and frame work in.
        SetClipboardHook(nullptr);
        Tool_SetGraphicLibrary(0);
        harness.Reset();
        DocTest::TearDown();
    }
    // A tool of the document's list at the next index.
    CTool& AddTool(int family, int type, int pocket, double diameter, const char* description)
    {
        CTool t;
        t.Family = family;
        t.type = type;
        t.poc_num.SetInt(pocket);
        t.diameter.SetValue(diameter);
        t.cut_length.SetValue(22.5);
        t.length.SetValue(40);
        // The two corrector numbers are derived from the pocket so that swapped columns show:
        // pocket 12 gives 32 and 52.
        t.cor_radius.SetInt(pocket + 20);
        t.cor_length.SetInt(pocket + 40);
        t.description = description;
        CToolListPage& tools = d->GetToolTable();
        tools.Add(&t);
        // The tool passed to Add is a local that ends here, so the reference returned is the one
        // in the document's list, at the last index.
        return *tools.GetTool(tools.GetCount() - 1);
    }
    ListedOp* Op(int tool, double minutes, const char* list = "", const char* cycle = "")
    {
        // The document is given the operation; the pointer returned is for changing its state or
        // reading its flags afterwards.
        auto* op = new ListedOp(tool, minutes, list, cycle);
        d->AddUsinage(op);
        return op;
    }
    std::string Clipboard()
    {
        std::string text;
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(GetClipboardText(&text));
        return text;
    }
    std::string Opened()
    {
        // The opener runs as a process of its own, so the file may appear after the command has
        // returned. The wait ends after 100 turns of 50 ms, about 5 seconds.
        for (int i = 0; i < 100 && !fs::exists(opened); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The shell creates the file before echo writes to it, so its existence alone does not
        // mean that the line is there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadBytes(opened);
    }
    static std::string TypeName(const CTool& tool)
    {
        // The expected names come from the program's own function, so the tests check the columns
        // and not the wording of a tool type.
        CString s;
        Tool_Type_Name(s, tool);
        return s.GetString();
    }

    std::string program, temp, opened;
    FrameHarness harness;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

// The description of a metafile's header, as UTF-8.
std::string HeaderDescription(const std::string& emf)
{
    const auto* h = reinterpret_cast<const U_EMRHEADER*>(emf.data());
    std::string out;
    // The description is stored in 16-bit units: nDescription counts units and offDescription is
    // in bytes from the start, hence the step of two. The low byte of each unit is taken, up to
    // the first zero.
    for (uint32_t i = 0; i < h->nDescription; ++i) {
        const char c = emf[h->offDescription + 2 * i];
        if (!c)
            break;
        out += c;
    }
    return out;
}

}  // namespace

// Three tools and six operations: used tools come in list order, times are added per tool, and
// operations without a valid tool follow at the end.
TEST_F(JobListTest, ToolListGroupsTheOperationsByToolInToolOrder)
{
    // The point in this description comes out as a comma, "D6,5", just like the decimal separators
    // of the numbers.
    CTool& t0 = AddTool(TOOL_FAMILY_MILL, 1, 12, 10, "D6.5");
    AddTool(TOOL_FAMILY_DRILL, 0, 3, 4, "foret");
    CTool& t2 = AddTool(TOOL_FAMILY_DRILL, 1, 7, 6.5, "centreur");
    // Tool 2 gets 60 + 0.5 minutes, shown as 01:00:30. Tool 0 gets 125.5 minutes, shown as
    // 02:05:30, without the 10 minutes of its disabled operation. Tool 1 has no operation and gets
    // no line.
    Op(2, 60);
    Op(0, 125.5);
    Op(2, 0.5);
    Op(0, 10)->state = USI_STATE_DISABLED;
    Op(-1, 1);   // no tool
    Op(9, 2);    // an index past the list: no tool either
    EXPECT_TRUE(frame->OnCommand(29035, 0));
    const std::string text = Clipboard();
    // The two operations without a tool are not added together: index 9 gives the line with 2
    // minutes and index -1 the one with 1 minute, in that order.
    const std::string expected = TypeName(t0) + "\t0012\t00010,000\t00022,500\t00040,000\t0032\t0052\t \tD6,5\t02:05:30\n" +
                                 TypeName(t2) + "\t0007\t00006,500\t00022,500\t00040,000\t0027\t0047\t \tcentreur\t01:00:30\n" +
                                 "Outil non defini\t0000\t00000,000\t00000,000\t00000,000\t0000\t0000\t \t\t00:02:00\n" +
                                 "Outil non defini\t0000\t00000,000\t00000,000\t00000,000\t0000\t0000\t \t\t00:01:00\n";
    EXPECT_EQ(text, expected);
    // The machining order itself is kept.
    EXPECT_EQ(d->GetMachiningOrder().GetHead()->GetToolIndex(), 2);
    EXPECT_TRUE(fs::exists(temp + "/tempo.wmf"));
    EXPECT_EQ(Opened(), program + "/conf/ficheusinage.xls\n");
}

// One line per enabled operation: the group's list text, the cycle text, the pocket, the tool type
// and the time.
TEST_F(JobListTest, OperationListFollowsTheMachiningOrder)
{
    CTool& t0 = AddTool(TOOL_FAMILY_MILL, 1, 12, 10, "fraise");
    auto* shape = new ListedOp(-1, 0, "Poche 1.5");
    shape->strategy = -1;   // the geometry item heading group 1
    d->AddUsinage(shape);
    // The shape stays in the document but leaves the machining order. It therefore gets no line of
    // its own, and only lends its text to the operations under it.
    d->GetMachiningOrder().RemoveAt(d->GetMachiningOrder().Find(shape));
    // Cycle texts are cut at nine characters, "Contournage exterieur" to "Contourna", and points
    // become commas: "Sans.outil" gives "Sans,outi". The shorter "Ebauche" stays whole.
    ListedOp* a = Op(0, 125.5, "", "Contournage exterieur");
    ListedOp* b = Op(0, 0.5, "", "Ebauche");
    Op(0, 3, "", "Finition")->state = USI_STATE_DISABLED;
    // A time not computed yet is computed first (the pause of 2 minutes in its path).
    ListedOp* c = Op(-1, -1, "", "Sans.outil");
    c->path->AddTail(new CTech_infos_type(TECH_PAUSE, 2.0));
    // The cycle text may have been asked for while the operations were being added. Clearing the
    // flags leaves just the calls made by the command.
    a->flags.clear();
    b->flags.clear();
    EXPECT_TRUE(frame->OnCommand(29036, 0));
    const std::string type = TypeName(t0);
    EXPECT_EQ(Clipboard(), "Poche 1,5\tContourna\t0012\t" + type + "\t02:05:30\n" +
                               "Poche 1,5\tEbauche\t0012\t" + type + "\t00:00:30\n" +
                               "Poche 1,5\tSans,outi\t0000\tOutil non defini\t00:02:00\n");
    // The cycle text is asked for with the operation's disabled flag.
    for (const ListedOp* op : {a, b}) {
        // The emptiness check is needed: with no calls at all the count below would compare 0 with
        // 0 and pass.
        EXPECT_FALSE(op->flags.empty());
        EXPECT_EQ(std::count(op->flags.begin(), op->flags.end(), 0), static_cast<long>(op->flags.size()));
    }
    EXPECT_EQ(Opened(), program + "/conf/ficheoperations.xls\n");
}

// Without operations the clipboard text is empty, but the command still runs through to its end.
TEST_F(JobListTest, AnEmptyJobStillWritesThePictureAndOpensTheSheet)
{
    ASSERT_TRUE(d->GetMachiningOrder().IsEmpty());
    EXPECT_TRUE(frame->OnCommand(29035, 0));
    EXPECT_EQ(Clipboard(), "");
    const std::string emf = ReadBytes(temp + "/tempo.wmf");
    // The size is checked first because the header is read straight out of these bytes.
    ASSERT_GT(emf.size(), sizeof(U_EMRHEADER));
    // The list commands put only a space between the program name and the path; the window copy
    // and the export use " - ".
    EXPECT_EQ(HeaderDescription(emf), "Mivo " + temp + "/tempo.wmf");
    EXPECT_EQ(Opened(), program + "/conf/ficheusinage.xls\n");
}

// Runs the tool list, the operation list and the window copy against a failure at each of three
// clipboard steps.
TEST_F(JobListTest, ClipboardFailuresAreShownAndEndTheCommand)
{
    struct Case {
        ClipboardStep step;
        const char* message;
    } cases[] = {
        {ClipboardStep::Open, "Impossible d'ouvrir le presse papier"},
        {ClipboardStep::Empty, "Impossible de vider le Presse Papier"},
        {ClipboardStep::SetData, "Impossible d'envoyer les données au Presse Papier"},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so the messages counted below belong to this step alone.
        Boxes boxes;
        g_Fail = true;
        g_FailStep = c.step;
        for (UINT id : {29035u, 29036u, 30851u})
            frame->OnCommand(id, 0);
        // The hook also applies to the OpenClipboard call below, so the failure has to be switched
        // off before it.
        g_Fail = false;
        // Exactly one message per command. A command that went on after the failure would leave
        // the picture or the opener's log behind.
        EXPECT_EQ(boxes.texts, std::vector<std::string>(3, c.message));
        EXPECT_FALSE(fs::exists(temp + "/tempo.wmf"));
        EXPECT_FALSE(fs::exists(opened));
        // The clipboard was closed again: the next command goes through.
        EXPECT_TRUE(OpenClipboard(nullptr));
        EXPECT_TRUE(CloseClipboard());
    }
}

// The topic is the number in decimal, padded to six digits, without the 0x20000 part: 0x20080
// leaves 0x80, which is 128 and gives "000128".
TEST_F(JobListTest, HelpDataGivesTheSixDigitTopic)
{
    std::vector<std::string> topics;
    MainFrame_SetHelp([&topics](const CString& t) { topics.push_back(t.GetString()); });
    frame->WinHelp(0x20080, 1);
    frame->WinHelp(7);
    // The handler refers to the local vector, so it has to be removed before the test returns.
    MainFrame_SetHelp(nullptr);
    EXPECT_EQ(topics, (std::vector<std::string>{"000128", "000007"}));
}

// Draws the view with both graphic libraries and checks the file on disk, the handle in memory and
// the header, then has an independent reader convert the result.
TEST_F(JobListTest, TheViewsMetafileHasItsFrameDescriptionAndPicture)
{
    CRect client;
    frame->GetGraphic()->GetClientRect(&client);
    ASSERT_GT(client.Width(), 0);
    const std::string path = temp + "/vue.wmf";
    for (int library : {0, 1}) {
        Tool_SetGraphicLibrary(library);
        SetDisplayMode(library == 1 ? DISPLAY_OPENGL : DISPLAY_GDI);
        HENHMETAFILE mf = frame->CreateViewMetafile(path.c_str(), ("Mivo - " + path).c_str());
        ASSERT_NE(mf, nullptr) << library;
        const std::string emf = ReadBytes(path);
        // The first call, without a buffer, returns the size in bytes; the second fills the
        // string, which must match the file exactly.
        std::string held(GetEnhMetaFileBits(mf, 0, nullptr), '\0');
        GetEnhMetaFileBits(mf, static_cast<UINT>(held.size()), reinterpret_cast<BYTE*>(held.data()));
        EXPECT_TRUE(DeleteEnhMetaFile(mf));
        EXPECT_EQ(emf, held);
        const auto* h = reinterpret_cast<const U_EMRHEADER*>(emf.data());
        EXPECT_EQ(h->emr.iType, U_EMR_HEADER);
        EXPECT_EQ(h->dSignature, U_ENHMETA_SIGNATURE);
        EXPECT_EQ(h->nBytes, emf.size());
        EXPECT_EQ(HeaderDescription(emf), "Mivo - " + path);
        // The frame: the client rectangle in hundredths of a millimetre at 96 pixels an inch.
        const int mmX = static_cast<int>(client.Width() * 25.4 / 96 + 0.5);
        const int mmY = static_cast<int>(client.Height() * 25.4 / 96 + 0.5);
        EXPECT_EQ(h->rclFrame.right, client.right * mmX * 100 / client.Width());
        EXPECT_EQ(h->rclFrame.bottom, client.bottom * mmY * 100 / client.Height());
        // emf2svg reads it and finds the picture at the view's size.
        const std::string svg = temp + "/vue.svg";
        // The file of the first pass must go, or a conversion that wrote nothing in the second
        // pass would be judged by the old one.
        fs::remove(svg);
        // Starts as a failure, so the 0 expected below has to come from the process itself.
        DWORD code = 1;
        ASSERT_TRUE(RunProcess({"emf2svg-conv", "-i", path.c_str(), "-o", svg.c_str()}, &code));
        EXPECT_EQ(code, 0u) << library;
        const std::string out = ReadBytes(svg);
        // For looking at the result by eye: with the variable set, each pass copies its SVG to
        // that prefix followed by 0.svg or 1.svg.
        if (const char* keep = std::getenv("KEEP_VIEW_SVG"))
            fs::copy_file(svg, std::string(keep) + std::to_string(library) + ".svg", fs::copy_options::overwrite_existing);
        if (library == 0) {
            // GDI: the print drawing as vectors, no picture.
            EXPECT_EQ(out.find("<image"), std::string::npos);
            EXPECT_NE(out.find("<path"), std::string::npos) << out.substr(0, 400);
            // The origin's marker at the view's centre.
            EXPECT_NE(out.find(std::to_string(client.Width() / 2) + ".0000," + std::to_string(client.Height() / 2)),
                      std::string::npos);
            continue;
        }
        // With library 1 the view is a single picture that starts at the origin and covers the
        // whole client area. The numbers are spelled with four decimals, as the converter writes
        // them.
        const std::string image = "<image width=\"" + std::to_string(client.Width()) + ".0000\" height=\"" +
                                  std::to_string(client.Height()) + ".0000\" x=\"0.0000\" y=\"0.0000\"";
        EXPECT_NE(out.find(image), std::string::npos) << library << out.substr(0, 400);
    }
}

// The folder does not exist, so the file cannot be created, and the caller must get a null handle
// instead of one without a file.
TEST_F(JobListTest, AMetafileThatCannotBeWrittenGivesNone)
{
    EXPECT_EQ(frame->CreateViewMetafile((temp + "/missing/vue.wmf").c_str(), "Mivo"), nullptr);
}

TEST_F(JobListTest, WindowCopyPutsTheMetafileOnTheClipboardAndTouchesNoFile)
{
    // A document part.usi in a folder data.old, beside a user file data.wmf.
    fs::create_directories(temp + "/data.old");
    // This file has the very name that the metafile's description will carry, so a copy that wrote
    // to that path would destroy its content.
    std::ofstream(temp + "/data.wmf") << "user file";
    // FALSE keeps the path out of the list of recent files.
    d->SetPathName((temp + "/data.old/part.usi").c_str(), FALSE);
    EXPECT_TRUE(frame->OnCommand(30851, 0));
    std::vector<BYTE> emf;
    ASSERT_TRUE(GetClipboardEnhMetaFileBytes(&emf));
    ASSERT_GT(emf.size(), sizeof(U_EMRHEADER));
    const std::string bytes(emf.begin(), emf.end());
    EXPECT_EQ(reinterpret_cast<const U_EMRHEADER*>(bytes.data())->dSignature, U_ENHMETA_SIGNATURE);
    EXPECT_EQ(HeaderDescription(bytes), "Mivo - " + temp + "/data.wmf");
    EXPECT_EQ(ReadBytes(temp + "/data.wmf"), "user file");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before the comparison. An
    // additional temporary file would show up here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data.old", "data.wmf"}));
    EXPECT_TRUE(fs::is_empty(temp + "/data.old"));
    CString prompt;
    frame->GetMessageString(30851, prompt);
    // The prompt is held in code page 1252 and this source in UTF-8, hence the conversion.
    EXPECT_EQ(Cp1252ToUtf8(prompt.GetString()), "Copie la fenètre graphique dans le presse papier");
}

namespace {

// What ImageMagick reads of a picture file: "<format> <width> <height>".
std::string Identify(const std::string& path)
{
    const std::string out = path + ".id";
    const std::string cmd = "identify -format '%m %w %h' '" + path + "' > '" + out + "' 2>/dev/null";
    // A non-zero exit, as for a missing or unreadable picture, gives an empty string, which then
    // differs from the expected format and size.
    if (std::system(cmd.c_str()) != 0)
        return "";
    return ReadBytes(out);
}

}  // namespace

// The count returned includes the metafile entry: five encoders and one metafile make 6, and with
// two encoders missing it is 4.
TEST_F(JobListTest, ExportFilterListsTheInstalledEncodersAndTheMetafileLast)
{
    CString filter;
    EXPECT_EQ(AskImageFileName(filter), 6);
    EXPECT_EQ(filter, "Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|Gif Files (*.gif)|*.gif|"
                      "TIFF Files (*.tiff)|*.tiff|PNG Files (*.png)|*.png|WMF Files (*.wmf)|*.wmf||");
    CLSID id;
    // The result is the encoder's position in the list, counted from 0: bmp, jpeg and gif come
    // before tiff, so it is 3. A type without an encoder gives -1.
    EXPECT_EQ(GetEncoderClsid("image/tiff", &id), 3);
    EXPECT_EQ(GetEncoderClsid("image/x-icon", &id), -1);
    SetMissingImageEncoders({"image/gif", "image/tiff"});
    EXPECT_EQ(AskImageFileName(filter), 4);
    EXPECT_EQ(filter, "Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|PNG Files (*.png)|*.png|"
                      "WMF Files (*.wmf)|*.wmf||");
    EXPECT_EQ(GetEncoderClsid("image/tiff", &id), -1);
    // The missing encoders are a global setting, and the dialog opened below must show the full
    // list again.
    SetMissingImageEncoders({});
    // The dialog shows that filter.
    UiTestPushFileDialogAnswer("", FALSE);
    EXPECT_TRUE(frame->OnCommand(29067, 0));
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    const UiTestFileDialogRecord& r = UiTestFileDialogs()[0];
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.defExt, "*.bmp");
    EXPECT_EQ(r.filter, CString("Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|Gif Files (*.gif)|*.gif|"
                                "TIFF Files (*.tiff)|*.tiff|PNG Files (*.png)|*.png|WMF Files (*.wmf)|*.wmf||"));
    // The mask limits the check to these three flags, so other flags may be set as well.
    EXPECT_EQ(r.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING),
              static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING));
}

// Exports through the file dialog with both graphic libraries, lets another program identify each
// file, and finally compares pixels with the window.
TEST_F(JobListTest, ExportWritesEachFormatAtTheViewsSizeLessABorder)
{
    CRect client;
    frame->GetGraphic()->GetClientRect(&client);
    // One pixel is left out on each side, so both width and height are 2 smaller than the client
    // area.
    const std::string size = " " + std::to_string(client.Width() - 2) + " " + std::to_string(client.Height() - 2);
    struct Case {
        const char* name;
        std::string read;   // empty: no file
    } cases[] = {
        {"a.jpeg", ""},          {"b.jpg", "JPEG" + size}, {"c.bmp", "BMP3" + size}, {"d.gif", "GIF" + size},
        {"e.png", "PNG" + size}, {"f.tif", "TIFF" + size}, {"g.TIFF", "TIFF" + size}, {"h.PNG", "PNG" + size},
    };
    for (int library : {0, 1}) {
        Tool_SetGraphicLibrary(library);
        SetDisplayMode(library == 1 ? DISPLAY_OPENGL : DISPLAY_GDI);
        for (const Case& c : cases) {
            // The library's number is part of the name, so a file from the first pass cannot stand
            // in for one missing in the second.
            const std::string path = temp + "/" + std::to_string(library) + c.name;
            UiTestPushFileDialogAnswer(path.c_str());
            Boxes boxes;
            frame->OnCommand(29067, 0);
            EXPECT_TRUE(boxes.texts.empty()) << path;
            if (c.read.empty()) {
                EXPECT_FALSE(fs::exists(path)) << path;
                continue;
            }
            std::string got = Identify(path);
            // Only a plain "BMP" is changed: "BMP 898 598" becomes "BMP3 898 598", while a text
            // that already says BMP3 stays as it is.
            if (got.rfind("BMP", 0) == 0 && got.rfind("BMP3", 0) != 0)
                got.insert(3, "3");   // ImageMagick names a version-3 bitmap either way
            EXPECT_EQ(got, c.read) << path;
        }
    }
    // The GDI copy is what the window shows: the view's own pixels one in from its corner.
    Tool_SetGraphicLibrary(0);
    SetDisplayMode(DISPLAY_GDI);
    const std::string png = temp + "/shown.png";
    UiTestPushFileDialogAnswer(png.c_str());
    frame->OnCommand(29067, 0);
    int w = 0, h = 0;
    std::vector<unsigned char> exported;
    ASSERT_TRUE(LoadImagePixels(png.c_str(), &w, &h, &exported));
    const std::string shot = temp + "/view.png";
    ASSERT_TRUE(UiTestSaveWindowImage(frame->GetGraphic(), shot.c_str()));
    int sw = 0, sh = 0;
    std::vector<unsigned char> shown;
    ASSERT_TRUE(LoadImagePixels(shot.c_str(), &sw, &sh, &shown));
    // This confirms the border of one pixel on the left and right that the index arithmetic below
    // depends on.
    ASSERT_EQ(sw, w + 2);
    // Rows are bottom first: row r of the export is row r + 1 of the view, column c is c + 1.
    int differ = 0;
    // Pixels take four bytes each and only the first three are compared, so alpha plays no part.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            for (int k = 0; k < 3; ++k)
                differ += exported[(static_cast<size_t>(r) * w + c) * 4 + k] !=
                          shown[(static_cast<size_t>(r + 1) * sw + c + 1) * 4 + k];
    EXPECT_EQ(differ, 0);
    // The origin's marker is in it (not a blank picture).
    int marked = 0;
    // In a grey pixel the first and third channels are equal, so this counts coloured pixels only.
    for (size_t i = 0; i < exported.size(); i += 4)
        marked += exported[i] != exported[i + 2];
    EXPECT_GT(marked, 20);
}

// An upper-case WMF extension also selects the metafile, and a path that cannot be written gives
// one message naming it.
TEST_F(JobListTest, ExportToAMetafileAndFailedWritesAreReported)
{
    const std::string wmf = temp + "/vue.WMF";
    UiTestPushFileDialogAnswer(wmf.c_str());
    frame->OnCommand(29067, 0);
    const std::string emf = ReadBytes(wmf);
    ASSERT_GT(emf.size(), sizeof(U_EMRHEADER));
    EXPECT_EQ(reinterpret_cast<const U_EMRHEADER*>(emf.data())->dSignature, U_ENHMETA_SIGNATURE);
    EXPECT_EQ(HeaderDescription(emf), "Mivo - " + wmf);
    // The folder is missing for all three names, which covers the metafile and two of the picture
    // encoders.
    for (const char* name : {"/missing/vue.wmf", "/missing/vue.png", "/missing/vue.gif"}) {
        const std::string path = temp + name;
        UiTestPushFileDialogAnswer(path.c_str());
        Boxes boxes;
        frame->OnCommand(29067, 0);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Impossible d'ecrire le fichier: " + path}) << name;
    }
}

// One step of undo and redo, checked both in the geometry pool and in the bold state of the
// operation's tree item.
TEST_F(JobListTest, UndoAndRedoStepThePoolAndRefreshTheTrees)
{
    ListedOp* op = Op(-1, 1);
    auto* pool = dynamic_cast<CGeom_pool*>(d->GetGeomPool());
    ASSERT_NE(pool, nullptr);
    // Opens a step before the segment is added, so that one undo takes away exactly this segment.
    pool->NewUndoStep();
    pool->AddElem(new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0)));
    // Counted with the segment in place: undo must give one less and redo this number again.
    const INT_PTR count = pool->geometry->GetCount();
    CTreeCtrlKALDO& tree = frame->GetSideView()->GetTypeTree();
    // The item is found by the operation's pointer, which the tree keeps as item data. It is
    // looked up afresh on each call, so no handle is held across a refresh.
    const auto bold = [&tree, op] {
        HTREEITEM item = tree.FindItemByData(reinterpret_cast<DWORD_PTR>(op));
        EXPECT_NE(item, nullptr);
        return item && (tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0;
    };
    EXPECT_TRUE(bold());
    // The trees show a machining's state again after each step.
    op->state = USI_STATE_DISABLED;
    EXPECT_TRUE(frame->OnCommand(ID_EDIT_UNDO, 0));
    EXPECT_EQ(pool->geometry->GetCount(), count - 1);
    EXPECT_FALSE(bold());
    op->state = USI_STATE_NORMAL;
    EXPECT_TRUE(frame->OnCommand(ID_EDIT_REDO, 0));
    EXPECT_EQ(pool->geometry->GetCount(), count);
    EXPECT_TRUE(bold());
}
