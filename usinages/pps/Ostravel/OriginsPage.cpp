#include "OriginsPage.h"

#include "DppText.h"

COriginsPage::COriginsPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      Defaut_Origin("G54"),
      Output_Face_Change(0),
      Origin_change_command("#($ref_name)\r\n#($ref_comment)\r\n#['G'2.1$ref_num+53]"),
      User_Command("#($ref_name)\r\n#($ref_comment)\r\n#(Orientez la pi\xE8" "ce SVP)\r\n#M0"),
      OriginType(0)
{
}

BOOL COriginsPage::Load(CDppFile& file)
{
    CString line;
    while (file.ReadLine(line)) {
        auto text = [&]() { return Dpp_DecodeText(Dpp_FirstValue(line)); };
        if (Dpp_StartsWith(line, "<Version")) {
        } else if (Dpp_StartsWith(line, "<Defaut_Origin")) {
            Defaut_Origin = text();
        } else if (Dpp_StartsWith(line, "<Output_Face_Change")) {
            Output_Face_Change = Dpp_Int(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "<Origin_change_command")) {
            Origin_change_command = text();
        } else if (Dpp_StartsWith(line, "<User_Command")) {
            User_Command = text();
        } else if (Dpp_StartsWith(line, "<RotAxis_Command")) {
            RotAxis_Command = text();
        } else if (Dpp_StartsWith(line, "<OriginType")) {
            OriginType = Dpp_Int(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "</POSAGES")) {
            return TRUE;
        }
    }
    file.SetCutShort();
    return TRUE;
}

BOOL COriginsPage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<POSAGES>\n");
    file.Write("<Version=\"1.0\"/>\n");
    file.Printf("<Defaut_Origin=\"%s\"/>\n", text(Defaut_Origin).GetString());
    file.Printf("<Output_Face_Change=\"%d\"/>\n", Output_Face_Change);
    file.Printf("<Origin_change_command=\"%s\"/>\n", text(Origin_change_command).GetString());
    file.Printf("<User_Command=\"%s\"/>\n", text(User_Command).GetString());
    file.Printf("<RotAxis_Command=\"%s\"/>\n", text(RotAxis_Command).GetString());
    file.Printf("<OriginType=\"%d\"/>\n", OriginType);
    file.Write("</POSAGES>\n");
    return TRUE;
}
