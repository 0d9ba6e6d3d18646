// The " <common_parameters>" block that every operation writes inside its kind's record.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "contours/Attache.h"
#include "contours/TabsClean.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/DocDrawState.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemRecords.h"
#include "geometry/Goto_IJK_type.h"
#include "geometry/Goto_type.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Polyline_type.h"
#include "cad_io/FacetGroup.h"
#include "geometry/Layers.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Referentiel.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"

namespace {

constexpr int STRATEGY_VCARVING = 16;

// Plain substring test, case-sensitive and blind to position, so a tag also matches inside a
// longer one that begins the same way. Closing tags don't match their opening form, because the
// slash sits between the bracket and the name.
bool Has(const CString& line, const char* tag)
{
    return std::strstr(line.GetString(), tag) != nullptr;
}

// The format attribute makes the compiler check each call's arguments against its format string,
// which the variadic signature alone would not do.
void Line(CArchive& ar, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(CArchive& ar, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString s;
    s.FormatV(format, args);
    va_end(args);
    ar.WriteString(s);
}

// Layer and line-style numbers of the file read, in the document's numbering.
void MapAttributes(CAttributes& a)
{
    // -1 is kept as it stands; any other number is looked up in the mapping made for the file
    // being read.
    if (a.GetLayer() != -1)
        a.SetLayer(MapReadLayerNumber(a.GetLayer()));
    // Without a current document the style number stays as it was read.
    if (a.GetLineStyle() != -1)
        if (CDocDrawState* doc = GetCurrentUsinagesDoc())
            a.SetLineStyle(doc->GetLineStyles().GetStyleMapEntry(a.GetLineStyle()));
}

// Decides which operations write a <path> block. The reader doesn't ask it and accepts a path for
// whatever item the block belongs to.
bool StoresPath(COneUsinage& op)
{
    const int kind = op.GetKind();
    return kind == KIND_IMAGE_ENGRAVING || kind == KIND_FACET_MODEL || op.strategy == STRATEGY_VCARVING;
}

// A stored path keeps its moves' programmed points only: each move starts where the path
// before it ends and ends where its programmed point takes it from there (a move to the
// global origin's X, Y or Z waits for the document's relinking).
void ResolveStoredMoves(CGrElemTree& path)
{
    // ResolveMoves is a global switch. It is raised only around the one GetEndPoint call that
    // needs it and put back at once, so elements handled by the plain branch are read under the
    // caller's setting.
    const int resolving = ResolveMoves;
    // End of the last element walked. It starts unset, so a move at the head of the path gets no
    // invented start point.
    CVector at(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        auto* move = dynamic_cast<CGoto_type*>(e);
        // Records that are neither moves nor contour elements have no end point to pass on; they
        // leave the running position untouched.
        if (!move && !e->IsContourElement())
            continue;
        auto* g = static_cast<CGeometrie*>(e);
        if (move && !IsUnsetCoord(at.x) && !IsUnsetCoord(at.y) && !IsUnsetCoord(at.z) &&
            move->GetMoveType() != GOTO_GLOBAL_Z && move->GetMoveType() != GOTO_GLOBAL_XY) {
            // The start must be set before the end is asked for: coordinates the move doesn't
            // program are taken from it. The end then overwrites the running position and becomes
            // the start of the next move.
            move->SetStartPoint(at.x, at.y, at.z);
            ResolveMoves = 1;
            move->GetEndPoint(at.x, at.y, at.z);
            ResolveMoves = resolving;
            continue;
        }
        // Reached by contour elements, by moves to the global origin and by moves met while the
        // position is still partly unset. They keep their own start and only update the running
        // position.
        g->GetEndPoint(at.x, at.y, at.z);
    }
}

}  // namespace

// Chooses the class from a header line and returns a new, still empty element that the caller owns
// and must fill with Serialize. On null, the path reader skips the line.
CGraphicElem* Record_PathElement(CArchive& ar, const CString& line)
{
    if (line.Find("POLYLINE IJK DEFINITION") >= 0) {
        // The polyline classes read their own header line, so it is put back before they are
        // serialized. The move and tech records below start after theirs.
        ar.UnreadString();
        return new CPolylineIJK_type;
    }
    if (line.Find("POLYLINE DEFINITION NB PTS") >= 0) {
        // The raw line goes back whole, whatever its blanks, comment or line end.
        ar.UnreadString();
        return new CPolyline_type;
    }
    if (line.Find("<GOTO IJK DEFINITION") >= 0)
        return new CGoto_IJK_type;
    if (line.Find("<GOTO DEFINITION") >= 0)
        return new CGoto_type;
    if (line.Find("<TECH DEFINITION") >= 0)
        return new CTech_infos_type;
    return Record_CreateElement(line);
}

// Writing and reading share this method. The writing half emits a fixed order and returns; the
// reading half is a loop that recognises each line by its tag, takes the tags in whatever order
// they come and passes over lines it doesn't know. There is no return value: a bad record is
// reported through Record_SetFailed, so a caller has to test that flag afterwards.
void COneUsinage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(" <common_parameters>\n");
        // The matrix is written for dependent operations alone. The reader looks for the <line0 to
        // <line3 rows directly and needs no <matrix> line.
        if (!IsGeometryItem() && IsDependent()) {
            ar.WriteString("  <matrix>\n");
            for (int r = 0; r < 4; ++r)
                Line(ar, "   <line%d m0=\"%lf\" m1=\"%lf\" m2 =\"%lf\" m3=\"%lf\">\n", r, placement(r, 0),
                     placement(r, 1), placement(r, 2), placement(r, 3));
            ar.WriteString("  </matrix>\n");
        }
        // The number goes out as it is in this document; renumbering happens on reading.
        Line(ar, " <GROUP_NUMBER = %d />\n", group);
        Line(ar, " <ORDER_NUMBER = \"%d\" />\n", orderNumber);
        Line(ar, " <STATE = %d />\n", state);
        Line(ar, " <COLOR = %d />\n", colour);
        Line(ar, " <MACHINABLE = %d />\n", machinable);
        Line(ar, "  <dependance = \"%d\" />\n", dependence);
        attributes.Serialize(ar);
        if (IsGeometryItem()) {
            if (sweptSection) {
                ar.WriteString(" <SWEPT_PROFILE version=\"1.1\" />\n");
                for (POSITION pos = sweptSection->GetHeadPosition(); pos;)
                    sweptSection->GetNext(pos)->Serialize(ar);
                ar.WriteString(" </SWEPT_PROFILE>\n");
            }
            Line(ar, " <MATERIAL_SIDE = \"%d\" />\n", materialSide);
            // The size is tested along with the pointer, so an empty block leaves no header that
            // the reader would have to follow with a byte count.
            if (parametricsSize && parametricsData) {
                Line(ar, " <PARAMETRICS_DATA version=\"1.1\" ToBeReversed=%d>\n", ToBeReversed);
                // The size is split by hand, low byte first, so the file doesn't depend on the
                // machine's byte order. 10000 goes out as 0x10, 0x27, 0, 0.
                const unsigned char size4[4] = {static_cast<unsigned char>(parametricsSize),
                                                static_cast<unsigned char>(parametricsSize >> 8),
                                                static_cast<unsigned char>(parametricsSize >> 16),
                                                static_cast<unsigned char>(parametricsSize >> 24)};
                ar.Write(size4, 4);
                ar.Write(parametricsData, parametricsSize);
                // The leading line break ends the raw bytes, so the closing tag starts on a line
                // of its own.
                ar.WriteString("\n </PARAMETRICS_DATA>\n");
            }
            // An empty tab list writes nothing: the reader would take the next lines as tabs.
            if (tabs && !tabs->IsEmpty()) {
                ar.WriteString(" <USI_TABS>\n");
                for (POSITION pos = tabs->GetHeadPosition(); pos;)
                    tabs->GetNext(pos)->Serialize(ar);
                ar.WriteString(" </USI_TABS>\n");
            }
            if (GetKind() == KIND_FACET_MODEL)
                if (CFacetGroup* facets = GetFacets())
                    facets->Serialize(ar);
            ar.WriteString("  <drafts modes and types>\n");
            ar.WriteString("  <version = 2.0/>\n");
            // The angle list sets the number of lines. A shorter or absent type list gives type 0,
            // and a shorter or absent overlap list gives an empty text.
            const int n = draftAngles ? draftAngles->GetCount() : 0;
            for (int i = 0; i < n; ++i) {
                const int type = draftTypes && i < draftTypes->GetSize() ? draftTypes->GetAt(i) : 0;
                const CString overlap = draftOverlaps && i < draftOverlaps->GetSize() ? draftOverlaps->GetAt(i) : CString();
                // Angles are held in radians and written in degrees rounded to three decimals:
                // 0.785398 becomes 45.000000. A read after a write can therefore differ slightly
                // from the value in memory.
                Line(ar, "   <angle=%f, type=%u,overlap=\"%s\"/>\n", RoundTo(RadToDeg(draftAngles->ElementAt(i)), 3),
                     static_cast<unsigned>(type), Record_EncodeText(overlap).GetString());
            }
            ar.WriteString("  </drafts modes and types>\n");
        } else if (StoresPath(*this) && path) {
            ar.WriteString("  <path v=1.0>\n");
            for (POSITION pos = path->GetHeadPosition(); pos;)
                path->GetNext(pos)->Serialize(ar);
            ar.WriteString("  </path>\n");
        }
        ar.WriteString(" </common_parameters>\n");
        return;
    }

    // Reading.
    double draftVersion = 1.0;
    COperationDocument* doc = GetOperationDocument();
    // A fresh group number is requested once, before the loop, because the tag that may use it
    // comes later. Without a document the item's present group stands in.
    const int N = doc ? doc->GetNewGroupNumber() : group;
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        if (Split_Param_Line(raw, line, value) == 0)
            continue;
        // Sets how the <angle lines after it are read, so it has to precede them. A block without
        // this line counts as version 1.0.
        if (Has(raw, "<version")) {
            draftVersion = std::atof(value.GetString());
            if (value.IsEmpty())
                Read_Double(raw, draftVersion);
            continue;
        }
        // Either closing tag ends the read. For a geometry item the drafts tag comes first, which
        // leaves the </common_parameters> line in the archive for whatever reads next.
        if (Has(raw, "</drafts modes and types>") || Has(raw, "</common_parameters"))
            return;
        if (Has(raw, "<angle")) {
            double degrees = 0.0;
            int type = 0;
            CString overlap;
            // One converted value is enough: a line that gives only the angle keeps type 0. The
            // trimmed line is tried when the raw one yields nothing.
            if (std::sscanf(raw.GetString(), "  <angle=%lf, type=%d", &degrees, &type) < 1)
                std::sscanf(line.GetString(), "<angle=%lf, type=%d", &degrees, &type);
            // Version 1.0 lines carry no overlap text; the empty string is still added below.
            if (draftVersion != 1.0) {
                // The whole quoted text, blanks included.
                Read_Quoted(raw, overlap);
                overlap = Record_DecodeText(overlap);
            }
            // The three lists are parallel, index by index, so a line goes into all of them or
            // none.
            if (draftAngles && draftTypes && draftOverlaps) {
                draftAngles->Add(DegToRad(degrees));
                draftTypes->Add(static_cast<BYTE>(type));
                draftOverlaps->Add(overlap);
            }
            continue;
        }
        if (Has(raw, "<MATERIAL_SIDE")) {
            int v = materialSide;
            Read_Int(raw, v);
            materialSide = static_cast<signed char>(v);
        } else if (Has(raw, "<GROUP_NUMBER")) {
            // Group numbers of the file are translated through two parallel document lists,
            // groupsRead and groupsGiven. Say a geometry item reads 3 and N is 12: it stores the
            // pair 3, 12 and joins group 12. An operation that later reads 3 finds that pair and
            // joins 12 too. Geometry must therefore be read before the operations of its group.
            const int G = CAtoi(value.GetString());
            group = G;
            if (doc) {
                doc->groupsRead.push_back(G);
                if (G == 0) {
                    // Group 0 stays 0, yet an entry is still added so both lists keep the same
                    // length.
                    doc->groupsGiven.push_back(N);
                    group = 0;
                } else if (IsGeometryItem()) {
                    group = N;
                    doc->groupsGiven.push_back(N);
                } else {
                    // An operation adds a placeholder, since it opens no new group. The search
                    // stops one short of the end to leave out the entry just added; with no match
                    // the number read is kept.
                    doc->groupsGiven.push_back(-1);
                    for (size_t i = 0; i + 1 < doc->groupsRead.size(); ++i)
                        if (doc->groupsRead[i] == G) {
                            group = doc->groupsGiven[i];
                            break;
                        }
                }
            }
        } else if (Has(raw, "<ORDER_NUMBER")) {
            Read_Int(line, orderNumber);
        } else if (Has(raw, "<STATE")) {
            state = static_cast<signed char>(CAtoi(value.GetString()));
            // A partial state doesn't survive a reload: the item comes back as normal.
            if (state == USI_STATE_PARTIAL)
                state = USI_STATE_NORMAL;
        } else if (Has(raw, "<COLOR")) {
            colour = static_cast<signed char>(CAtoi(value.GetString()));
        } else if (Has(raw, "<MACHINABLE")) {
            machinable = static_cast<BYTE>(CAtoi(value.GetString()));
        } else if (Has(raw, "<dependance")) {
            Read_Int(raw, dependence);
        } else if (Has(raw, "<line0") || Has(raw, "<line1") || Has(raw, "<line2") || Has(raw, "<line3")) {
            // The digit after "<line" is the row: "<line2" gives 2. The tests above admit only 0
            // to 3.
            const int r = raw[raw.Find("<line") + 5] - '0';
            // The four quoted values of the row.
            CString texts[4];
            // Values are taken by their order between quotes, not by the names m0 to m3. A short
            // row leaves the remaining entries as they were.
            const int n = Read_Quoted_List(raw, texts);
            for (int c = 0; c < 4 && c < n; ++c)
                placement(r, c) = std::atof(texts[c].GetString());
        } else if (Has(raw, "<SWEPT_PROFILE")) {
            if (!sweptSection)
                sweptSection = new CGrElemTree;
            if (ReadElemList(ar, sweptSection, "</SWEPT_PROFILE>") == ELEMLIST_BAD_RECORD) {
                Record_SetFailed();
                return;
            }
        } else if (Has(raw, "<PARAMETRICS_DATA")) {
            double v[2] = {0, 0};
            Read_Doubles(raw, v);
            // The first number is the header's version, the second the flag. 1.1 with 1 gives
            // reversed; a version of 1.0 or less never does.
            const BYTE reversed = v[0] > 1.0 && v[1] != 0.0 ? 1 : 0;
            unsigned char size4[4] = {0, 0, 0, 0};
            if (ar.Read(size4, 4) != 4) {
                Record_SetFailed();
                return;
            }
            // The top byte is widened to unsigned before the shift, since shifting it as an int
            // could run into the sign bit.
            const UINT size = size4[0] | (size4[1] << 8) | (size4[2] << 16) | (static_cast<UINT>(size4[3]) << 24);
            // A size beyond what the file still holds refuses the block.
            if (size > ar.GetBytesLeft()) {
                Record_SetFailed();
                return;
            }
            BYTE* data = size ? static_cast<BYTE*>(std::calloc(size, 1)) : nullptr;
            // A short read frees the new buffer and leaves the parametrics already held unchanged,
            // because the members are replaced only after this test.
            if (size && (!data || ar.Read(data, size) != size)) {
                std::free(data);
                Record_SetFailed();
                return;
            }
            // The buffer comes from calloc, so it has to be released with free, never delete.
            std::free(parametricsData);
            parametricsData = data;
            parametricsSize = size;
            ToBeReversed = reversed;
            CString rest;
            // Takes up the line break written after the last byte, so the loop resumes on a whole
            // line.
            ar.ReadString(rest);
        } else if (Has(raw, "<USI_TABS")) {
            if (!tabs)
                tabs = new CAttacheList(10);
            CString next;
            // Each line is tested for the closing tag before a tab is made of it.
            while (ar.PeekString(next) && !Has(next, "</USI_TABS")) {
                auto* tab = new COneAttache;
                // The failure flag is cleared first, so that the test after Serialize reports this
                // tab and not an earlier record.
                Record_TakeFailed();
                tab->Serialize(ar);
                if (Record_TakeFailed()) {
                    // The tab isn't in the list yet, so nothing else would free it. Tabs read
                    // before it stay in the list.
                    delete tab;
                    Record_SetFailed();
                    return;
                }
                tabs->AddTail(tab);
            }
            // The closing tag was only peeked at; this consumes it.
            ar.ReadString(next);
            Tabs_Remove_Duplicates(tabs);
        } else if (Has(raw, "<group_facettes")) {
            SetFacets(nullptr);
            if (CFacetGroup* facets = GetFacets()) {
                facets->Serialize(ar);
            } else {
                // A kind without a store passes over the record.
                CString skip;
                while (ar.ReadString(skip) && !Has(skip, "</group_facettes"))
                    ;
            }
        } else if (Has(raw, "<path")) {
            if (!path)
                path = new CGrElemTree;
            CString pl, pline, pvalue;
            while (ar.ReadString(pl) && !Has(pl, "</path")) {
                if (Split_Param_Line(pl, pline, pvalue) == 0)
                    continue;
                CGraphicElem* e = Record_PathElement(ar, pline);
                // Lines that name no known element are passed over without failing the path.
                if (!e)
                    continue;
                Record_TakeFailed();
                e->Serialize(ar);
                if (Record_TakeFailed()) {
                    delete e;
                    Record_SetFailed();
                    return;
                }
                // Frame records come back on the operation's own origin.
                if (auto* t = dynamic_cast<CTech_infos_type*>(e))
                    if ((t->GetKind() == 27 || t->GetKind() == 28) && !t->GetLinkedFrame())
                        t->SetLinkedFrame(attributes.GetReferential());
                // The path owns the element from here on; until then a failure has to delete it.
                path->AddTail(e);
            }
            // Runs once the list is complete, since each move needs the end of the element before
            // it.
            ResolveStoredMoves(*path);
        } else if (Has(line, "<ATTRIBUTES")) {
            attributes.Reset();
            double version = 0.0;
            // The version starts at 0.0, so a header that gives no number is handled as an older
            // one.
            Read_Double(raw, version);
            attributes.Serialize(ar);
            if (version < 2.0) {
                CMatrix44 M;
                if (attributes.GetReferential())
                    attributes.GetRefMatrix(&M);
                double a = 0, x = 0, y = 0, z = 0, d = 0;
                // The references are fetched before RotateTo and, for geometry items, handed back
                // after it; fetching them later would return whatever the rotation left.
                // Independent operations are updated instead, and dependent ones are only rotated.
                GetReferences(&a, &x, &y, &z, &d);
                RotateTo(M);
                if (IsGeometryItem()) {
                    ApplyReferences(a, x, y, z, d);
                    PrepareLists();
                } else if (!IsDependent()) {
                    UpdateAfterEdit();
                }
            }
            // Done last and for both versions: until here the layer and style still carry the
            // file's numbers.
            MapAttributes(attributes);
        }
    }
}
