/*
 * Keeps the state of one image-import panel and turns it into drawing elements. The property grid
 * is built from that state, ImgVect_Update reads it back, and the element list is then refilled
 * with the picture and, during ImgVect_Run, with the traced curves. All functions share a single
 * static state, so only one panel can be served at a time. The image file has to be set before the
 * panel is opened, because opening keeps the file name and resets the rest. The options of a
 * tracing mode live in the grid alone and are read when the trace runs.
 */
#include "shapes/pages/ImgVectPanel.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/PropertyGrid.h"
#include "geometry/GrElemTree.h"
#include "shapes/ImageElem.h"
#include "shapes/ImageVectorizer.h"
#include "shapes/OutlineTracer.h"
#include "ui/Resources.h"

namespace {

// These values are also the positions in the import-type combo and in the section titles, so the
// three orders must stay the same.
enum { MODE_PICTURE = 0, MODE_STIPPLE = 1, MODE_POTRACE = 2, MODE_OUTLINE = 3, MODE_CENTRELINE = 4 };

// Grid item numbers of the rows; -1 marks a row that the present mode does not have. They hold
// only until the grid is next emptied, which is why BuildCommon resets them all.
struct Handles {
    int infos = -1, scale = -1, origin = -1, size = -1, keep = -1, invert = -1, opacity = -1, type = -1;
    int count = -1, coloured = -1, threshold = -1, overlap = -1, fixed = -1, factor = -1, subpixels = -1;
    int background = -1, black = -1, contour = -1, alpha = -1, opttol = -1, turd = -1, high = -1, low = -1;
    // Outlines and centre lines.
    int colours = -1, cornerAlways = -1, cornerSurround = -1, cornerThreshold = -1, error = -1, iterations = -1,
        reversion = -1, lineThreshold = -1, adjacent = -1, tangent = -1, tightness = -1, despeckle = -1,
        width = -1, widthFactor = -1;
};

// The opacity is kept as 0 to 255 although the grid shows percent. The three info values are
// width, height and bits per pixel of the picture, zero until one has been read. The tracing flag
// is true only inside ImgVect_Run.
struct State {
    std::string file;
    int mode = MODE_PICTURE;
    int scale = 100;
    double origin[3] = {0, 0, 0};
    double size[3] = {0, 0, 0};
    bool keep = true;
    bool invert = false;
    int opacity = 51;
    int info[3] = {0, 0, 0};
    bool tracing = false;
    Handles h;
};

State& S()
{
    static State s;
    return s;
}

// Empties the grid and adds the rows that every mode has, filled from the state. Edits not yet
// read with ReadCommon are lost here.
void BuildCommon(CPropertyGrid* g)
{
    State& s = S();
    g->ResetContents();
    s.h = Handles();
    const int a = g->AddSection("Affichage");
    // Only a filler until ImgVect_Update writes the real dimensions at its end.
    s.h.infos = g->AddTextItem(a, "Infos Image", "x\ny\n 24ppp\n PNG");
    s.h.scale = g->AddIntegerItem(a, "Taille/precision Image %", s.scale, "", true, false, 1, 0, 100);
    s.h.origin = g->AddPoint3DItem(a, "Origine", s.origin[0], s.origin[1], s.origin[2]);
    s.h.size = g->AddPoint3DItem(a, "Taille mm", s.size[0], s.size[1], s.size[2]);
    s.h.keep = g->AddBoolItem(a, "Conserve proportion X/Y", s.keep);
    s.h.invert = g->AddBoolItem(a, "Inverse Couleur", s.invert);
    // Converts 0 to 255 into percent with whole numbers: the default 51 shows as 20, and
    // ReadCommon turns 20 back into 51.
    s.h.opacity = g->AddIntegerItem(a, "Opacit\xE9", s.opacity * 100 / 255, "", true, false, 1, 0, 100);
    const int p = g->AddSection("Propri\xE9t\xE9""es");
    s.h.type = g->AddComboItem(p, "Type d'import",
                               {"Image \xE0 graver", "Stipple", "Contour d'image 1", "Contour d'image 2", "Contour milieu"},
                               s.mode);
}

// Adds the section of the chosen tracing mode below the common rows. Its values are fixed defaults
// and not state, so changing the mode and coming back starts those options afresh.
void BuildMode(CPropertyGrid* g)
{
    State& s = S();
    BuildCommon(g);
    // The first title is empty because the picture mode has no section of its own; ImgVect_Update
    // calls BuildCommon alone for it.
    static const char* const kTitles[] = {"", "Stipple", "Contour d'image 1", "Contour d'image 2", "Contour milieu"};
    const int sec = g->AddSection(kTitles[s.mode]);
    if (s.mode == MODE_STIPPLE) {
        s.h.count = g->AddIntegerItem(sec, "Nombre de points", 4000, "", true, false, 100, 0, 200000);
        s.h.coloured = g->AddBoolItem(sec, "Cercles color\xE9s", true);
        s.h.threshold = g->AddDoubleItem(sec, "threshold", 0.1, "", true, false, 0.1, 0, 1);
        s.h.overlap = g->AddBoolItem(sec, "Overlap", true);
        s.h.fixed = g->AddBoolItem(sec, "Rayons fixes", false);
        s.h.factor = g->AddDoubleItem(sec, "Facteur de taille", 1.0, "", true, false, 0.5, 0.001, 10);
        s.h.subpixels = g->AddIntegerItem(sec, "SubPixels", 5, "", true, false, 1, 0, 100);
    } else if (s.mode == MODE_POTRACE) {
        s.h.background = g->AddColourItem(sec, "Couleur du fond", RGB(255, 255, 255));
        s.h.black = g->AddDoubleItem(sec, "Niveau de noir", 0.5, "", true, false, 0.1, 0, 1);
        s.h.contour = g->AddDoubleItem(sec, "Detection de contour", 0.48, "", true, false, 0.1, 0, 1);
        s.h.alpha = g->AddDoubleItem(sec, "Adoucir les coins ", 1.0, "", true, false, 0.1, 0, 1.34);
        s.h.opttol = g->AddDoubleItem(sec, "Tol Optimisation chemins", 0.2, "", true, false, 0.5, 0, 5);
        s.h.turd = g->AddIntegerItem(sec, "Taille Suppression parasites", 2, "", true, false, 10, 0, 1000);
        s.h.high = g->AddDoubleItem(sec, "Filtre Superieur", 0, "", true, false, 5, 0, 50);
        s.h.low = g->AddDoubleItem(sec, "Filtre Inferieur", 0, "", true, false, 5, 0, 50);
    } else if (s.mode == MODE_OUTLINE || s.mode == MODE_CENTRELINE) {
        // The same options under two sets of labels; mode 3 steps the line reversion by 0.05
        // and stops the line tolerance at 100.
        const bool m4 = s.mode == MODE_CENTRELINE;
        s.h.background = g->AddColourItem(sec, "Couleur du fond", RGB(255, 255, 255));
        s.h.colours = g->AddIntegerItem(sec, m4 ? "Nbre de couleur (de 2 \xE0 256)" : "Nbre de couleur", 2, "", true, false,
                                        1, 0, 255);
        s.h.cornerAlways = g->AddDoubleItem(sec, m4 ? "Seuil detection coins (angle de 1 \xE0 360\xB0)" : "Seuil detection coins",
                                            60, "", true, false, 1, 0, 180);
        s.h.cornerSurround = g->AddIntegerItem(sec, m4 ? "Arrondi coins (de 0 \xE0 1000 pixels)" : "Arrondi coins", 4, "",
                                               true, false, 1, 0, 255);
        s.h.cornerThreshold = g->AddDoubleItem(sec, m4 ? "Seuil coins (de 1 \xE0 360%)" : "Seuil coins", 100, "", true,
                                               false, 5, 0, 180);
        s.h.error = g->AddDoubleItem(sec, "Precision lissage", 2, "", true, false, 5, 1, 1000);
        s.h.iterations = g->AddIntegerItem(sec, "Iterations Lissage courbes ", 4, "", true, false, 1, 0, 100);
        s.h.reversion = g->AddDoubleItem(sec, m4 ? "Rapport conversion ligne (dist/dev)" : "Seuil conversion ligne", 0.01,
                                         "", true, false, m4 ? 1 : 0.05, 0, 1000);
        s.h.lineThreshold = g->AddDoubleItem(sec, m4 ? "Tolerance lignes (0 \xE0 1000 pixels)" : "Tolerance lignes", 1, "",
                                             true, false, 1, 0, m4 ? 1000 : 100);
        s.h.adjacent = g->AddBoolItem(sec, "Enlever Coins adjacents", false);
        s.h.tangent = g->AddIntegerItem(sec, "Precision tangences", 3, "", true, false, 1, 0, 1000);
        s.h.tightness = g->AddDoubleItem(sec, m4 ? "Taille mouchetures (de 0 \xE0 8)" : "Taille mouchetures", 2, "", true,
                                         false, 1, 0, 8);
        s.h.despeckle = g->AddIntegerItem(sec, m4 ? "Seuil demoucheture (de 0 \xE0 20)" : "Seuil demoucheture", 0, "", true,
                                          false, 1, 0, 20);
        // These two rows exist for centre lines only, and Trace reads them under the same
        // condition.
        if (m4) {
            s.h.width = g->AddBoolItem(sec, "Privilegier epaisseur", true);
            s.h.widthFactor = g->AddDoubleItem(sec, "Facteur ligne/epaisseur", 1, "", true, false, 0.1, 0, 1000);
        }
    }
}

// Copies the common rows into the state. A scalar whose row gives no value keeps its earlier one.
void ReadCommon(CPropertyGrid* g)
{
    State& s = S();
    int v;
    bool b;
    if (g->GetIntValue(s.h.scale, v))
        s.scale = v;
    g->GetPointValue(s.h.origin, s.origin[0], s.origin[1], s.origin[2]);
    g->GetPointValue(s.h.size, s.size[0], s.size[1], s.size[2]);
    if (g->GetBoolValue(s.h.keep, b))
        s.keep = b;
    if (g->GetBoolValue(s.h.invert, b))
        s.invert = b;
    if (g->GetIntValue(s.h.opacity, v))
        s.opacity = v * 255 / 100;
    // The height follows the width, and the grid is corrected to match. This waits until the
    // picture's dimensions are known and the width is not zero, so the first update of a fresh
    // panel skips it.
    if (s.keep && s.size[0] != 0 && s.info[0] > 0 && s.info[1] > 0) {
        ImgVect_KeepProportions(s.size[0], &s.size[1], s.info[0], s.info[1]);
        g->SetPointValue(s.h.size, s.size[0], s.size[1], s.size[2]);
    }
}

// Converts the image to a temporary bitmap with the panel's scale and inversion, then runs the
// tracer of the mode on it. Every mode that gets past the conversion ends at the removal of that
// bitmap, so a new branch must not return early.
void Trace(CPropertyGrid* g, CGrElemTree* list)
{
    State& s = S();
    if (s.mode == MODE_PICTURE)
        return;
    const std::string conv = ImgVect_ConvertToTempBmp(s.file.c_str(), s.scale, s.invert);
    // An empty name means that the conversion failed; nothing is traced and there is no file to
    // remove.
    if (conv.empty())
        return;
    if (s.mode == MODE_STIPPLE) {
        // The same values as the defaults in BuildMode; they stand if a row gives no value.
        int count = 4000, sub = 5;
        bool overlap = true;
        g->GetIntValue(s.h.count, count);
        g->GetBoolValue(s.h.overlap, overlap);
        g->GetIntValue(s.h.subpixels, sub);
        ImgVect_StippleCircles(conv.c_str(), count, overlap, sub, list);
    } else if (s.mode == MODE_POTRACE) {
        // Starts with the tracer's own defaults; each row that gives a value replaces one of them.
        PotraceOptions o;
        g->GetDoubleValue(s.h.black, o.blackLevel);
        g->GetDoubleValue(s.h.alpha, o.alphaMax);
        g->GetDoubleValue(s.h.opttol, o.optTolerance);
        g->GetIntValue(s.h.turd, o.turdSize);
        g->GetDoubleValue(s.h.high, o.highPass);
        g->GetDoubleValue(s.h.low, o.lowPass);
        ImgVect_TracePotrace(conv.c_str(), o, list);
    } else {
        TraceFittingOptions o;
        COLORREF bg = RGB(255, 255, 255);
        g->GetColourValue(s.h.background, bg);
        // A COLORREF holds red in its lowest byte, while here red goes into the highest of the
        // three: RGB(255, 128, 0) becomes 0xFF8000.
        o.background = (static_cast<std::uint32_t>(GetRValue(bg)) << 16) | (GetGValue(bg) << 8) | GetBValue(bg);
        g->GetIntValue(s.h.colours, o.colourCount);
        g->GetDoubleValue(s.h.cornerAlways, o.cornerAlwaysThreshold);
        g->GetIntValue(s.h.cornerSurround, o.cornerSurround);
        g->GetDoubleValue(s.h.cornerThreshold, o.cornerThreshold);
        g->GetDoubleValue(s.h.error, o.errorThreshold);
        g->GetIntValue(s.h.iterations, o.filterIterations);
        g->GetDoubleValue(s.h.reversion, o.lineReversionThreshold);
        g->GetDoubleValue(s.h.lineThreshold, o.lineThreshold);
        g->GetBoolValue(s.h.adjacent, o.removeAdjacentCorners);
        g->GetIntValue(s.h.tangent, o.tangentSurround);
        g->GetDoubleValue(s.h.tightness, o.despeckleTightness);
        g->GetIntValue(s.h.despeckle, o.despeckleLevel);
        o.centreline = s.mode == MODE_CENTRELINE;
        if (o.centreline) {
            g->GetBoolValue(s.h.width, o.preserveWidth);
            g->GetDoubleValue(s.h.widthFactor, o.widthWeightFactor);
        }
        CWaitCursor wait;
        ImgVect_TraceOutlines(conv.c_str(), o, list);
    }
    ImgVect_RemoveTempBmp(conv, s.file.c_str());
}

} // namespace

