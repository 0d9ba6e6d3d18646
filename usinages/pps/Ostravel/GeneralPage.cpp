#include "GeneralPage.h"

#include "DppText.h"
#include "DppVersion.h"
#include "PpConfigDlg.h"

CGeneralPage::CGeneralPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      Start_Prog("\r\n#(Debut Programme)\r\n($filename)"),
      End_Prog("#G0Z100.\r\n#M02\r\n#(Fin de Programme)"),
      Char_End_Block(";"),
      Char_Word_Separator(" "),
      Numerotation(0),
      Inc_Num(10),
      first_num(10),
      Arc_Format(0),
      Num_SProg(1),
      End_File("#M30\r\n"),
      Arc_Z_Allowed(0),
      RMaxOpenAngle(360.0),
      ArcsLimitQuadrants(0),
      RMaxRadius(9999.999),
      RMinRadius(0.0),
      ArcInvG2G3(0),
      RFlecheMini(0.001)
{
}

BOOL CGeneralPage::Load(CDppFile& file)
{
    CString line;
    // The next line; at the end of the file the section is cut short.
    auto next = [&]() {
        if (file.ReadLine(line))
            return true;
        file.SetCutShort();
        return false;
    };
    auto first = [&]() { return Dpp_DecodeText(Dpp_FirstValue(line)); };

    if (!next())
        return TRUE;
    if (Dpp_StartsWith(line, "<MainTAB") && !next())
        return TRUE;
    double revision = 0.0;
    if (Dpp_StartsWith(line, "<Revision")) {
        revision = Dpp_Real(Dpp_FirstValue(line));
        if (!next())
            return TRUE;
    }
    // From here on the lines are taken by position.
    Partno = first();
    if (!next())
        return TRUE;
    if (m_pConfig && m_pConfig->GetSafeHwnd()) {
        // Older files kept the comment switch here.
        const int comments = Dpp_Int(Dpp_FirstValue(line));
        m_pConfig->m_Misc.Comments_Shape_name = comments;
        m_pConfig->m_Misc.Comments_Tool = comments;
        m_pConfig->m_Misc.Comments_Other = comments;
    }
    if (!next())
        return TRUE;
    Start_Prog = Dpp_TrimEnd(first());
    if (!next())
        return TRUE;
    End_Prog = Dpp_TrimEnd(first());
    if (!next())
        return TRUE;
    Char_End_Block = first();
    if (!next())
        return TRUE;
    Char_Word_Separator = first();
    if (!next())
        return TRUE;
    Numerotation = Dpp_Int(first());
    if (!next())
        return TRUE;
    {
        const std::vector<CString> v = Dpp_QuotedValues(line, 2);
        Inc_Num = Dpp_Int(Dpp_Value(v, 0));
        if (Dpp_Above(revision, 1.0))
            first_num = Dpp_Int(Dpp_Value(v, 1));
    }
    if (!next())
        return TRUE;
    Arc_Format = Dpp_Int(first());
    if (!next())
        return TRUE;
    if (m_pConfig && m_pConfig->GetSafeHwnd()) {
        // Older files kept the subprogram management type here.
        m_pConfig->m_Subprogram.Sp_Management_Type = Dpp_Int(Dpp_FirstValue(line));
    }
    if (!next())
        return TRUE;
    Editor = first();
    if (!next())
        return TRUE;
    Num_SProg = Dpp_Int(first());
    if (!next())
        return TRUE;
    End_File = Dpp_TrimEnd(first());
    if (!next())
        return TRUE;
    Arc_Z_Allowed = Dpp_Int(first());

    // Optional lines. The first two are given back to the next reader when they are not
    // there; the last four end the section with the line consumed.
    if (!next())
        return TRUE;
    if (!Dpp_StartsWith(line, "<RMaxOpenAngle")) {
        file.UnreadLine();
        return TRUE;
    }
    RMaxOpenAngle = Dpp_Real(Dpp_FirstValue(line));
    if (!next())
        return TRUE;
    if (!Dpp_StartsWith(line, "<ArcsLimitQuadrants")) {
        file.UnreadLine();
        return TRUE;
    }
    ArcsLimitQuadrants = Dpp_Int(Dpp_FirstValue(line));
    if (!next() || !Dpp_StartsWith(line, "<RMaxRadius"))
        return TRUE;
    RMaxRadius = Dpp_Real(Dpp_FirstValue(line));
    if (!next() || !Dpp_StartsWith(line, "<RMinRadius"))
        return TRUE;
    RMinRadius = Dpp_Real(Dpp_FirstValue(line));
    if (!next() || !Dpp_StartsWith(line, "<ArcInvG2G3"))
        return TRUE;
    ArcInvG2G3 = Dpp_Int(Dpp_FirstValue(line));
    if (!next() || !Dpp_StartsWith(line, "<RFlecheMini"))
        return TRUE;
    RFlecheMini = Dpp_Real(Dpp_FirstValue(line));
    next();  // the end tag
    return TRUE;
}

BOOL CGeneralPage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<MainTAB>\n");
    file.Write("<Revision=\"1.1\"/>\n");
    file.Printf("Partno = \"%s\"\n", text(Partno).GetString());
    file.Write("dummy = \"0\"\n");
    file.Printf("Start_Prog = \"%s\"\n", text(Start_Prog).GetString());
    file.Printf("<End_Prog = \"%s\"/>\n", text(End_Prog).GetString());
    file.Printf("<Char_End_Block = \"%s\"/>\n", text(Char_End_Block).GetString());
    file.Printf("<Char_Word_Separator = \"%s\"/>\n", text(Char_Word_Separator).GetString());
    file.Printf("<Numerotation = \"%d\"/>\n", Numerotation);
    file.Printf("<Inc_Num = \"%d\", first_num=\"%d\"/>\n", Inc_Num, first_num);
    file.Printf("<Arc_Format = \"%d\"/>\n", Arc_Format);
    file.Write("<dummy = \"0\"/>\n");
    file.Printf("<Editor = \"%s\"/>\n", text(Editor).GetString());
    file.Printf("<Num SProg = \"%d\"/>\n", Num_SProg);
    file.Printf("<End_File = \"%s\"/>\n", text(End_File).GetString());
    file.Printf("<Arc_Z_Allowed = \"%d\"/>\n", Arc_Z_Allowed);
    file.Printf("<RMaxOpenAngle=\"%7.3f\"/>\n", RMaxOpenAngle);
    file.Printf("<ArcsLimitQuadrants=\"%d\"/>\n", ArcsLimitQuadrants);
    file.Printf("<RMaxRadius=\"%7.3f\"/>\n", RMaxRadius);
    file.Printf("<RMinRadius=\"%7.3f\"/>\n", RMinRadius);
    file.Printf("<ArcInvG2G3=\"%d\"/>\n", ArcInvG2G3);
    file.Printf("<RFlecheMini=\"%7.3f\"/>\n", RFlecheMini);
    file.Write("</MainTAB>\n");
    return TRUE;
}
