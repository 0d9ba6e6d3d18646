#include "NexolinConfig.h"

#include "base/msgbox.h"

#include "DppFile.h"
#include "DppText.h"

#include <cstring>
#include <string>
#include <vector>

const char CNexolinConfig::Letters[NEXOLIN_WORDS + 1] = "DFGHIJMNOPQRSTXYZ";
const char* const CNexolinConfig::CycleTags[NEXOLIN_CYCLES] = {"GSimple", "GDeep", "GBrkchp",
                                                               "GReam",   "GBore", "GThread"};

CNexolinConfig::CNexolinConfig()
    : comments(0),
      arcFormat(1),
      incNum(1),
      spManagementType(1),
      charWordSeparator(" "),
      numerotation(1),
      endFile("#%\r\n"),
      numSProg(1),
      arcZAllowed(1),
      originIndex(1),
      toolChangeMode(1),
      passLetter("QZ"),
      pauseLetter("/"),
      retractLetter("R"),
      tollSplines(0.01),
      outputFaceChange(0)
{
    const int codes[NEXOLIN_CYCLES] = {81, 83, 81, 89, 86, 84};
    for (int i = 0; i < NEXOLIN_CYCLES; ++i)
        cycles[i].code = codes[i];
    for (int i = 0; i < NEXOLIN_WORDS; ++i) {
        const char letter = Letters[i];
        words[i] = letter == 'P' ? CString("/") : letter == 'Q' ? CString("QZ") : CString(letter);
        formats[i] = strchr("DIJQRXYZ", letter) ? "4.3" : strchr("FNOPS", letter) ? "4" : "2";
        decimForced[i] = 0;
    }
}

int CNexolinConfig::LetterIndex(char letter)
{
    const char* at = letter ? strchr(Letters, letter) : nullptr;
    return at ? static_cast<int>(at - Letters) : -1;
}

namespace {

// A multi-line text as stored: its escapes undone, trailing blanks and line breaks removed.
CString MultiLine(const CString& line)
{
    return Dpp_TrimEnd(Dpp_DecodeText(Dpp_FirstValue(line)));
}

} // namespace