// Only stores the name, with null taken as empty. The drawing changes at the next ImgVect_Update.
void ImgVect_SetImageFile(const char* file) { S().file = file ? file : ""; }

void ImgVect_ResetPanel(CPropertyGrid* grid)
{
    if (grid)
        BuildCommon(grid);
}

// Starts the panel anew for the stored file. The state is reset even when there is no grid, in
// which case the result is 0.
int ImgVect_OpenPanel(CPropertyGrid* grid, CGrElemTree* list)
{
    State& s = S();
    const std::string file = s.file;
    s = State();
    s.file = file;
    if (!grid)
        return 0;
    BuildCommon(grid);
    ImgVect_Update(-1, grid, list);
    // The dimensions are known only after the update above. The starting size is one millimetre
    // per pixel, so an 800 x 600 picture is entered as 800 by 600 mm. The later updates place the
    // elements with it.
    s.size[0] = s.info[0];
    s.size[1] = s.info[1];
    s.size[2] = 0;
    grid->SetPointValue(s.h.size, s.size[0], s.size[1], 0);
    return 1;
}

// The one way to get curves: the flag is raised for a single full update. Any later update that
// rebuilds the list has the flag down and brings back the picture alone.
int ImgVect_Run(CPropertyGrid* grid, CGrElemTree* list)
{
    State& s = S();
    s.tracing = true;
    ImgVect_Update(-1, grid, list);
    s.tracing = false;
    return 1;
}

