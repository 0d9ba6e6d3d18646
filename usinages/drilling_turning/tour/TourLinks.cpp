// The tour as a two-level doubly-linked list: nodes in segments of about
// sqrt(n) nodes, each segment with its own reversal bit, and one bit for the
// whole tour; 2-opt flips in O(sqrt(n)).
#include <cstddef>
#include <utility>
#include <vector>

#include "drilling_turning/tour/TourInternal.h"

namespace {

std::vector<TourNode*> g_path;
std::vector<TourSegment*> g_run;

inline bool Forward(const TourSegment* s)
{
    return s->flipped == Tour().flipped;
}

// The raw link that stands for the Next (Prev) neighbour of n.
inline void SetNextLink(TourNode* n, TourNode* v)
{
    if (Forward(n->segment))
        n->next = v;
    else
        n->prev = v;
}

inline void SetPrevLink(TourNode* n, TourNode* v)
{
    if (Forward(n->segment))
        n->prev = v;
    else
        n->next = v;
}

inline TourSegment* SegNext(const TourSegment* s)
{
    return Tour().flipped ? s->prev : s->next;
}

inline TourSegment* SegPrev(const TourSegment* s)
{
    return Tour().flipped ? s->next : s->prev;
}

inline TourNode* NextFirst(const TourSegment* s)
{
    return Forward(s) ? s->first : s->last;
}

inline TourNode* NextLast(const TourSegment* s)
{
    return Forward(s) ? s->last : s->first;
}

// Place of n in its segment in the Next direction, from 0.
inline TourCost Offset(const TourNode* n)
{
    const TourSegment* s = n->segment;
    return Forward(s) ? n->seq - s->first->seq : s->last->seq - n->seq;
}

inline int SegRank(const TourSegment* s)
{
    return Tour().flipped ? static_cast<int>(Tour().segments.size()) - s->seq : s->seq - 1;
}

// Turns the global bit to 0 without changing the tour.
void NormaliseDirection()
{
    TourState& st = Tour();
    if (!st.flipped)
        return;
    const int count = static_cast<int>(st.segments.size());
    for (TourSegment& s : st.segments) {
        std::swap(s.prev, s.next);
        s.flipped ^= 1;
        s.seq = count + 1 - s.seq;
    }
    st.flipped = 0;
}

// Moves the nodes of s from its Next-first up to x (moveLeft) into the segment
// before it, or from y up to its Next-last into the segment after it; x, y
// adjacent in s with y = Next(x).
void SplitSide(TourSegment* s, TourNode* x, TourNode* y, bool moveLeft)
{
    TourSegment* t = moveLeft ? SegPrev(s) : SegNext(s);
    if (Forward(t) != Forward(s) && t->size == 1) {
        TourNode* only = t->first;
        std::swap(only->prev, only->next);
        t->flipped ^= 1;
    }
    const bool sameDir = Forward(t) == Forward(s);
    if (moveLeft) {
        const int count = static_cast<int>(Offset(x)) + 1;
        TourNode* v = NextFirst(s);
        for (int i = 0; i < count; ++i) {
            TourNode* following = Tour_Next(v);
            if (!sameDir)
                std::swap(v->prev, v->next);
            if (Forward(t)) {
                v->seq = t->last->seq + 1;
                t->last = v;
            } else {
                v->seq = t->first->seq - 1;
                t->first = v;
            }
            v->segment = t;
            ++t->size;
            v = following;
        }
        s->size -= count;
        if (Forward(s))
            s->first = y;
        else
            s->last = y;
    } else {
        const int count = s->size - static_cast<int>(Offset(y));
        TourNode* v = NextLast(s);
        for (int i = 0; i < count; ++i) {
            TourNode* preceding = Tour_Prev(v);
            if (!sameDir)
                std::swap(v->prev, v->next);
            if (Forward(t)) {
                v->seq = t->first->seq - 1;
                t->first = v;
            } else {
                v->seq = t->last->seq + 1;
                t->last = v;
            }
            v->segment = t;
            ++t->size;
            v = preceding;
        }
        s->size -= count;
        if (Forward(s))
            s->last = x;
        else
            s->first = x;
    }
}

// Reverses the path x..y (Next order) that lies inside one segment.
void ReverseInSegment(TourNode* x, TourNode* y)
{
    TourSegment* s = x->segment;
    TourNode* p = Tour_Prev(x);
    TourNode* q = Tour_Next(y);
    std::vector<TourNode*>& path = g_path;
    path.clear();
    for (TourNode* v = x;; v = Tour_Next(v)) {
        path.push_back(v);
        if (v == y)
            break;
    }
    const bool wasFirstX = Forward(s) ? s->first == x : s->last == x;
    const bool wasLastY = Forward(s) ? s->last == y : s->first == y;
    const std::size_t m = path.size();
    for (std::size_t i = 0; i < m / 2; ++i)
        std::swap(path[i]->seq, path[m - 1 - i]->seq);
    for (TourNode* v : path)
        std::swap(v->prev, v->next);
    SetNextLink(x, q);
    SetPrevLink(y, p);
    SetNextLink(p, y);
    SetPrevLink(q, x);
    if (Forward(s)) {
        if (wasFirstX)
            s->first = y;
        if (wasLastY)
            s->last = x;
    } else {
        if (wasFirstX)
            s->last = y;
        if (wasLastY)
            s->first = x;
    }
}

// Reverses the run of whole segments from s1 to sk (Next order); the global
// bit is 0.
void ReverseSegments(TourSegment* s1, TourSegment* sk)
{
    TourNode* x = NextFirst(s1);
    TourNode* y = NextLast(sk);
    TourNode* p = Tour_Prev(x);
    TourNode* q = Tour_Next(y);
    TourSegment* sp = s1->prev;
    TourSegment* sq = sk->next;
    std::vector<TourSegment*>& run = g_run;
    run.clear();
    for (TourSegment* s = s1;; s = s->next) {
        run.push_back(s);
        if (s == sk)
            break;
    }
    const std::size_t k = run.size();
    for (std::size_t i = 0; i < k / 2; ++i)
        std::swap(run[i]->seq, run[k - 1 - i]->seq);
    for (TourSegment* s : run) {
        std::swap(s->prev, s->next);
        s->flipped ^= 1;
    }
    sp->next = sk;
    sk->prev = sp;
    s1->next = sq;
    sq->prev = s1;
    SetNextLink(p, y);
    SetPrevLink(y, p);
    SetNextLink(x, q);
    SetPrevLink(q, x);
}

// Splits between u and v = Next(u) when they share a segment; the side that
// moves is the smaller one unless moving it would join the nodes across the
// boundary (keepBefore | keepAfter) that the flip needs.
void SplitBoundary(TourNode* u, TourNode* v, TourNode* keepBefore, TourNode* keepAfter)
{
    TourSegment* s = u->segment;
    if (v->segment != s)
        return;
    const int left = static_cast<int>(Offset(u)) + 1;
    bool moveLeft = 2 * left < s->size;
    // Moving the left side joins it with the segment before s: wrong when
    // that boundary is keepBefore|keepAfter; likewise on the right.
    const bool leftBad = NextFirst(s) == keepAfter && keepBefore && Tour_Prev(keepAfter) == keepBefore;
    const bool rightBad = NextLast(s) == keepBefore && keepAfter && Tour_Next(keepBefore) == keepAfter;
    if (moveLeft && leftBad)
        moveLeft = false;
    else if (!moveLeft && rightBad)
        moveLeft = true;
    SplitSide(s, u, v, moveLeft);
}

// c -> b and e -> a are tour edges (b = Next(c), a = Next(e)): replaces them
// by (c, e) and (b, a).
void FlipOriented(TourNode* a, TourNode* b, TourNode* c, TourNode* e)
{
    TourState& st = Tour();
    const int threshold = (3 * st.segment_length) / 4;
    const bool in1 = b->segment == e->segment && Offset(b) <= Offset(e);
    const bool in2 = a->segment == c->segment && Offset(a) <= Offset(c);
    const TourCost len1 = in1 ? Offset(e) - Offset(b) + 1 : 0;
    const TourCost len2 = in2 ? Offset(c) - Offset(a) + 1 : 0;
    if (in1 && len1 <= threshold && (!in2 || len1 <= len2)) {
        ReverseInSegment(b, e);
        return;
    }
    if (in2 && len2 <= threshold) {
        ReverseInSegment(a, c);
        return;
    }
    SplitBoundary(c, b, e, a);
    SplitBoundary(e, a, c, b);
    const int count = static_cast<int>(st.segments.size());
    const int k1 = ((SegRank(e->segment) - SegRank(b->segment)) % count + count) % count + 1;
    NormaliseDirection();
    if (2 * k1 <= count)
        ReverseSegments(b->segment, e->segment);
    else
        ReverseSegments(a->segment, c->segment);
}

}  // namespace

