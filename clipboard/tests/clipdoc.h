#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "document/tests/docfixture.h"
#include "platform/clipboard.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv::test {

// An Event as the tests compare it: time, status, data1 and value (a note's
// length). Tuples print readably when a comparison fails.
using Ev4 = std::tuple<int32_t, int, int, int32_t>;

inline Event Make(int32_t time, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0, int32_t value = 0)
{
    Event e;
    e.time = time;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.value = value;
    return e;
}
inline Event Note(int32_t time, int key, int32_t length, int channel = 0)
{
    return Make(time, uint8_t(0x90 | channel), uint8_t(key), 100, length);
}
inline Event Ctrl(int32_t time, int controller, int value, int channel = 0)
{
    return Make(time, uint8_t(0xB0 | channel), uint8_t(controller), uint8_t(value));
}
inline Event Wave(int32_t time, int number)
{
    return Make(time, 0x40, 0, 0, number);
}

// A song document over fakes, with a conductor track and empty tracks up to
// trackCount, at a timebase of its own, and a clipboard in memory.
struct ClipDoc : DocFixture {
    MemoryClipboard clipboard;

    explicit ClipDoc(int32_t timebase = 120, int32_t tracks = 3)
    {
        EXPECT_TRUE(doc->OnNewDocument());
        song().timebase = timebase;
        song().trackCount = tracks;
        messages.Clear();
    }
    Song& song() { return doc->song(); }

    // Replaces the track's Events. Set-up runs in steps of its own, so that
    // the journal holds no open step when the command under test begins.
    void Set(int track, const std::vector<Event>& events)
    {
        UndoStep step(song(), "Set up", true);
        ASSERT_EQ(Reserve(song(), track, int32_t(events.size()) + 1), 0);
        Event* ev = LockNotes(song(), track, false);
        ASSERT_NE(ev, nullptr);
        for (size_t i = 0; i < events.size(); ++i)
            ev[i] = events[i];
        song().tracks[track].eventCount = int32_t(events.size());
        Unlock(song(), track, true);
    }
    // A text event of type 1 at time with its payload in the track's SubHeap.
    Event Text(int track, int32_t time, const std::string& text)
    {
        UndoStep step(song(), "Set up", true);
        const int32_t handle = SubHeapAlloc(song(), track, int32_t(text.size()) + 1);
        std::memcpy(song().tracks[track].heap.Payload(handle), text.c_str(), text.size() + 1);
        return Make(time, 0x20, 1, 0, handle);
    }
    std::vector<Ev4> Events(int track)
    {
        std::vector<Ev4> out;
        const Event* ev = LockNotes(song(), track, false);
        if (!ev)
            return out;
        for (int32_t i = 0; i < song().tracks[track].eventCount; ++i)
            out.emplace_back(ev[i].time, ev[i].status, ev[i].data1, ev[i].value);
        return out;
    }
    std::vector<int32_t> Selected(int track)
    {
        std::vector<int32_t> out;
        const Event* ev = LockNotes(song(), track, false);
        for (int32_t i = 0; ev && i < song().tracks[track].eventCount; ++i)
            if (ev[i].Selected())
                out.push_back(ev[i].time);
        return out;
    }
    void SelectTracks(const std::vector<int>& tracks)
    {
        for (int i = 0; i <= song().trackCount && i < kMaxTracks; ++i)
            song().tracks[i].trackSelected = 0;
        for (int t : tracks)
            song().tracks[t].trackSelected = 1;
    }
    std::vector<uint8_t> Data(const char* mime = kMimeSection)
    {
        std::vector<uint8_t> bytes;
        clipboard.Get(mime, bytes);
        return bytes;
    }
};

// A clipboard that refuses everything put on it, as a window system may.
class RefusingClipboard : public MemoryClipboard {
protected:
    bool DoPut(const ClipboardFormats&) override { return false; }
};

}  // namespace kv::test
