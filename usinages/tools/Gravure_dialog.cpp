#include "tools/Gravure_dialog.h"

#include <cstdint>
#include <cstring>

#include "base/CArchive.h"
#include "expressions/ParamLine.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/Vector.h"
#include "tools/Cycles_fraisage.h"
#include "tools/RecordValues.h"

namespace {

constexpr char kMark = '\x1B';

uint32_t HalvesXor(double x)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32);
}

int32_t SignedChar(char c)
{
    return static_cast<int32_t>(static_cast<signed char>(c));
}

// FNV-1a over the fields that the older fingerprint leaves out.
class Fnv {
public:
    explicit Fnv(uint32_t basis) : h(basis) {}
    void Bytes(const void* data, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 16777619u;
        }
    }
    void Int(int32_t v) { Bytes(&v, sizeof v); }
    void Double(double v) { Bytes(&v, sizeof v); }
    void Text(const CString& s)
    {
        Int(s.GetLength());
        Bytes(s.GetString(), static_cast<size_t>(s.GetLength()));
    }
    uint32_t h;
};

bool StartsWith(const CString& line, const char* key)
{
    return std::strncmp(line.GetString(), key, std::strlen(key)) == 0;
}

// The value of a "KEY = value" line: the prepared value, or, when the writer marked the
// text (expressions/RecordText.h), the raw text after "=" decoded.
CString LineValue(const CString& raw, const CString& value)
{
    const int eq = raw.Find('=');
    if (eq < 0)
        return value;
    CString rest = raw.Mid(eq + 1);
    rest.Trim();
    if (!rest.IsEmpty() && rest[0] == kMark)
        return Record_DecodeText(rest);
    return value;
}

CString SpacingOf(double version, const CString& value)
{
    if (version >= 1.2)
        return value;
    if (StartsWith(value, "DEFAULT"))
        return "100%";
    CString t;
    t.Format("%fmm", CAtof(value.GetString()));
    return t;
}

} // namespace

CString Engraving_EncodeLineBreaks(const CString& text)
{
    const std::string& s = text.str();
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out += "\x01\x02";
            ++i;
        } else if (c == '\n') {
            out += "\x01\x03";
        } else if (c == '\r') {
            out += "\x01\x04";
        } else if (c == '\x01') {
            out += "\x01\x01";
        } else {
            out += c;
        }
    }
    return CString(std::move(out));
}

CString Engraving_DecodeLineBreaks(const CString& text)
{
    const std::string& s = text.str();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '\x01' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        switch (s[i + 1]) {
        case '\x02': out += "\r\n"; break;
        case '\x03': out += '\n'; break;
        case '\x04': out += '\r'; break;
        case '\x01': out += '\x01'; break;
        default: out += c; continue; // a plain 0x01 of an older record
        }
        ++i;
    }
    return CString(std::move(out));
}

CGravure_dialog::CGravure_dialog(CWnd* parent, COneUsinage* owner) : CPocket_dialog(IDD, parent, owner)
{
    m_StartAngle.SetValue(90.0);
    m_Height.SetValue(100.0);
    m_Width.SetValue(100.0);
    m_Value.SetValue(0.0);
    m_LogFont.lfHeight = 720;
    m_Context = CCycles_fraisage::CONTEXT_ENGRAVING;
    m_FontType = FONT_WINDOWS;
}

CGravure_dialog::~CGravure_dialog() { delete m_FontCombo; }

CGravure_dialog& CGravure_dialog::CopyParams(const CGravure_dialog& o)
{
    if (&o == this)
        return *this;
    m_Text = o.m_Text;
    m_Value = o.m_Value;
    m_StartAngle = o.m_StartAngle;
    m_CharSpacing = o.m_CharSpacing;
    m_Height = o.m_Height;
    m_Width = o.m_Width;
    m_FontName = o.m_FontName;
    m_FontType = o.m_FontType;
    m_Justification = o.m_Justification;
    m_LogFont = o.m_LogFont;
    m_LineSpacing = o.m_LineSpacing;
    m_Mirror = o.m_Mirror;
    m_Strikeout = o.m_Strikeout;
    m_Superscript = o.m_Superscript;
    m_Subscript = o.m_Subscript;
    m_TextOnArc = o.m_TextOnArc;
    m_TextInArc = o.m_TextInArc;
    m_Slanted = o.m_Slanted;
    m_Underline = o.m_Underline;
    m_ValueLabel = o.m_ValueLabel;
    m_ZoomAuto = o.m_ZoomAuto;
    CPocket_dialog::CopyParams(o);
    return *this;
}

