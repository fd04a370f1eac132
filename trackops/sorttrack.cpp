#include "trackops/sorttrack.h"

#include <algorithm>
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
    for (int32_t gap = count / 2; gap > 0; gap /= 2) {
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
