// Swept sections: the lists of an item whose section profile is carried along its geometry,
// the tool-centre section profiles of the strategies, and the frame at a fraction of a profile.
#include <cmath>
#include <utility>

#include "contours/AxisOffset.h"
#include "contours/Profile.h"
#include "contours/SectionQueries.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "milling/OffsetTrim.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"

namespace {

// The frame that carries the section's plane (X across, Y up) onto a point of the geometry
// whose direction along the geometry is `along`.
CMatrix44 SectionFrame(const CVector& along, const CVector& at)
{
    CMatrix44 f;
    CMatrix44::SetFromAxes(along, CVector(0, 0, 1), f);
    f.Invert();
    // The translation has to follow the inversion; added earlier, it would be inverted with the
    // axes and the section would miss its point.
    f.AddTranslation(at.x, at.y, at.z);
    return f;
}

// A duplicate of g moved sideways by d and by dz along Z.
CGeometrie* SideCopy(CGeometrie& g, double d, double dz)
{
    // The caller owns the copy. Null means the element could not be duplicated, and callers then
    // add nothing.
    CGeometrie* copy = g.Duplicate();
    if (!copy)
        return nullptr;
    copy->Offset(d, 0);
    copy->Translate(0, 0, dz);
    return copy;
}

// Duplicates of the section's elements placed by the frame, appended to the walls.
void PlaceSection(CGrElemTree& section, const CMatrix44& frame, CGrElemTree* walls)
{
    // The section itself is left in place; only its duplicates are transformed, and the walls list
    // takes them over.
    for (POSITION pos = section.GetHeadPosition(); pos;) {
        CGeometrie* s = dynamic_cast<CGeometrie*>(section.GetNext(pos));
        if (!s)
            continue;
        CGeometrie* copy = s->Duplicate();
        if (!copy)
            continue;
        copy->Transform(frame);
        walls->AddTail(copy);
    }
}

} // namespace

