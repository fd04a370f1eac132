#include "song/sorttrack.h"

#include <algorithm>
#include <new>
#include <vector>

#include "song/song.h"

namespace kv {
namespace {

bool Sorted(const Event* events, int32_t count)
{
    for (int32_t i = 1; i < count; ++i)
        if (events[i - 1].time > events[i].time)
            return false;
    return true;
}

// The greatest distance j - i of a pair i < j out of order (time i greater
// than time j); count when it is half the count or more. Every pass whose
// gap is wider compares only pairs in order and moves nothing, so it can be
// left out: on a nearly sorted track (after Humanize or Swing) that is all
// but the last few passes. The earliest event greater than event j is the
// first place where the running maximum exceeds it, found by galloping back
// from j and halving.
int32_t WidestInversion(const Event* events, int32_t count)
{
    std::vector<int32_t> runningMax;
    try {
        runningMax.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return count;
    }
    int32_t widest = 0;
    int32_t running = events[0].time;
    runningMax[0] = running;
    for (int32_t j = 1; j < count; ++j) {
        const int32_t t = events[j].time;
        if (runningMax[size_t(j - 1)] > t) {
            // runningMax[hi] > t; at lo and below none is.
            int64_t hi = j - 1;
            int64_t lo = hi - 1;
            for (int64_t step = 1; lo >= 0 && runningMax[size_t(lo)] > t; step *= 2) {
                hi = lo;
                lo = hi - 2 * step;
            }
            lo = std::max<int64_t>(lo, -1);
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                if (runningMax[size_t(mid)] > t)
                    hi = mid;
                else
                    lo = mid;
            }
            widest = std::max(widest, int32_t(j - hi));
            if (widest >= count / 2)
                return count;
        }
        running = std::max(running, t);
        runningMax[size_t(j)] = running;
    }
    return widest;
}

// Stable-sorts each run i, i + gap, i + 2 gap, ... on its own. After an
// interrupted insertion pass every run is a stably sorted prefix followed by
// its untouched rest, which a stable sort finishes to the same order.
void MergeSortRuns(Event* events, int32_t count, int32_t gap)
{
    std::vector<Event> run;
    run.reserve(size_t(count / gap + 1));
    for (int32_t start = 0; start < gap; ++start) {
        run.clear();
        for (int32_t i = start; i < count; i += gap)
            run.push_back(events[i]);
        if (std::is_sorted(run.begin(), run.end(),
                           [](const Event& a, const Event& b) { return a.time < b.time; }))
            continue;
        std::stable_sort(run.begin(), run.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
        int32_t i = start;
        for (const Event& e : run) {
            events[i] = e;
            i += gap;
        }
    }
}

// One gap's insertion pass; false when it gave up after budget moves.
bool InsertionPass(Event* events, int32_t count, int32_t gap, int64_t budget)
{
    int64_t moves = 0;
    for (int32_t i = gap; i < count; ++i) {
        if (events[i - gap].time <= events[i].time)
            continue;
        // Holding the record and shifting the greater ones up is the
        // procedure's chain of swaps, one record written per step.
        const Event held = events[i];
        int32_t j = i - gap;
        do {
            events[j + gap] = events[j];
            j -= gap;
            ++moves;
        } while (j >= 0 && events[j].time > held.time);
        events[j + gap] = held;
        if (moves > budget)
            return false;
    }
    return true;
}

}  // namespace

void SortEventsByTime(Event* events, int32_t count, int32_t insertionBudget)
{
    // A sorted array is left exactly as it is: no comparison ever swaps.
    if (count < 2 || Sorted(events, count))
        return;
    const int64_t budget = int64_t(count) * std::max(insertionBudget, 1);
    const int32_t widest = WidestInversion(events, count);
    for (int32_t gap = count / 2; gap > 0; gap /= 2) {
        if (gap > widest)
            continue;
        if (!InsertionPass(events, count, gap, budget))
            MergeSortRuns(events, count, gap);
    }
}

void SortTrackByTime(Song& song, int track)
{
    Track& t = song.tracks[track];
    if (!t.eventsBuilt)
        return;
    const int32_t count = std::min<int32_t>(t.eventCount, int32_t(t.events.size()));
    SortEventsByTime(t.events.data(), count);
}

}  // namespace kv
