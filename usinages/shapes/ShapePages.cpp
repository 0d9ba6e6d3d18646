/*
 * Holds the values of the five built-in shape pages, copies them between pages and stores them as
 * tagged text lines inside the profile sheet's block. Shape_NewBuiltInPage picks the page from its
 * pseudo path. Each Serialize writes a version line and then its values; for reading it hands its
 * tags and a callback to ReadPageLines, which finds the lines and passes on the text after the
 * first "=". Values are matched by position, not by attribute name, so the write format and the
 * target list of a line must keep the same order. The image page also stores its picture as binary
 * data between the lines.
 */
#include "shapes/ShapePages.h"

#include <cstring>
#include <initializer_list>

#include "base/CArchive.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/ElemRecords.h"

namespace {

// Finds the key anywhere in the line. The "<" that starts each tag keeps it from matching inside
// an attribute name: "<nb_dents" does not match nb_dents_tracees.
bool Has(const CString& line, const char* key) { return std::strstr(line.GetString(), key) != nullptr; }

// Encodes the formula's text, not its value, so that a formula survives saving; ReadFormulas
// undoes this with Record_DecodeText.
CString Enc(const CFormulaValue& f) { return Record_EncodeText(f.GetText()); }

// The quoted values of the text after a line's first "=", in order, into the formula values
// (each evaluated); missing ones stay.
int ReadFormulas(const CString& value, std::initializer_list<CFormulaValue*> targets)
{
    // There is room for 12 texts; the longest line read here, the gear's first, has 7. The result
    // is the number found, which can exceed the targets: "<PARAMS2" is written with five texts but
    // passes three targets, so three are set and 5 comes back.
    CString q[12];
    const int n = Read_Quoted_List(value, q);
    int i = 0;
    for (CFormulaValue* f : targets) {
        if (i >= n)
            break;
        *f = Record_DecodeText(q[i++]).GetString();
    }
    return n;
}

// The page lines of a sheet's block: each line of the archive whose cleaned form holds one of
// the tags goes to read with the text after its first "="; the first line that holds none
// ends the page (it is consumed).
template <class F>
void ReadPageLines(CArchive& ar, std::initializer_list<const char*> tags, F read)
{
    // A page's tags must include "<version" although no callback uses it: it is the first line
    // written, and an unlisted line would end the page before its values are read.
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        if (Split_Param_Line(raw, line, value) == 0)
            continue;
        const char* tag = nullptr;
        for (const char* t : tags)
            if (Has(line, t)) {
                tag = t;
                break;
            }
        // In a sheet's block this is normally the line PROFIL SPECIFICS PARAMETERS END, and the
        // sheet's own loop continues behind it.
        if (!tag)
            return;
        // Quoted texts are taken from the line as read (a formula may hold "," or "#").
        const int eq = raw.Find('=');
        // For the image line, display= "1" proportionnal="0" becomes "1" proportionnal="0": the
        // tag and the first attribute name are cut off, the first value is not.
        read(tag, line, eq >= 0 ? raw.Mid(eq + 1) : CString());
    }
}

void CopyFormulas(std::initializer_list<std::pair<CFormulaValue*, const CFormulaValue*>> pairs)
{
    for (const auto& p : pairs)
        *p.first = *p.second;
}

}  // namespace

// ---- "**1**" image engraving ----

CDlgGravuresImages::CDlgGravuresImages(int, CPtrList*) : CGeomPage(IDD)
{
    name = "Gravure Image";
    minDepth.SetValue(0.0);
}

// As in the other pages here, the shared values come from any geometry page, the shape's own only
// from a page of the same class.
void CDlgGravuresImages::CopyVars(const CGeomPage& other)
{
    CopyParams(other);
    if (auto* o = dynamic_cast<const CDlgGravuresImages*>(&other)) {
        CopyFormulas({{&lengthX, &o->lengthX}, {&lengthY, &o->lengthY}, {&minDepth, &o->minDepth}});
        proportional = o->proportional;
        display3D = o->display3D;
        picture.CopyFrom(o->picture);
        sizeText = o->sizeText;
    }
}