// Rebuilds the machined lists from the geometry and the section. Each geometry element puts a copy
// of the whole section at its start, then a shifted copy of itself for every section point: the
// first goes to one contour, the last to the other, those between to the walls. Four elements with
// a two-element section give 4 x (2 + 1) = 12 wall elements, plus 2 for the end section if the
// geometry is open. Returns false, with the lists untouched, when the section is absent or empty.
bool COneUsinage::BuildSweep(double, double, double)
{
    if (!sweptSection)
        return false;
    bool closed = false;
    if (geometry && !geometry->IsEmpty()) {
        CGeometrie* first = dynamic_cast<CGeometrie*>(geometry->GetHead());
        CGeometrie* last = dynamic_cast<CGeometrie*>(geometry->GetTail());
        // Closed means that the last end meets the first start within GEOM_TOL in XY; Z is not
        // compared.
        closed = first && last && Elem_StartPoint(*first).DistXY(Elem_EndPoint(*last)) <= GEOM_TOL;
    }
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    if (sweptSection->IsEmpty())
        return false;
    if (geometry) {
        // The geometry is laid flat at the reference Z first, because the copies below are lowered
        // or raised from it.
        for (POSITION pos = geometry->GetHeadPosition(); pos;)
            if (CGeometrie* g = dynamic_cast<CGeometrie*>(geometry->GetNext(pos)))
                g->SetZ(Z);
        geometry->ReindexAll();
    }

    // New machined lists; the second contour becomes the machined second contour.
    if (machinedGeometry && machinedGeometry != geometry && machinedGeometry != secondContour
        && machinedGeometry != machinedSecondContour) {
        DeleteElems(machinedGeometry);
        delete machinedGeometry;
    }
    machinedGeometry = new CGrElemTree;
    DeleteElems(secondContour);
    DeleteElems(machinedSecondContour);
    DeleteElems(walls);
    // A shared list can't serve both as the new list and as the one deleted below, so a new one is
    // made. Afterwards secondContour and machinedSecondContour are the same list, and the next
    // build comes through here again.
    if (!machinedSecondContour || machinedSecondContour == secondContour) {
        machinedSecondContour = new CGrElemTree;
    }
    if (secondContour != machinedSecondContour) {
        delete secondContour;
        secondContour = machinedSecondContour;
    }
    if (!walls)
        walls = new CGrElemTree;

    // startList takes the copies at the section's first point, endList those at its last point.
    CGrElemTree* startList = machinedGeometry;
    CGrElemTree* endList = machinedSecondContour;
    CGeometrie* firstS = dynamic_cast<CGeometrie*>(sweptSection->GetHead());
    CGeometrie* lastS = dynamic_cast<CGeometrie*>(sweptSection->GetTail());
    double depth = D;
    if (firstS && lastS) {
        const CVector S = Elem_StartPoint(*firstS), E = Elem_EndPoint(*lastS);
        depth = -E.y;
        if (S.y > depth) {
            std::swap(startList, endList);
            depth = -S.y;
        }
    }

    CGeometrie* lastG = nullptr;
    if (geometry)
        for (POSITION pos = geometry->GetHeadPosition(); pos;) {
            CGeometrie* g = dynamic_cast<CGeometrie*>(geometry->GetNext(pos));
            if (!g)
                continue;
            lastG = g;
            const CVector along = Elem_StartDirection(*g) * -1.0;
            const CMatrix44 frame = SectionFrame(along, Elem_StartPoint(*g));
            bool firstSection = true;
            for (POSITION sp = sweptSection->GetHeadPosition(); sp;) {
                CGeometrie* s = dynamic_cast<CGeometrie*>(sweptSection->GetNext(sp));
                if (!s)
                    continue;
                // Resets the section's own element, not just the copy, so that the duplicate made
                // next starts from reset attributes.
                s->GetAttributes().Reset();
                if (CGeometrie* placed = s->Duplicate()) {
                    placed->Transform(frame);
                    walls->AddTail(placed);
                }
                // A flag is used rather than the list position, because entries that aren't
                // geometry are skipped and may come first.
                if (firstSection) {
                    const CVector ss = Elem_StartPoint(*s);
                    // Section X becomes a sideways offset with its sign turned, section Y a
                    // height: a point at (5, -10) offsets the element by -5 and lowers it by 10.
                    if (CGeometrie* c = SideCopy(*g, -ss.x, ss.y))
                        startList->AddTail(c);
                    firstSection = false;
                }
                const CVector se = Elem_EndPoint(*s);
                if (CGeometrie* c = SideCopy(*g, -se.x, se.y))
                    (sp ? walls : endList)->AddTail(c);
            }
        }
    // A closed geometry already has the section placed at its first start, where the last element
    // ends; an open one still needs it at its far end.
    if (!closed && lastG)
        PlaceSection(*sweptSection, SectionFrame(Elem_EndDirection(*lastG), Elem_EndPoint(*lastG)), walls);
    // A, X, Y and Z go back as fetched; only the depth is replaced, by the one taken from the
    // section.
    SetReferences(A, X, Y, Z, depth);
    // The lists it was drawn from have been replaced, so the old display list must not be kept.
    DeleteGlList();
    return true;
}

void COneUsinage::DeleteProfiles()
{
    if (!sectionProfiles)
        return;
    for (POSITION pos = sectionProfiles->GetHeadPosition(); pos;)
        delete sectionProfiles->GetNext(pos);
    sectionProfiles->RemoveAll();
    delete sectionProfiles;
    sectionProfiles = nullptr;
    // currentSection points into the list just deleted and doesn't own its profile, so it is
    // cleared with it.
    currentSection = nullptr;
}