TourNode* Tour_Next(const TourNode* n)
{
    return Tour_Next_Fast(n);
}

TourNode* Tour_Prev(const TourNode* n)
{
    return Tour_Prev_Fast(n);
}

std::int64_t Tour_Position_Period()
{
    const TourState& st = Tour();
    return static_cast<std::int64_t>(st.segments.size()) * (st.node_count + 1);
}

std::int64_t Tour_Position(const TourNode* n)
{
    return Tour_Position_Fast(n);
}

void Tour_Build_Segments()
{
    TourState& st = Tour();
    const int count = static_cast<int>(st.segments.size());
    for (int i = 0; i < count; ++i) {
        TourSegment& s = st.segments[i];
        s.flipped = 0;
        s.first = s.last = nullptr;
        s.size = 0;
        s.seq = i + 1;
        s.next = &st.segments[(i + 1) % count];
        s.prev = &st.segments[(i + count - 1) % count];
    }
    st.flipped = 0;
    int current = 0;
    TourCost seq = 0;
    TourNode* t = st.start_node;
    do {
        TourSegment* s = &st.segments[current];
        t->seq = ++seq;
        t->segment = s;
        if (!s->first)
            s->first = t;
        s->last = t;
        if (++s->size == st.segment_length && current + 1 < count)
            ++current;
    } while ((t = t->next) != st.start_node);
}