void CGravure_dialog::SetFaceName(const char* name)
{
    std::memset(m_LogFont.lfFaceName, 0, sizeof m_LogFont.lfFaceName);
    if (name)
        std::strncpy(m_LogFont.lfFaceName, name, sizeof m_LogFont.lfFaceName - 1);
}

void CGravure_dialog::GetFingerprint(int& firstOut, int& secondOut) const
{
    uint32_t first = HalvesXor(m_Value.value);
    uint32_t second = HalvesXor(m_StartAngle.value);

    const int n = m_Text.GetLength();
    if (n <= 2) {
        for (int i = 0; i < n; ++i)
            first ^= static_cast<uint32_t>(SignedChar(m_Text[i])) ^ second;
    } else {
        for (int i = 0; i < n - 2; i += 2) {
            first ^= static_cast<uint32_t>(SignedChar(m_Text[i])) ^ second;
            second ^= static_cast<uint32_t>(SignedChar(m_Text[i + 1]));
        }
    }
    const int k = m_FontName.GetLength();
    for (int i = 0; i < k - 2; i += 2) {
        second ^= static_cast<uint32_t>(SignedChar(m_FontName[i])) ^ first;
        first ^= static_cast<uint32_t>(SignedChar(m_FontName[i + 1]));
    }

    uint32_t words[15];
    words[0] = static_cast<uint32_t>(m_LogFont.lfWidth);
    words[1] = static_cast<uint32_t>(m_LogFont.lfEscapement);
    words[2] = static_cast<uint32_t>(m_LogFont.lfOrientation);
    words[3] = static_cast<uint32_t>(m_LogFont.lfWeight);
    words[4] = static_cast<uint32_t>(m_LogFont.lfItalic) | static_cast<uint32_t>(m_LogFont.lfUnderline) << 8 |
               static_cast<uint32_t>(m_LogFont.lfStrikeOut) << 16 | static_cast<uint32_t>(m_LogFont.lfCharSet) << 24;
    words[5] = static_cast<uint32_t>(m_LogFont.lfOutPrecision) |
               static_cast<uint32_t>(m_LogFont.lfClipPrecision) << 8 |
               static_cast<uint32_t>(m_LogFont.lfQuality) << 16 |
               static_cast<uint32_t>(m_LogFont.lfPitchAndFamily) << 24;
    for (int w = 0; w < 8; ++w) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(m_LogFont.lfFaceName) + 4 * w;
        words[6 + w] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                       static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    words[14] = static_cast<uint32_t>(m_Justification);
    for (int w = 0; w < 15; ++w) {
        if (w % 2 == 0)
            first ^= words[w];
        else
            second ^= words[w];
    }
    second ^= HalvesXor(static_cast<double>(m_Subscript + m_TextOnArc + m_TextInArc + m_Slanted + m_Underline));
    first ^= HalvesXor(m_RefX.value + m_RefY.value + m_RefZ.value);

    // Everything else that shapes the outlines: the whole text and font name (the steps
    // above leave out their last characters), the sizes, spacings, depth, angle, the style
    // flags the steps above leave out, and the font type.
    auto feed = [&](Fnv& f) {
        f.Text(m_Text);
        f.Text(m_FontName);
        f.Int(m_FontType);
        f.Int(static_cast<int32_t>(m_LogFont.lfHeight));
        f.Double(m_Height.value);
        f.Double(m_Width.value);
        f.Text(m_CharSpacing);
        f.Text(m_LineSpacing);
        f.Double(m_RefD.value);
        f.Double(m_RefA.value);
        f.Int(m_Strikeout);
        f.Int(m_Superscript);
        f.Int(m_Mirror);
        f.Int(m_Subscript);
        f.Int(m_TextOnArc);
        f.Int(m_TextInArc);
        f.Int(m_Slanted);
        f.Int(m_Underline);
    };
    Fnv a(2166136261u), b(0x9E3779B9u);
    feed(a);
    feed(b);
    first ^= a.h;
    second ^= b.h;
    firstOut = static_cast<int>(first);
    secondOut = static_cast<int>(second);
}