// One zero length is enough to replace both by the pixel counts: a 640 x 480 picture with lengths
// 100 and 0 gets 640 and 480. Two lengths already set are kept, and just the text is renewed.
// Without pixels nothing changes.
void CDlgGravuresImages::UpdateSize()
{
    if (!picture.HasPixels())
        return;
    if (lengthX.GetValue() == 0.0 || lengthY.GetValue() == 0.0) {
        lengthX.SetInt(picture.m_Width);
        lengthY.SetInt(picture.m_Height);
    }
    sizeText.Format("Taille %d X %d", picture.m_Width, picture.m_Height);
}

void CDlgGravuresImages::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString(" <version = \"2.0\" />\n");
        line.Format(" <IMAGE display= \"%d\" proportionnal=\"%d\" />\n", display3D, proportional);
        ar.WriteString(line);
        // Unlike the other pages' formulas, these go out as numbers with six decimals: a length
        // entered as 100/3 is stored as 33.333333.
        line.Format(" <ENGRAVING_SIZE  X= \"%f\" Y=\"%f\" MIN_DEPTH=\"%f\"/>\n", lengthX.GetValue(),
                    lengthY.GetValue(), minDepth.GetValue());
        ar.WriteString(line);
        // Without pixels no data part is written, and reading such a block leaves the page's
        // picture as it was.
        if (picture.HasPixels()) {
            ar.WriteString(" <FILE_DATA version=\"1.0\">\n");
            // The length counts the 32-bit pixels, the headers and the palette; the BMP image
            // (24 bits) fills its start, zeros the rest.
            const size_t n = picture.GetPixelSize() + 54 + 4 * static_cast<size_t>(picture.m_PaletteCount);
            // For 10 x 10 pixels without a palette, n is 400 + 54 = 454. The 24-bit image has rows
            // of 30 bytes padded to 32, so it takes 320 + 54 = 374 bytes and 80 zeros follow.
            std::vector<BYTE> data(n, 0);
            const std::vector<BYTE> bmp = picture.SaveToBmpImage();
            // The smaller size bounds the copy, so that neither buffer is overrun whichever is
            // longer.
            std::memcpy(data.data(), bmp.data(), std::min(bmp.size(), n));
            // The length is laid out low byte first by hand, whatever the machine's own byte
            // order: 454 becomes C6 01 00 00. Reading puts it together in the same order.
            const BYTE size[4] = {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16),
                                  static_cast<BYTE>(n >> 24)};
            ar.Write(size, 4);
            ar.Write(data.data(), static_cast<UINT>(n));
            ar.WriteString("\n </FILE_DATA>\n");
        }
        return;
    }
    // The callback reads the picture straight from the archive, which at that moment stands right
    // behind the "<FILE_DATA" line; ReadPageLines must not read ahead.
    ReadPageLines(ar, {"<version", "<IMAGE", "<ENGRAVING_SIZE", "<FILE_DATA"},
                  [&](const char* tag, const CString&, const CString& value) {
                      if (std::strcmp(tag, "<IMAGE") == 0) {
                          // Starting from the current values, and checking the count, lets a short
                          // line change just the settings it holds.
                          int v[2] = {display3D, proportional};
                          const int n = Read_Ints(value, v);
                          if (n > 0)
                              display3D = v[0];
                          if (n > 1)
                              proportional = v[1];
                      } else if (std::strcmp(tag, "<ENGRAVING_SIZE") == 0) {
                          double v[3] = {lengthX.GetValue(), lengthY.GetValue(), minDepth.GetValue()};
                          const int n = Read_Doubles(value, v);
                          if (n > 0)
                              lengthX.SetValue(v[0]);
                          if (n > 1)
                              lengthY.SetValue(v[1]);
                          if (n > 2)
                              minDepth.SetValue(v[2]);
                      } else if (std::strcmp(tag, "<FILE_DATA") == 0) {
                          DWORD n = 0;
                          BYTE size[4] = {0, 0, 0, 0};
                          // Each failure below marks the record as failed and leaves just this
                          // callback; ReadPageLines then carries on with the next line.
                          if (ar.Read(size, 4) != 4) {
                              Record_SetFailed();
                              return;
                          }
                          // The top byte is widened before its shift, because as an int a value of
                          // 128 or more would run into the sign bit.
                          n = size[0] | (size[1] << 8) | (size[2] << 16) | (static_cast<DWORD>(size[3]) << 24);
                          // A length beyond what the file still holds refuses the picture.
                          if (n > ar.GetBytesLeft()) {
                              Record_SetFailed();
                              return;
                          }
                          // The check above comes before this allocation, so a damaged length
                          // cannot ask for more memory than the archive has bytes left. A length
                          // of 0 skips the read.
                          std::vector<BYTE> data(n);
                          if (n && ar.Read(data.data(), n) != n) {
                              Record_SetFailed();
                              return;
                          }
                          picture.LoadFromBmpImage(data.data(), data.size());
                          CString skip;
                          // The first call takes the line feed written right after the data, the
                          // second the "</FILE_DATA>" line. Left unread, these would reach
                          // ReadPageLines, where the closing line has no listed tag and would end
                          // the page.
                          ar.ReadString(skip);
                          ar.ReadString(skip);
                      }
                  });
}

