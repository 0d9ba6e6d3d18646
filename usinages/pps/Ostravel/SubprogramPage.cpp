#include "SubprogramPage.h"

#include "DppText.h"

CSubprogramPage::CSubprogramPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config), Sp_Management_Type(0), Start_SP("O$num_sp"), End_SP("M99"), Call_SP("M98 P$num_sp")
{
}

BOOL CSubprogramPage::Load(CDppFile& file)
{
    CString line;
    while (file.ReadLine(line)) {
        auto templ = [&]() { return Dpp_TrimEnd(Dpp_DecodeText(Dpp_FirstValue(line))); };
        if (Dpp_StartsWith(line, "<Revision")) {
        } else if (Dpp_StartsWith(line, "<Sp_Management_Type")) {
            Sp_Management_Type = Dpp_Int(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "<Start_SP")) {
            Start_SP = templ();
        } else if (Dpp_StartsWith(line, "<End_SP")) {
            End_SP = templ();
        } else if (Dpp_StartsWith(line, "<Call_SP")) {
            Call_SP = templ();
        } else if (Dpp_StartsWith(line, "</ConfigSP")) {
            return TRUE;
        }
    }
    file.SetCutShort();
    return TRUE;
}

BOOL CSubprogramPage::Save(CDppFile& file)
{
    file.Write("<ConfigSP>\n");
    file.Write("<Revision=\"1.1\"/>\n");
    file.Printf("<Sp_Management_Type = \"%d\"/>\n", Sp_Management_Type);
    file.Printf("<Start_SP=\"%s\"/>\n", Dpp_EncodeText(Start_SP).GetString());
    file.Printf("<End_SP=\"%s\"/>\n", Dpp_EncodeText(End_SP).GetString());
    file.Printf("<Call_SP=\"%s\"/>\n", Dpp_EncodeText(Call_SP).GetString());
    file.Write("</ConfigSP>\n");
    return TRUE;
}
