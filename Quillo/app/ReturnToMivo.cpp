/*
 * Exports the current sketch to the exchange folder and closes the frame, either after saving or
 * after dropping the work. Both ways out find the folder from the command-line argument and end by
 * posting WM_CLOSE to the frame. The saving path writes the sketch copy first and the geometry
 * text second, and any failure returns before the close is posted. The text is built from the
 * global sketch, with coordinates divided by 1000 on output.
 */
#include "Quillo/app/ReturnToMivo.h"

#include "Quillo/app/MainFrame.h"
#include "Quillo/app/QuilloApp.h"
#include "Quillo/app/QuilloDoc.h"
#include "Quillo/sketch.h"

#include "base/CFile.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/pathsplit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// "%.18g" with the C decimal point whatever the process locale.
std::string G(double v)
{
    char buffer[64];
    // Eighteen significant digits are one more than a double needs to be read back unchanged; 0.1
    // comes out as 0.100000000000000006.
    std::snprintf(buffer, sizeof buffer, "%.18g", v);
    for (char* p = buffer; *p; ++p)
        if (*p == ',')
            *p = '.';
    return buffer;
}

void Line(std::string& out, const std::string& text)
{
    out += text;
    out += "\r\n";
}

}  // namespace

// Without a sketch the text is empty. Point 0 is the start of a segment or arc but the centre of a
// circle; point 1 is the end, and point 2 the centre of an arc. Entities of other kinds add no
// line.
std::string ExchangeUsiText()
{
    std::string out;
    if (!SK)
        return out;
    for (int i = 0; i < SK->entityCount; ++i) {
        const SketchEntity& e = SK->entities[i];
        if (e.construction)
            continue;
        const hEntity id = e.id;
        double sx, sy, ex, ey, cx, cy;
        char first[64];
        if (e.kind == ENTITY_SEGMENT) {
            SketchGetPoint(PointKey(id, 0), &sx, &sy);
            SketchGetPoint(PointKey(id, 1), &ex, &ey);
            std::snprintf(first, sizeof first, "SEG DEFINITION ID=\"%d\"", static_cast<int>(id));
            Line(out, first);
            Line(out, "SEG XS=" + G(sx / 1000) + " YS=" + G(sy / 1000) + " ZS=" + G(0) + " XE=" + G(ex / 1000) +
                          " YE=" + G(ey / 1000) + " ZE=" + G(0));
        } else if (e.kind == ENTITY_CIRCLE) {
            SketchGetPoint(PointKey(id, 0), &cx, &cy);
            // The radius is the parameter stored under the entity id shifted left by 16 bits. The
            // circle is then written as its centre plus the point at centre x + r.
            const double r = SketchGetParam(id << 16);
            std::snprintf(first, sizeof first, "CIRCLE DEFINITION ID=\"%d\"", static_cast<int>(id));
            Line(out, first);
            Line(out, "<CIRCLE XC=" + G(cx / 1000) + " YC=" + G(cy / 1000) + " ZC=" + G(0) + " XS=" + G((cx + r) / 1000) +
                          " YS=" + G(cy / 1000) + " ZS=" + G(0) + " FILLET=0");
        } else if (e.kind == ENTITY_ARC) {
            SketchGetPoint(PointKey(id, 0), &sx, &sy);
            SketchGetPoint(PointKey(id, 1), &ex, &ey);
            SketchGetPoint(PointKey(id, 2), &cx, &cy);
            const double R = std::hypot(sx - cx, sy - cy);
            const double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
            // The arc runs from start to end with decreasing angle, so its sweep is a0 - a1
            // brought into 0 to 2 pi. Start at 90 and end at 0 degrees give a sweep of 90 and a
            // middle at 45; start at 0 and end at 90 give 270 and a middle at -135.
            double d = a0 - a1;
            while (d < 0)
                d += 2 * kPi;
            while (d >= 2 * kPi)
                d -= 2 * kPi;
            const double m = a0 - d / 2;
            const double mx = cx + R * std::cos(m), my = cy + R * std::sin(m);
            std::snprintf(first, sizeof first, "ARC DEFINITION ID=\"%d\"", static_cast<int>(id));
            Line(out, first);
            Line(out, "ARC XS=" + G(sx / 1000) + " YS=" + G(sy / 1000) + " ZS=" + G(0) + " XM=" + G(mx / 1000) +
                          " YM=" + G(my / 1000) + " ZM=" + G(0) + " XE=" + G(ex / 1000) + " YE=" + G(ey / 1000) +
                          " ZE=" + G(0) + "  FILLET=0");
        }
    }
    return out;
}

bool WriteExchangeUsi(const char* path)
{
    return WriteFileReplacing(path, ExchangeUsiText()) != FALSE;
}

// The later of the two separator kinds wins, so mixed paths work. Without a separator the result
// is empty and the file names become relative to the current directory.
CString ExchangeFolder(const CString& argument)
{
    const int cut = std::max(argument.ReverseFind('/'), argument.ReverseFind('\\'));
    return cut < 0 ? CString() : argument.Left(cut + 1);
}

BOOL SaveAndReturn(CMainFrame* frame)
{
    CQuilloApp* app = QuilloApp();
    CQuilloDoc* doc = frame ? dynamic_cast<CQuilloDoc*>(frame->GetActiveDocument()) : nullptr;
    if (!app || !doc)
        return FALSE;
    const CString folder = ExchangeFolder(app->m_strArgument);
    const CString qilo = folder + "exchange.qilo";
    const CString usi = folder + "exchange.usi";
    // A save that fails was reported by the document; the sketcher stays open with the sketch.
    if (!doc->SaveCopyAs(qilo))
        return FALSE;
    if (!WriteExchangeUsi(usi)) {
        CString text;
        // The literal is split after \xe9 because the c that follows is a hexadecimal digit and
        // would be read as part of the escape.
        text.Format("Impossible d'\xe9" "crire le fichier %s.", usi.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Posted, not sent, so the frame closes only after this function has returned.
    frame->PostMessage(WM_CLOSE);
    return TRUE;
}

void ReturnWithoutSaving(CMainFrame* frame)
{
    CQuilloApp* app = QuilloApp();
    if (!frame || !app)
        return;
    if (!sketchChangedSinceLoad) {
        frame->PostMessage(WM_CLOSE);
        return;
    }
    if (AfxMessageBox("Etes vous sur de vouloir quitter sans sauvegarder ?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Clearing the modified flag keeps the close from asking about saving a second time.
    if (CDocument* doc = frame->GetActiveDocument())
        doc->SetModifiedFlag(FALSE);
    const CString path = ExchangeFolder(app->m_strArgument) + "exchange.qilo";
    ::unlink(path.GetString());
    frame->PostMessage(WM_CLOSE);
}