// ---- "**2**" parting-off ----

CDlgTurnTronconnage::CDlgTurnTronconnage(int, CPtrList*) : CGeomPage(IDD)
{
    name = "Tronconnage";
    // Machining type 1 is turning; a "<REFERENCES" line read later can still replace both
    // settings.
    machType = 1;
    dispCyl = 1;
    diamFin = "0";
    partDiam = diamDebut;
}

void CDlgTurnTronconnage::CopyVars(const CGeomPage& other)
{
    CopyParams(other);
    if (auto* o = dynamic_cast<const CDlgTurnTronconnage*>(&other)) {
        CopyFormulas({{&diamDebut, &o->diamDebut}, {&diamFin, &o->diamFin}, {&partDiam, &o->partDiam},
                      {&zPos, &o->zPos}, {&val1, &o->val1}, {&val2, &o->val2}});
        type1 = o->type1;
        type2 = o->type2;
    }
}

void CDlgTurnTronconnage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString(" <version = \"1.0\" />\n");
        line.Format(" <PARAMS1 z_pos= \"%s\" diam_debut=\"%s\" diam_fin=\"%s\" />\n", Enc(zPos).GetString(),
                    Enc(diamDebut).GetString(), Enc(diamFin).GetString());
        ar.WriteString(line);
        line.Format(" <PARAMS2 partdiam= \"%s\" val1=\"%s\" val2=\"%s\" type1=\"%d\" type2=\"%d\" />\n",
                    Enc(partDiam).GetString(), Enc(val1).GetString(), Enc(val2).GetString(), type1, type2);
        ar.WriteString(line);
        return;
    }
    ReadPageLines(ar, {"<version", "<PARAMS1", "<PARAMS2"}, [&](const char* tag, const CString&, const CString& value) {
        if (std::strcmp(tag, "<PARAMS1") == 0) {
            ReadFormulas(value, {&zPos, &diamDebut, &diamFin});
        } else if (std::strcmp(tag, "<PARAMS2") == 0) {
            // The line mixes formulas and plain numbers, so its texts are taken twice:
            // ReadFormulas fills the first three values, and q[3] and q[4] give the two types.
            CString q[5];
            const int n = Read_Quoted_List(value, q);
            ReadFormulas(value, {&partDiam, &val1, &val2});
            // A line with fewer than four texts leaves type1 as it is; a number that is there is
            // held to the range 0 to 2.
            if (n > 3)
                type1 = Record_IntInRange(CAtoi(q[3].GetString()), 0, 2, 0);
            if (n > 4)
                type2 = Record_IntInRange(CAtoi(q[4].GetString()), 0, 2, 0);
        }
    });
}