bool Tour_Is_Between(const TourNode* a, const TourNode* b, const TourNode* c)
{
    if (b == c || a == c)
        return true;
    if (a == b)
        return false;
    const TourSegment* pa = a->segment;
    const TourSegment* pb = b->segment;
    const TourSegment* pc = c->segment;
    if (!pa) {
        // Plain ring: walk it.
        for (const TourNode* v = a->next; v != c; v = v->next)
            if (v == b)
                return true;
        return false;
    }
    auto s = [](const TourNode* n) { return Forward(n->segment) ? n->seq : -n->seq; };
    if (pa == pb) {
        if (pa == pc) {
            const TourCost A = s(a), B = s(b), C = s(c);
            return B >= A ? (B < C || C < A) : (B < C && C < A);
        }
        return s(a) < s(b);
    }
    if (pb == pc)
        return s(b) < s(c);
    if (pa == pc)
        return s(c) < s(a);
    int A = pa->seq, B = pb->seq, C = pc->seq;
    if (Tour().flipped) {
        A = -A;
        B = -B;
        C = -C;
    }
    return B >= A ? (B < C || C < A) : (B < C && C < A);
}

void Tour_Split_Segment(TourNode* x, TourNode* y)
{
    if (x->segment != y->segment)
        return;
    if (Tour_Next(x) != y)
        std::swap(x, y);
    if (Tour_Next(x) != y)
        return;
    TourSegment* s = x->segment;
    SplitSide(s, x, y, 2 * (static_cast<int>(Offset(x)) + 1) < s->size);
}

void Tour_Reverse_Path(TourNode* a, TourNode* b, TourNode* c)
{
    TourState& st = Tour();
    if (!Tour_Is_Tour_Neighbour(b, c) || a == b || a == c || Tour_Is_Tour_Neighbour(a, b))
        return;
    bool toggled = false;
    if (Tour_Next(c) != b) {
        st.flipped ^= 1;
        toggled = true;
    }
    TourNode* e = Tour_Prev(a);
    FlipOriented(a, b, c, e);
    if (toggled)
        st.flipped ^= 1;
    if (st.swap_count < static_cast<int>(st.swap_stack.size()))
        st.swap_stack[st.swap_count++] = TourSwap{c, b, a, e};
    const std::vector<std::uint32_t>& h = st.hash_numbers;
    st.tour_hash ^= (h[b->id] * h[c->id]) ^ (h[a->id] * h[e->id]) ^ (h[a->id] * h[b->id])
                    ^ (h[c->id] * h[e->id]);
}

void Tour_Mark_Excluded(TourNode* a, TourNode* b)
{
    if (Tour_Is_Tour_Neighbour(a, b))
        return;
    if (b == a->old_prev)
        a->old_prev_excluded = 1;
    else if (b == a->old_next)
        a->old_next_excluded = 1;
    if (a == b->old_prev)
        b->old_prev_excluded = 1;
    else if (a == b->old_next)
        b->old_next_excluded = 1;
}
