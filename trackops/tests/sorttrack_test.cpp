#include "song/sorttrack.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "trackops/nextrandom.h"

namespace kv {
namespace {

// The procedure as the design states it, swap by swap.
void LiteralShellSort(std::vector<Event>& v)
{
    const int n = int(v.size());
    for (int g = n / 2; g > 0; g /= 2)
        for (int i = g; i < n; ++i)
            for (int j = i - g; j >= 0 && v[size_t(j)].time > v[size_t(j + g)].time; j -= g)
                std::swap(v[size_t(j)], v[size_t(j + g)]);
}

// Times from a few values, so that many events share a time, each event
// told apart by its value.
std::vector<Event> Shuffled(int n, int distinctTimes, unsigned seed)
{
    std::mt19937 rnd(seed);
    std::vector<Event> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[size_t(i)].time = int32_t(rnd() % unsigned(distinctTimes));
        v[size_t(i)].value = i;
    }
    return v;
}

// Nearly sorted: sorted times, then some moved a little, as Humanize and
// Swing leave a track.
std::vector<Event> NearlySorted(int n, unsigned seed)
{
    std::mt19937 rnd(seed);
    std::vector<Event> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[size_t(i)].time = (i / 3) * 10 + ((rnd() % 5 == 0) ? int32_t(rnd() % 41) - 20 : 0);
        v[size_t(i)].time = std::max(v[size_t(i)].time, 0);
        v[size_t(i)].value = i;
    }
    return v;
}

// Playback sends the events of one tick in stored order, so the order the
// sort leaves among equal times is part of the song: every way through the
// sort (insertion, or the merge of a pass that gave up) leaves the
// procedure's order exactly.
TEST(SortTrackByTime, LeavesExactlyTheShellSortOrderAtEqualTimes)
{
    const struct {
        const char* name;
        std::vector<Event> events;
    } cases[] = {
        {"empty", {}},
        {"one", Shuffled(1, 3, 1)},
        {"two reversed", {Event{5, 0, 0, 0, 0, 1}, Event{2, 0, 0, 0, 0, 2}}},
        {"odd count, many ties", Shuffled(37, 4, 2)},
        {"shuffled, few times", Shuffled(5000, 7, 3)},
        {"shuffled, many times", Shuffled(5001, 1000, 4)},
        {"nearly sorted", NearlySorted(4000, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Event> expected = c.events;
        LiteralShellSort(expected);
        for (int32_t budget : {1, 8, 1 << 20}) {
            SCOPED_TRACE(budget);
            std::vector<Event> got = c.events;
            SortEventsByTime(got.data(), int32_t(got.size()), budget);
            EXPECT_EQ(got, expected);
        }
    }
}

// The procedure is not stable: this is the order a caller must expect. Of
// the two events at time 0 the later one (12) comes first, because the gap 2
// pass carries it past the other.
TEST(SortTrackByTime, IsNotStable)
{
    std::vector<Event> v = {Event{1, 0, 0, 0, 0, 10}, Event{0, 0, 0, 0, 0, 11}, Event{0, 0, 0, 0, 0, 12},
                            Event{1, 0, 0, 0, 0, 13}};
    SortEventsByTime(v.data(), 4);
    std::vector<int32_t> order;
    for (const Event& e : v)
        order.push_back(e.value);
    // Gap 2: runs (10, 12) and (11, 13): 12 goes before 10. Gap 1 finds
    // 12 11 10 13 (times 0 0 1 1) in order.
    EXPECT_EQ(order, (std::vector<int32_t>{12, 11, 10, 13}));
}

}  // namespace
}  // namespace kv
