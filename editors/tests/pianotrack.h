#pragma once

#include <vector>

#include "editors/tests/pianosong.h"
#include "song/eventops.h"
#include "song/selection.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "windows/tests/windowfixture.h"

namespace kv::test {

// A new document (timebase 120, 4/4, C major) whose track 1 holds events,
// in the order given for equal times.
struct PianoDoc : WindowDocFixture {
    explicit PianoDoc(const std::vector<Event>& events)
    {
        Song& s = song();
        {
            UndoStep step(s, "fixture");
            LockNotes(s, 1, false);
            Reserve(s, 1, int32_t(events.size()) + 1);
            for (const Event& e : events)
                InsertEvent(s, 1, e, -1, false);
            RecountSelection(s, 1);
        }
        // The test's gestures start with nothing to undo.
        DiscardUndo(s);
    }
    Song& song() { return doc->song(); }
    std::vector<Event> Events()
    {
        const Track& t = song().tracks[1];
        return std::vector<Event>(t.events.begin(), t.events.begin() + t.eventCount);
    }
};

}  // namespace kv::test
