// Helpers shared by the optimiser's source files.
#pragma once

#include "drilling_turning/tour/Tour.h"

#include <vector>

// Moves b to just after a in the ring (a != b).
inline void Tour_Ring_Follow(TourNode* b, TourNode* a)
{
    if (a->next == b)
        return;
    b->prev->next = b->next;
    b->next->prev = b->prev;
    b->prev = a;
    b->next = a->next;
    a->next->prev = b;
    a->next = b;
}

// Moves a to just before b in the ring (a != b).
inline void Tour_Ring_Precede(TourNode* a, TourNode* b)
{
    if (b->prev == a)
        return;
    a->prev->next = a->next;
    a->next->prev = a->prev;
    a->next = b;
    a->prev = b->prev;
    b->prev->next = a;
    b->prev = a;
}

// Sets the current stage for the time of a scope.
class TourStageScope {
public:
    explicit TourStageScope(TourStage stage) : m_saved(Tour().stage) { Tour().stage = stage; }
    ~TourStageScope() { Tour().stage = m_saved; }
    TourStageScope(const TourStageScope&) = delete;
    TourStageScope& operator=(const TourStageScope&) = delete;

private:
    TourStage m_saved;
};

// A time check in the inner loops of the spanning trees and the 1-tree: the
// clock is read at every 64th such check only (a clock read costs about as
// much as a hundred distances).
inline bool Tour_Time_Passed_Often()
{
    TourState& s = Tour();
    if (s.time_passed)
        return true;
    if ((++s.check_calls & 63u) != 0)
        return false;
    return Tour_Time_Passed();
}

inline bool Tour_Is_Tour_Neighbour(const TourNode* a, const TourNode* b)
{
    return a->prev == b || a->next == b;
}

// Next and Prev in the current tour direction (Tour_Next, Tour_Prev), and
// Tour_Position, for the inner loops.
inline TourNode* Tour_Next_Fast(const TourNode* n)
{
    if (!n->segment)
        return n->next;
    return n->segment->flipped == Tour().flipped ? n->next : n->prev;
}

inline TourNode* Tour_Prev_Fast(const TourNode* n)
{
    if (!n->segment)
        return n->prev;
    return n->segment->flipped == Tour().flipped ? n->prev : n->next;
}

inline std::int64_t Tour_Position_Fast(const TourNode* n)
{
    const TourState& st = Tour();
    const TourSegment* s = n->segment;
    const bool forward = s->flipped == st.flipped;
    const int rank = st.flipped ? static_cast<int>(st.segments.size()) - s->seq : s->seq - 1;
    const TourCost offset = forward ? n->seq - s->first->seq : s->last->seq - n->seq;
    return static_cast<std::int64_t>(rank) * (st.node_count + 1) + offset;
}

// Puts entry into list, kept ordered by falling nearness, then falling cost, with at most
// maxCount entries (a full list takes it only in place of its last).
inline void Tour_Insert_Candidate(std::vector<TourCandidate>& list, const TourCandidate& entry, size_t maxCount)
{
    auto before = [&](const TourCandidate& c) {
        return c.nearness > entry.nearness || (c.nearness == entry.nearness && c.cost > entry.cost);
    };
    if (list.size() >= maxCount) {
        if (list.empty() || !before(list.back()))
            return;
        list.pop_back();
    }
    list.push_back(entry);
    size_t i = list.size() - 1;
    while (i > 0 && before(list[i - 1])) {
        list[i] = list[i - 1];
        --i;
    }
    list[i] = entry;
}

// Activates a node (appends it to the queue of active nodes unless it is in).
void Tour_Activate(TourNode* n);