// Makes a work profile, offsets it into sectionProfiles, then lengthens or shortens the first
// result, which becomes currentSection. Mode 1 without a swept section returns with no list at
// all, and an offset that yields nothing leaves an empty list and a null currentSection; users of
// the sections must allow for both.
void COneUsinage::BuildSections(signed char side, int mode, CDefUsi* definition, double c, double d, double e)
{
    // A list left over from an earlier build goes first.
    DeleteProfiles();
    sectionIndex = 0;
    sectionParam = 0.0;
    if (!sweptSection && mode == 1)
        return;
    sectionProfiles = new CProfileList;

    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    CProfile work;
    if (!sweptSection) {
        // Without a swept section the profile is a straight wall drawn upwards: a D of 10 gives a
        // segment from (0, -10) to (0, 0).
        work.AddTail(new CSegment_type(CVector(0, -D, 0), CVector(0, 0, 0)));
        work.CheckOpen();
    } else {
        work.SetClonesAsArcs(*sweptSection, false);
    }
    // The reversal comes before the offsets, so they work on the reversed direction.
    if (side == -1)
        work.Reverse();
    CMatrix44 lift;
    // In the section's plane height runs along Y, which is why the reference Z is passed as a Y
    // translation.
    lift.SetTranslation(0, Z, 0);
    work.Transform(lift);
    // Applies only when d falls short of half of c, and shifts by what is lacking: c = 10 and d =
    // 3 shift by 2.
    if (mode == 0 && d + GEOM_TOL < c / 2.0)
        Profile_Axis_Offset(work, true, 0, 0, c / 2.0 - d);
    const double sign = -1.0;
    Chain_Offset_Uniform(*sectionProfiles, work.IsOpen(), d * sign, 7.283185307179586, work);
    work.DeleteAll();

    if (!sectionProfiles->IsEmpty()) {
        currentSection = sectionProfiles->GetHead();
        CCycles_fraisage* milling = nullptr;
        // static_cast checks nothing at run time; the dialog id is what proves that the cycle is a
        // milling one.
        if (definition && definition->cycle && definition->cycle->GetDialogId() == CCyclesUsi::IDD_MILLING)
            milling = static_cast<CCycles_fraisage*>(definition->cycle);
        const bool byLevels = milling && milling->prof_pass_type == 3;
        if ((d > 0.0 && byLevels) || mode != 0 || e > GEOM_TOL) {
            const double L = mode == 0 ? e : d + 1.0;
            CVector a, b;
            Chain_End_Points(*currentSection, &a, nullptr, &b, nullptr);
            const CVector da = Chain_End_Direction(*currentSection, 0, 0);
            const CVector db = Chain_End_Direction(*currentSection, 1, 0);
            // The new head segment runs from the outer point towards a and the tail one away from
            // b, so the chain keeps a single running direction. In mode 1 with d = 3 each is 4
            // long.
            currentSection->AddHead(new CSegment_type(a + da * L, a));
            currentSection->AddTail(new CSegment_type(b, b + db * L));
            currentSection->ResetLength();
        } else if (e < -GEOM_TOL) {
            const double L = currentSection->GetLength();
            // With a length of 20 and e = -5 the ratio is 0.75. It is measured after the reversal
            // below, so the split falls 15 from the original end, that is 5 from the original
            // start. The clamp covers an e longer than the profile.
            double ratio = L > 0.0 ? (L + e) / L : 0.0;
            ratio = std::fmin(1.0, std::fmax(0.0, ratio));
            currentSection->Reverse();
            currentSection->ResetLength();
            // A split this close to either end would leave a sliver, so it is skipped; the profile
            // stays reversed all the same.
            if (ratio > 0.0005 && ratio < 0.9995) {
                CVector at;
                POSITION pos = nullptr;
                if (Chain_Point_At_Ratio(&at, &pos, *currentSection, ratio))
                    currentSection->SplitAtPoint(at, nullptr);
                currentSection->ResetLength();
            }
        }
    }
    sectionIndex = 0;
    sectionParam = 0.0;
}

void COneUsinage::Profile_Frame_At_Ratio(CProfileList* list, CProfile* profile, CMatrix44* out, double t,
                                         double depth)
{
    if (!profile || !out)
        return;
    CVector q(0, 0, 0);
    POSITION pos = nullptr;
    Chain_Point_At_Ratio(&q, &pos, *profile, t);
    // Default direction along X, kept when no element is found at the ratio.
    CVector tangent(1, 0, 0);
    if (pos)
        if (CGeometrie* g = dynamic_cast<CGeometrie*>(profile->GetAt(pos)))
            g->GetTangentAt(&q, &tangent);
    CMatrix44::SetFromAxes(tangent, CVector(0, 0, 1), *out);
    out->Invert();
    // The profile lies in XY, so the depth alone gives the Z of the frame, below zero for a
    // positive depth.
    out->AddTranslation(q.x, q.y, -depth);
    if (list) {
        // The copy comes from currentSection, not from the profile passed in, and is left empty
        // when there is none. The list receives the new profile, which this method never frees.
        CProfile* copy = new CProfile;
        if (currentSection)
            copy->CopyFrom(*currentSection);
        list->AddTail(copy);
    }
}