void CGravure_dialog::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        auto text = [](const CString& s) { return Record_EncodeText(s); };
        CString l;
        ar.WriteString(" <TEXT_SHAPE_PARAMETERS>\n");
        ar.WriteString("  <version=1.3>\n");
        CUsiDialog::Serialize(ar);
        l.Format("  <TEXT TO MACHINE= \"%s\"/>\n", text(Engraving_EncodeLineBreaks(m_Text)).GetString());
        ar.WriteString(l);
        l.Format("  HEIGHT = %s\n", text(m_Height.text).GetString());
        ar.WriteString(l);
        l.Format("  CHARACTERS SPACE = %s\n", text(m_CharSpacing).GetString());
        ar.WriteString(l);
        l.Format("  WIDTH = %s\n", text(m_Width.text).GetString());
        ar.WriteString(l);
        l.Format("  FONT TYPE = %d\n", m_FontType);
        ar.WriteString(l);
        CString face;
        if (m_FontType != FONT_SYSTEM)
            face = CString(m_LogFont.lfFaceName, static_cast<int>(strnlen(m_LogFont.lfFaceName, sizeof m_LogFont.lfFaceName)));
        else
            face = m_FontName;
        l.Format("  FONT NAME = %s\n", text(face).GetString());
        ar.WriteString(l);
        const LOGFONT& f = m_LogFont;
        l.Format("  FONT HEIGHT = %d\n  FONT WIDTH = %d\n  FONT ESCAPEMENT = %d\n  FONT ORIENTATION = %d\n"
                 "  FONT WEIGHT = %d\n  FONT ITALIC = %d\n  FONT CHAR SET = %d\n  FONT OUTPRECISION = %d\n"
                 "  FONT CLIPPRECISION = %d\n  FONT QUALITY = %d\n  FONT PITCHANDFAMILY = %d\n",
                 static_cast<int>(f.lfHeight), static_cast<int>(f.lfWidth), static_cast<int>(f.lfEscapement),
                 static_cast<int>(f.lfOrientation), static_cast<int>(f.lfWeight), f.lfItalic, f.lfCharSet,
                 f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily);
        ar.WriteString(l);
        l.Format("  JUSTIFICATION = %d # 0 = Left, 1 = Center, 2 = Right\n", m_Justification);
        ar.WriteString(l);
        l.Format("  LINE SPACE = %s\n", text(m_LineSpacing).GetString());
        ar.WriteString(l);
        l.Format("  STRIKEOUT = %d # 0 = No, 1 = Yes\n  UNDERLINED = %d # 0 = No, 1 = Yes\n"
                 "  SUPERSCRIPT = %d # 0 = No, 1 = Yes\n  INDICE = %d # 0 = No, 1 = Yes\n",
                 m_Strikeout, m_Underline, m_Superscript, m_Subscript);
        ar.WriteString(l);
        l.Format("  TEXT ON RADIUS = %d # 0 = No, 1 = Yes\n  TEXT IN RADIUS = %d # 0 = No, 1 = Yes\n", m_TextOnArc,
                 m_TextInArc);
        ar.WriteString(l);
        if (m_TextOnArc || m_TextInArc) {
            l.Format("  RADIUS VALUE = %s\n  <START_TEXT_ANGLE = \"%s\"/>\n", text(m_Value.text).GetString(),
                     text(m_StartAngle.text).GetString());
            ar.WriteString(l);
        }
        l.Format("  TEXT SLANTED = %d # 0 = No, 1 = Yes\n", m_Slanted);
        ar.WriteString(l);
        if (m_Slanted) {
            l.Format("  SLANTED VALUE = %s\n", text(m_Value.text).GetString());
            ar.WriteString(l);
        }
        l.Format("  TEXT MIRROR = %d\n", m_Mirror);
        ar.WriteString(l);
        ar.WriteString(" </TEXT_SHAPE_PARAMETERS>\n");
        return;
    }

    double version = 1.0;
    m_FontType = FONT_WINDOWS;
    double arcCentreY = 0.0;
    CString raw, L, V;
    bool ended = false;
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw, L, V))
            continue;
        const CString value = LineValue(raw, V);
        const int number = CAtoi(value.GetString());
        if (StartsWith(L, "<version")) {
            Read_Double(L, version);
        } else if (L.Find("<REFERENCES") >= 0) {
            ReadReferences(raw, raw);
        } else if (L.Find("<ORIGINE NAME") >= 0) {
            CString name;
            Read_Quoted(raw, name);
            m_OriginName = Record_DecodeText(name);
        } else if (L.Find("<START_TEXT_ANGLE") >= 0) {
            CString t[1];
            if (Read_Record_Texts(raw, L, t, 1) > 0)
                m_StartAngle = t[0].GetString();
        } else if (L.Find("<TEXT TO MACHINE") >= 0) {
            CString t;
            Read_Quoted(raw, t);
            m_Text = Engraving_DecodeLineBreaks(Record_DecodeText(t));
        } else if (StartsWith(L, "TEXT TO MACHINE")) {
            m_Text = Engraving_DecodeLineBreaks(value);
        } else if (StartsWith(L, "REF X")) {
            m_RefX = value.GetString();
        } else if (StartsWith(L, "REF Y")) {
            m_RefY = value.GetString();
        } else if (StartsWith(L, "REF Z")) {
            m_RefZ = value.GetString();
        } else if (StartsWith(L, "ARC X CENTER")) {
            m_StartAngle = value.GetString();
        } else if (StartsWith(L, "ARC Y CENTER")) {
            arcCentreY = CAtof(value.GetString());
        } else if (StartsWith(L, "DEPTH")) {
            m_RefD = value.GetString();
        } else if (StartsWith(L, "HEIGHT")) {
            m_Height = value.GetString();
        } else if (StartsWith(L, "WIDTH")) {
            m_Width = value.GetString();
        } else if (StartsWith(L, "FONT HEIGHT")) {
            m_LogFont.lfHeight = number;
        } else if (StartsWith(L, "FONT WIDTH")) {
            m_LogFont.lfWidth = number;
        } else if (StartsWith(L, "FONT ESCAPEMENT")) {
            m_LogFont.lfEscapement = number;
        } else if (StartsWith(L, "FONT ORIENTATION")) {
            m_LogFont.lfOrientation = number;
        } else if (StartsWith(L, "FONT WEIGHT")) {
            m_LogFont.lfWeight = number;
        } else if (StartsWith(L, "FONT ITALIC")) {
            m_LogFont.lfItalic = static_cast<BYTE>(number);
        } else if (StartsWith(L, "FONT CHAR SET")) {
            m_LogFont.lfCharSet = static_cast<BYTE>(number);
        } else if (StartsWith(L, "FONT OUTPRECISION")) {
            m_LogFont.lfOutPrecision = static_cast<BYTE>(number);
        } else if (StartsWith(L, "FONT CLIPPRECISION")) {
            m_LogFont.lfClipPrecision = static_cast<BYTE>(number);
        } else if (StartsWith(L, "FONT QUALITY")) {
            m_LogFont.lfQuality = static_cast<BYTE>(number);
        } else if (StartsWith(L, "FONT PITCHANDFAMILY")) {
            m_LogFont.lfPitchAndFamily = static_cast<BYTE>(number);
        } else if (StartsWith(L, "FONT TYPE")) {
            m_FontType = number;
        } else if (StartsWith(L, "FONT NAME")) {
            m_FontName = value;
            if (m_FontType != FONT_SYSTEM) {
                SetFaceName(value.GetString());
            } else {
                SetFaceName("system");
                m_Context = CCycles_fraisage::CONTEXT_ENGRAVING_SYSTEM;
            }
        } else if (StartsWith(L, "JUSTIFICATION")) {
            m_Justification = number;
        } else if (StartsWith(L, "STRIKEOUT")) {
            m_Strikeout = number;
            m_LogFont.lfStrikeOut = static_cast<BYTE>(number);
        } else if (StartsWith(L, "UNDERLINED")) {
            m_Underline = number;
            m_LogFont.lfUnderline = static_cast<BYTE>(number);
        } else if (StartsWith(L, "SUPERSCRIPT")) {
            m_Superscript = number;
        } else if (StartsWith(L, "INDICE")) {
            m_Subscript = number;
        } else if (StartsWith(L, "TEXT ON RADIUS")) {
            m_TextOnArc = number;
        } else if (StartsWith(L, "TEXT IN RADIUS")) {
            m_TextInArc = number;
        } else if (StartsWith(L, "RADIUS VALUE") || StartsWith(L, "SLANTED VALUE")) {
            m_Value = value.GetString();
        } else if (StartsWith(L, "TEXT SLANTED")) {
            m_Slanted = number;
        } else if (StartsWith(L, "TEXT MIRROR")) {
            m_Mirror = number;
        } else if (StartsWith(L, "CHARACTERS SPACE")) {
            m_CharSpacing = SpacingOf(version, value);
        } else if (StartsWith(L, "LINE SPACE")) {
            m_LineSpacing = SpacingOf(version, value);
        } else if (StartsWith(L, "TEXT SHAPE PARAMETERS") || StartsWith(L, "</TEXT_SHAPE_PARAMETERS>")) {
            ended = true;
            break;
        }
    }
    // Records before 1.3 kept the text's start point as reference and the circle's centre
    // apart; from 1.3 the reference is the centre and the start is an angle.
    if (ended && version < 1.3 && (m_TextOnArc || m_TextInArc)) {
        const double centreX = m_StartAngle.value;
        CVector d;
        d.Set(m_RefX.value - centreX, m_RefY.value - arcCentreY, 0.0);
        m_RefX.SetValue(centreX);
        m_RefY.SetValue(arcCentreY);
        double angle = RadToDeg(d.AngleXY());
        if (angle >= 360.0)
            angle -= 360.0;
        m_StartAngle.SetValue(angle);
    }
}