BOOL CNexolinConfig::LoadFile(const CString& path)
{
    CDppFile file;
    if (!file.OpenRead(path)) {
        AfxMessageBox(CString("Impossible d'ouvrir: ") + path, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString line;
    // The key lines, by place; a line cut short ends the reading with the fields read so far.
    auto next = [&]() { return file.ReadLine(line) != FALSE; };
    auto text = [&]() { return Dpp_DecodeText(Dpp_FirstValue(line)); };
    auto number = [&]() { return Dpp_Int(Dpp_FirstValue(line)); };
    if (!next()) return TRUE;
    partno = text();
    if (!next()) return TRUE;
    comments = number();
    if (!next()) return TRUE;
    startProg = MultiLine(line);
    if (!next()) return TRUE;
    endProg = MultiLine(line);
    if (!next()) return TRUE;
    charEndBlock = text();
    if (!next()) return TRUE;
    charWordSeparator = text();
    if (!next()) return TRUE;
    numerotation = number();
    if (!next()) return TRUE;
    incNum = static_cast<unsigned int>(number());
    if (!next()) return TRUE;
    arcFormat = number();
    if (!next()) return TRUE;
    spManagementType = number();
    if (!next()) return TRUE;
    editor = text();
    if (!next()) return TRUE;
    numSProg = number();
    if (!next()) return TRUE;
    endFile = MultiLine(line);
    CString* letters[3] = {&passLetter, &pauseLetter, &retractLetter};
    for (int i = 0; i < NEXOLIN_CYCLES; ++i) {
        if (!next())
            return TRUE;
        const std::vector<CString> v = Dpp_QuotedValues(line, 3);
        cycles[i].code = Dpp_Int(Dpp_Value(v, 0));
        if (i < 3) {
            *letters[i] = Dpp_DecodeText(Dpp_Value(v, 1));
            cycles[i].enable = Dpp_Int(Dpp_Value(v, 2));
        } else {
            cycles[i].enable = Dpp_Int(Dpp_Value(v, 1));
        }
    }
    // The word formats: lines whose second character is a letter of the table.
    for (;;) {
        if (!next())
            return TRUE;
        const int k = line.GetLength() > 1 ? LetterIndex(line[1]) : -1;
        if (k < 0)
            break;
        const std::vector<CString> v = Dpp_QuotedValues(line, 3);
        words[k] = Dpp_DecodeText(Dpp_Value(v, 0));
        formats[k] = Dpp_DecodeText(Dpp_Value(v, 1));
        decimForced[k] = Dpp_Int(Dpp_Value(v, 2));
    }
    arcZAllowed = number();
    bool inDivers = false;
    while (next()) {
        if (Dpp_StartsWith(line, "<Divers")) {
            inDivers = true;
        } else if (Dpp_StartsWith(line, "</Divers")) {
            inDivers = false;
        } else if (inDivers && Dpp_StartsWith(line, "<Toll_Splines")) {
            tollSplines = Dpp_Real(Dpp_FirstValue(line));
        } else if (inDivers && Dpp_StartsWith(line, "<Defaut_Origin")) {
            defautOrigin = text();
        } else if (inDivers && Dpp_StartsWith(line, "<Output_Face_Change")) {
            outputFaceChange = number();
        }
    }
    return TRUE;
}

void CNexolinConfig::Write(CDppFile& file) const
{
    auto key = [&](const char* name, const CString& value) {
        file.Printf("%s = \"%s\"\n", name, Dpp_EncodeText(value).GetString());
    };
    auto num = [&](const char* name, long long value) { file.Printf("%s = \"%lld\"\n", name, value); };
    key("Partno", partno);
    num("Comments", comments);
    key("Start_Prog", startProg);
    key("End_Prog", endProg);
    key("Char_End_Block", charEndBlock);
    key("Char_Word_Separator", charWordSeparator);
    num("Numerotation", numerotation);
    num("Inc_Num", incNum);
    num("Arc_Format", arcFormat);
    num("Sp_Management_Type", spManagementType);
    key("Editor", editor);
    num("Num SProg", numSProg);
    key("End_File", endFile);
    const CString* letters[3] = {&passLetter, &pauseLetter, &retractLetter};
    for (int i = 0; i < NEXOLIN_CYCLES; ++i) {
        const char* tag = CycleTags[i];
        if (i < 3)
            file.Printf("<%s code=\"%d\", char=\"%s\", enable=\"%d\"></%s>\n", tag, cycles[i].code,
                        Dpp_EncodeText(*letters[i]).GetString(), cycles[i].enable, tag);
        else
            file.Printf("<%s code=\"%d\", enable=\"%d\"></%s>\n", tag, cycles[i].code, cycles[i].enable, tag);
    }
    for (int i = 0; i < NEXOLIN_WORDS; ++i)
        file.Printf("<%c word=\"%s\", format=\"%s\", decim_forced=\"%d\"></%c>\n", Letters[i],
                    Dpp_EncodeText(words[i]).GetString(), Dpp_EncodeText(formats[i]).GetString(), decimForced[i],
                    Letters[i]);
    num("Arc_Z_Allowed", arcZAllowed);
    file.Write("<Divers>\n");
    file.Write("<Revision=\"1.0\"/>\n");
    file.Printf("<Toll_Splines=\"%f\"/>\n", tollSplines);
    file.Printf("<Defaut_Origin=\"%s\"/>\n", Dpp_EncodeText(defautOrigin).GetString());
    file.Printf("<Output_Face_Change=\"%d\"/>\n", outputFaceChange);
    file.Write("</Divers>\n");
}

std::string CNexolinConfig::SaveText() const
{
    CDppFile file;
    Write(file);
    return file.GetWritten();
}

BOOL CNexolinConfig::SaveFile(const CString& path) const
{
    CDppFile file;
    Write(file);
    if (file.WriteFile(path) != CDppFile::writeDone) {
        AfxMessageBox(CString("Impossible d'ouvrir: ") + path, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