// ---- "**3**" facet model ----

CDlgSTL::CDlgSTL(int, CPtrList*) : CGeomPage(IDD) { name = "Modele STL"; }

void CDlgSTL::CopyVars(const CGeomPage& other)
{
    CopyParams(other);
    if (auto* o = dynamic_cast<const CDlgSTL*>(&other))
        display = o->display;
}

// The display setting is the shape's one stored value; no facet data is written here.
void CDlgSTL::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString(" <version = \"1.0\" />\n");
        line.Format(" <Facettes display= \"%d\"/>\n", display);
        ar.WriteString(line);
        return;
    }
    // This tag includes the attribute name and a single space, so the spacing in the write format
    // above must stay the same for the line to be found.
    ReadPageLines(ar, {"<version", "<Facettes display"}, [&](const char* tag, const CString&, const CString& value) {
        if (std::strcmp(tag, "<Facettes display") == 0) {
            int v[1] = {display};
            if (Read_Ints(value, v) > 0)
                display = v[0];
        }
    });
}

// ---- "**4**" gear ----

CDlgPignons::CDlgPignons(int, CPtrList*) : CGeomPage(IDD) { name = "Pignon"; }

void CDlgPignons::CopyVars(const CGeomPage& other)
{
    CopyParams(other);
    if (auto* o = dynamic_cast<const CDlgPignons*>(&other)) {
        CopyFormulas({{&teeth, &o->teeth}, {&module, &o->module}, {&tipDiameter, &o->tipDiameter},
                      {&rootDiameter, &o->rootDiameter}, {&tipRadius, &o->tipRadius}, {&rootRadius, &o->rootRadius},
                      {&pressureAngle, &o->pressureAngle}, {&shift, &o->shift}, {&thickness, &o->thickness},
                      {&teethDrawn, &o->teethDrawn}, {&pitch, &o->pitch}, {&pitchDiameter, &o->pitchDiameter}});
        type = o->type;
        moduleGiven = o->moduleGiven;
        pitchGiven = o->pitchGiven;
        teethGiven = o->teethGiven;
        teethDrawnGiven = o->teethDrawnGiven;
        pitchDiameterGiven = o->pitchDiameterGiven;
    }
}

void CDlgPignons::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString(" <version = \"1.0\" />\n");
        // The first attribute name doubles as the tag, so the text after the first "=" starts with
        // the tooth count. The seven texts must keep the order of the reader's target list;
        // renaming "nb_dents" would also need a new tag there.
        line.Format(" <nb_dents= \"%s\" module=\"%s\" dprim=\"%s\" pas=\"%s\" angpression=\"%s\" deport=\"%s\"  "
                    "nb_dents_tracees=\"%s\"/>\n",
                    Enc(teeth).GetString(), Enc(module).GetString(), Enc(pitchDiameter).GetString(),
                    Enc(pitch).GetString(), Enc(pressureAngle).GetString(), Enc(shift).GetString(),
                    Enc(teethDrawn).GetString());
        ar.WriteString(line);
        line.Format(" <dtete= \"%s\" dpied=\"%s\" rtete=\"%s\" rpied=\"%s\"/>\n", Enc(tipDiameter).GetString(),
                    Enc(rootDiameter).GetString(), Enc(tipRadius).GetString(), Enc(rootRadius).GetString());
        ar.WriteString(line);
        // The spelling of these attribute names does not matter to the reader, except for the
        // leading "<nbd_checked"; the order of the six numbers does.
        line.Format(" <nbd_checked= \"%d\" moudle_checked=\"%d\" dprim_checked=\"%d\" pas_checked=\"%d\" "
                    "nbdt_checked=\"%d\" type=\"%d\"/>\n",
                    teethGiven, moduleGiven, pitchDiameterGiven, pitchGiven, teethDrawnGiven, type);
        ar.WriteString(line);
        return;
    }
    ReadPageLines(ar, {"<version", "<nb_dents", "<dtete", "<nbd_checked"},
                  [&](const char* tag, const CString&, const CString& value) {
                      if (std::strcmp(tag, "<nb_dents") == 0) {
                          ReadFormulas(value, {&teeth, &module, &pitchDiameter, &pitch, &pressureAngle, &shift,
                                               &teethDrawn});
                      } else if (std::strcmp(tag, "<dtete") == 0) {
                          ReadFormulas(value, {&tipDiameter, &rootDiameter, &tipRadius, &rootRadius});
                      } else if (std::strcmp(tag, "<nbd_checked") == 0) {
                          // The array starts with the current settings in the written order, so
                          // all six can be assigned back without checking the count: numbers
                          // missing at the end keep their old value.
                          int v[6] = {teethGiven, moduleGiven, pitchDiameterGiven, pitchGiven, teethDrawnGiven, type};
                          Read_Ints(value, v);
                          teethGiven = v[0];
                          moduleGiven = v[1];
                          pitchDiameterGiven = v[2];
                          pitchGiven = v[3];
                          teethDrawnGiven = v[4];
                          // Of the six numbers, the type alone is held to a range, 0 to 2; the
                          // flags are taken as read.
                          type = Record_IntInRange(v[5], 0, 2, 0);
                      }
                  });
}

