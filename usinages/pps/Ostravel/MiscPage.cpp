#include "MiscPage.h"

#include "DppText.h"

CMiscPage::CMiscPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      Toll_Splines(0.01),
      m_bDefaultDir(0),
      Comments_Spaces(0),
      Comments_Uppercase(1),
      Comments_Start("("),
      Comments_End(")"),
      Incremental_moves_type(0),
      Comments_Shape_name(1),
      Comments_Tool(1),
      Comments_Other(0),
      Pause_Command("['G4P'4.3N$pause]"),
      Feed_Units(0),
      ActivateInsertPause(0),
      Tangency_value(7.0),
      Units(0),
      Modal_G0(0),
      Modal_G1(0),
      Modal_F(0),
      Defaut_Origin("G54"),
      Output_Face_Change(0),
      m_Revision(0.0)
{
}

BOOL CMiscPage::Load(CDppFile& file)
{
    m_Revision = 0.0;
    CString line;
    while (file.ReadLine(line)) {
        const std::vector<CString> v = Dpp_QuotedValues(line);
        auto text = [&](size_t i) { return Dpp_DecodeText(Dpp_Value(v, i)); };
        auto number = [&](size_t i) { return Dpp_Int(Dpp_Value(v, i)); };
        auto real = [&](size_t i) { return Dpp_Real(Dpp_Value(v, i)); };
        if (Dpp_StartsWith(line, "<Revision")) {
            m_Revision = real(0);
        } else if (Dpp_StartsWith(line, "<Toll_Splines")) {
            Toll_Splines = real(0);
        } else if (Dpp_StartsWith(line, "<Defaut_Dir")) {
            Defaut_Dir = text(0);
            m_bDefaultDir = Defaut_Dir.IsEmpty() ? 0 : 1;
        } else if (Dpp_StartsWith(line, "<Comments_Spaces")) {
            Comments_Spaces = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_Uppercase")) {
            Comments_Uppercase = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_characters")) {
            Comments_Start = text(0);
            Comments_End = text(1);
        } else if (Dpp_StartsWith(line, "<Incremental_moves_by_slash")) {
            Incremental_moves_type = number(0);
        } else if (Dpp_StartsWith(line, "<Incremental_moves_type")) {
            Incremental_moves_type = number(0);
        } else if (Dpp_StartsWith(line, "<Defaut_Origin")) {
            Defaut_Origin = text(0);
        } else if (Dpp_StartsWith(line, "<Output_Face_Change")) {
            Output_Face_Change = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_Shape_name")) {
            Comments_Shape_name = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_Tool")) {
            Comments_Tool = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_Other")) {
            Comments_Other = number(0);
        } else if (Dpp_StartsWith(line, "<Pause_Command")) {
            Pause_Command = text(0);
        } else if (Dpp_StartsWith(line, "<Feed_Units")) {
            Feed_Units = number(0);
        } else if (Dpp_StartsWith(line, "<Units")) {
            Units = number(0);
        } else if (Dpp_StartsWith(line, "<ActivateInsertPause")) {
            ActivateInsertPause = number(0);
        } else if (Dpp_StartsWith(line, "<PauseCommand2Insert")) {
            PauseCommand2Insert = text(0);
        } else if (Dpp_StartsWith(line, "<Tangency_value")) {
            Tangency_value = real(0);
        } else if (Dpp_StartsWith(line, "<Modal")) {
            Modal_G0 = number(0);
            Modal_G1 = number(1);
            Modal_F = number(2);
        } else if (Dpp_StartsWith(line, "</Divers")) {
            return TRUE;
        }
    }
    file.SetCutShort();
    return TRUE;
}

BOOL CMiscPage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<Divers>\n");
    file.Write("<Revision=\"1.1\"/>\n");
    file.Printf("<Toll_Splines=\"%f\"/>\n", Toll_Splines);
    if (m_bDefaultDir)
        file.Printf("<Defaut_Dir=\"%s\"/>\n", text(Defaut_Dir).GetString());
    file.Printf("<Comments_Spaces=\"%d\"/>\n", Comments_Spaces);
    file.Printf("<Comments_Uppercase=\"%d\"/>\n", Comments_Uppercase);
    file.Printf("<Comments_characters start=\"%s\" end=\"%s\"/>\n", text(Comments_Start).GetString(),
                text(Comments_End).GetString());
    file.Printf("<Incremental_moves_type=\"%d\"/>\n", Incremental_moves_type);
    file.Printf("<Comments_Shape_name=\"%d\"/>\n", Comments_Shape_name);
    file.Printf("<Comments_Tool=\"%d\"/>\n", Comments_Tool);
    file.Printf("<Comments_Other=\"%d\"/>\n", Comments_Other);
    file.Printf("<Pause_Command=\"%s\"/>\n", text(Pause_Command).GetString());
    file.Printf("<Feed_Units=\"%d\"/>\n", Feed_Units);
    file.Printf("<ActivateInsertPause=\"%d\"/>\n", ActivateInsertPause);
    file.Printf("<Tangency_value=\"%f\"/>\n", Tangency_value);
    file.Printf("<PauseCommand2Insert=\"%s\"/>\n", text(PauseCommand2Insert).GetString());
    file.Printf("<Units=\"%d\"/>\n", Units);
    file.Printf("<Modal G0=\"%d\" G1=\"%d\" F=\"%d\"/>\n", Modal_G0, Modal_G1, Modal_F);
    file.Write("</Divers>\n");
    return TRUE;
}
