// Crossings of an element with a chain (Chain_Intersect_Elem, XY form) at the scale of the
// tolerance, judged by the long-double reference of geometry/tests/ContactReference.h:
// chains of arcs of radius 2e-4 to 5e-2, segments shorter than the tolerance and ordinary
// pieces, turning at every angle, near the origin and far from it, crossed by a segment or an
// arc through one of their points at any angle, along a tangent, or through a vertex.
// - Collecting every point on both (flags 35, as the level contours ask): each point lies
//   within the tolerance of the element and of the chain element whose position comes with
//   it, and every place where they meet has a point there or along the stretch where both
//   stay within the tolerance of each other (or within twice the tolerance of a point kept
//   for a neighbour: hits that close are one).
// - The first hit on both (flags 3): found where they meet, and on both.
// MIVO_GEOM_CASES sets the cases (an eighth of it, default 1250), MIVO_GEOM_SEED the first
// seed; MIVO_GEOM_VERBOSE describes the elements of a failing case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "ChainTestUtil.h"
#include "contours/ChainContain.h"
#include "geometry/VectorList.h"
#include "geometry/tests/ContactCases.h"

namespace chain_intersect_contacts {

using namespace property_cases;
using namespace contact_cases;

// A chain of n pieces, each starting where the last one ends: segments (a tenth to five
// tenths shorter than the tolerance) and arcs (mostly small), leaving at a tangent or at a
// corner of any angle.
std::vector<Elem> RandomChain(Rng& r, const CVector& at, int n)
{
    std::vector<Elem> chain;
    CVector p = at;
    double heading = r.U(0, 2 * kPi);
    for (int i = 0; i < n; ++i) {
        if (r.I(3) == 0)
            heading += r.U(-kPi, kPi) * 0.9;  // a corner
        const CVector u(std::cos(heading), std::sin(heading), 0.0);
        Elem e;
        if (r.I(2)) {
            const CVector q = p + u * SegmentLength(r);
            e = MakeSegment(p, q);
            p = q;
        } else {
            const double R = ArcRadius(r), side = r.Sign();
            const CVector c = p + CVector(-u.y, u.x, 0.0) * (side * R);
            const double sweep = side * r.U(0.1, 1.9 * kPi);
            MakeArcFrom(p, c, sweep, &e);
            p = Elem_EndPoint(*e.g);
            heading += sweep;
        }
        chain.push_back(std::move(e));
    }
    return chain;
}

struct Tally {
    long cases = 0, contacts = 0, offElement = 0, missed = 0, wrongFirst = 0, shown = 0;
    long failures() const { return offElement + missed + wrongFirst; }
};

struct ChainContacts : ChainTest {};

TEST_F(ChainContacts, ElementAgainstChainsOfTinyPieces)
{
    Tally tally;
    const uint64_t first = FirstSeed() + 4131;
    const long cases = std::max(1L, Cases() / 8);
    const LD slack = 1.01L * kTol;
    for (long k = 0; k < cases; ++k) {
        Rng r(first + k);
        std::vector<Elem> chain = RandomChain(r, Place(r), 2 + r.I(6));
        // The element through a point of one piece (or of its end: a vertex).
        Elem e;
        if (!SecondElem(r, chain[static_cast<size_t>(r.I(static_cast<int>(chain.size())))].ref, &e))
            continue;
        CGraphicElemList list;
        for (Elem& c : chain)
            list.AddTail(c.g.get());
        ++tally.cases;
        // The reference contacts, piece by piece.
        struct Want {
            contact_reference::Contact c;
            size_t piece;
            bool eSampled;
        };
        std::vector<Want> wants;
        for (size_t i = 0; i < chain.size(); ++i) {
            if (Overlap(e.ref, chain[i].ref))
                continue;
            const bool eShort = e.ref.Length() <= chain[i].ref.Length();
            const Piece& sampled = eShort ? e.ref : chain[i].ref;
            const Piece& other = eShort ? chain[i].ref : e.ref;
            for (const auto& c : contact_reference::Contacts(sampled, other, 1e-9L))
                wants.push_back({c, i, eShort});
        }
        tally.contacts += static_cast<long>(wants.size());
        std::ostringstream why;
        why.precision(17);
        bool bad = false;

        // Every point, on both.
        CVectorList points;
        CPositionList positions;
        Chain_Intersect_Elem(CHAIN_HIT_ALL | CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM, *e.g, &list, &points,
                             &positions);
        std::vector<CVector> got;
        std::vector<size_t> at;
        for (POSITION p = points.GetHeadPosition(), q = positions.GetHeadPosition(); p;) {
            got.push_back(*points.GetNext(p));
            size_t index = chain.size();
            if (q) {
                const POSITION hit = *positions.GetNext(q);
                CGraphicElem* g = list.GetAt(hit);
                for (size_t i = 0; i < chain.size(); ++i)
                    if (chain[i].g.get() == g)
                        index = i;
            }
            at.push_back(index);
        }
        for (size_t j = 0; j < got.size(); ++j) {
            const LD de = e.ref.DistTo(L(got[j]));
            const LD dc = at[j] < chain.size() ? chain[at[j]].ref.DistTo(L(got[j])) : 1e300L;
            if (!(de < slack && dc < slack)) {
                ++tally.offElement;
                bad = true;
                why << " point (" << got[j].x << ", " << got[j].y << ") " << static_cast<double>(de) << " from the element, "
                    << static_cast<double>(dc) << " from chain piece " << at[j];
            }
        }
        for (const Want& w : wants) {
            const Piece& piece = chain[w.piece].ref;
            const Piece& sampled = w.eSampled ? e.ref : piece;
            const Piece& other = w.eSampled ? piece : e.ref;
            LD lo, hi;
            contact_reference::StretchWithin(sampled, other, w.c.t, kTol, &lo, &hi);
            // A point on the element and the piece along the stretch, or one within twice the
            // tolerance on the element and some piece: hits that close are one, and a chain of
            // them (across a piece shorter than the tolerance) keeps the first.
            bool seen = false;
            for (const CVector& q : got) {
                if (!(e.ref.DistTo(L(q)) < slack))
                    continue;
                bool onChain = false;
                for (const Elem& c : chain)
                    onChain = onChain || c.ref.DistTo(L(q)) < slack;
                if (onChain && contact_reference::Dist(L(q), w.c.at) < 2 * kTol) {
                    seen = true;
                    break;
                }
                if (!(piece.DistTo(L(q)) < slack))
                    continue;
                const LD u = contact_reference::NearestParam(sampled, L(q));
                if (u >= lo && u <= hi) {
                    seen = true;
                    break;
                }
            }
            if (!seen) {
                if (++tally.missed, bad)
                    continue;
                bad = true;
                why << (w.c.crossing ? " crossing" : " touch") << " with piece " << w.piece << " at ("
                    << static_cast<double>(w.c.at.x) << ", " << static_cast<double>(w.c.at.y) << ") missed";
            }
        }
        DeletePtrList(points);
        DeletePtrList(positions);

        // The first hit on both: there exactly when the element meets the chain.
        CVectorList one;
        CPositionList onePos;
        const bool found = Chain_Intersect_Elem(CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM, *e.g, &list, &one, &onePos);
        if (!wants.empty() && !found) {
            ++tally.wrongFirst;
            bad = true;
            why << " the first hit is not found";
        } else if (found && (one.GetCount() != 1 || onePos.GetCount() != 1)) {
            ++tally.wrongFirst;
            bad = true;
            why << " the first hit gives " << one.GetCount() << " points";
        } else if (found) {
            const CVector q = *one.GetHead();
            const CGraphicElem* g = list.GetAt(*onePos.GetHead());
            for (size_t i = 0; i < chain.size(); ++i)
                if (chain[i].g.get() == g && !(e.ref.DistTo(L(q)) < slack && chain[i].ref.DistTo(L(q)) < slack)) {
                    ++tally.wrongFirst;
                    bad = true;
                    why << " the first hit (" << q.x << ", " << q.y << ") is off the element or piece " << i;
                }
        }
        DeletePtrList(one);
        DeletePtrList(onePos);
        list.RemoveAll();

        if (bad && ++tally.shown <= 8) {
            why << "; reported";
            for (size_t j = 0; j < got.size(); ++j)
                why << " (" << got[j].x << ", " << got[j].y << ") on " << at[j];
            if (std::getenv("MIVO_GEOM_VERBOSE")) {
                why << "\n  element " << e.note;
                for (size_t i = 0; i < chain.size(); ++i)
                    why << "\n  piece " << i << " " << chain[i].note;
            }
            ADD_FAILURE() << Where(first + k) << ":" << why.str();
        }
    }
    std::printf("%ld cases, %ld contacts; %ld points off the elements, %ld contacts missed, %ld wrong first hits\n",
                tally.cases, tally.contacts, tally.offElement, tally.missed, tally.wrongFirst);
    EXPECT_EQ(tally.failures(), 0);
}

}  // namespace chain_intersect_contacts