// Reads the grid and brings the list up to date. Events 4 and 6 keep the elements and change only
// the picture's opacity and scale. Event 5 rebuilds the list and then does the same. All others,
// such as the -1 used by the functions above, rebuild the list and place the elements. Without a
// grid or a list nothing happens.
int ImgVect_Update(int event, CPropertyGrid* grid, CGrElemTree* list)
{
    State& s = S();
    if (!grid || !list)
        return 1;
    int mode = s.mode;
    if (grid->GetIntValue(s.h.type, mode) && mode != s.mode) {
        // The common rows are read before the grid is rebuilt, since building empties it and would
        // drop edits made together with the mode change.
        ReadCommon(grid);
        s.mode = mode;
        if (s.mode == MODE_PICTURE)
            BuildCommon(grid);
        else
            BuildMode(grid);
    }
    ReadCommon(grid);
    if (event != 4 && event != 6) {
        // The old elements go first because the tracers add to the list; the picture is added
        // after the curves.
        list->DeleteAll();
        if (s.tracing)
            Trace(grid, list);
        ImgVect_AddPictureElement(list, s.file.c_str(), s.origin[0], s.origin[1], s.origin[2], s.size[0], s.size[1], s.keep, s.opacity, s.scale,
                                  s.invert, s.info);
    }
    if (event < 4 || event > 6) {
        ImgVect_PlaceElements(list, s.origin[0], s.origin[1], s.origin[2], s.size[0], s.size[1], s.info[0],
                              s.info[1]);
    } else {
        for (POSITION p = list->GetHeadPosition(); p;) {
            CGraphicElem* e = list->GetNext(p);
            // The cast to CImageElem is valid only for this type, so traced curves are passed
            // over.
            if (e->GetType() == 13) {
                CImageElem* pic = static_cast<CImageElem*>(e);
                // Fits a byte: the grid limits the percentage to 0 to 100, which ReadCommon turns
                // into 0 to 255.
                pic->m_Transparency = static_cast<BYTE>(s.opacity);
                pic->m_ScalePercent = s.scale;
            }
        }
    }
    char text[64];
    // Three integers of at most 11 characters each plus 5 fixed ones fit the buffer. The text
    // looks like 800X600 24bpp.
    std::snprintf(text, sizeof text, "%dX%d %dbpp", s.info[0], s.info[1], s.info[2]);
    grid->SetTextValue(s.h.infos, text);
    return 1;
}