// ---- "**5**" radial rectangle ----

CDlgRectangRadial::CDlgRectangRadial(int, CPtrList*) : CGeomPage(IDD) { name = "Rectangle Radial"; }

void CDlgRectangRadial::CopyVars(const CGeomPage& other)
{
    CopyParams(other);
    if (auto* o = dynamic_cast<const CDlgRectangRadial*>(&other)) {
        CopyFormulas({{&length, &o->length}, {&width, &o->width}, {&depth, &o->depth}, {&radius, &o->radius},
                      {&tilt, &o->tilt}, {&zPos, &o->zPos}, {&diameter, &o->diameter}});
        mode = o->mode;
    }
}

void CDlgRectangRadial::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString(" <version = \"1.0\" />\n");
        // Width comes before length because "<width" is the tag the reader looks for. The formulas
        // go out encoded, so all seven can be restored as text.
        line.Format(" <width= \"%s\" length=\"%s\" depth=\"%s\" radii=\"%s\" angle=\"%s\" z_pos=\"%s\"  "
                    "diam_enroulement=\"%s\"/>\n",
                    Enc(width).GetString(), Enc(length).GetString(), Enc(depth).GetString(), Enc(radius).GetString(),
                    Enc(tilt).GetString(), Enc(zPos).GetString(), Enc(diameter).GetString());
        ar.WriteString(line);
        return;
    }
    ReadPageLines(ar, {"<version", "<width"}, [&](const char* tag, const CString&, const CString& value) {
        // The target order follows the written line, which differs from the order used in
        // CopyVars.
        if (std::strcmp(tag, "<width") == 0)
            ReadFormulas(value, {&width, &length, &depth, &radius, &tilt, &zPos, &diameter});
    });
}

// Compares the whole path, so anything but the five exact names gives null, and BuildPages then
// treats the path as a plug-in library. The caller owns the new page.
CGeomPage* Shape_NewBuiltInPage(const CString& path)
{
    // The constructors leave both arguments unnamed and unused; each page takes its dialog
    // template from its own IDD.
    if (path == "**1**")
        return new CDlgGravuresImages(106, nullptr);
    if (path == "**2**")
        return new CDlgTurnTronconnage(106, nullptr);
    if (path == "**3**")
        return new CDlgSTL(106, nullptr);
    if (path == "**4**")
        return new CDlgPignons(106, nullptr);
    if (path == "**5**")
        return new CDlgRectangRadial(106, nullptr);
    return nullptr;
}
