#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "score/scorelayout.h"
#include "song/song.h"

namespace kv::test {

// A song with a conductor map and one track (1) whose Events a test writes
// directly: 4/4 and C major unless a test changes the maps.
struct ScoreFixture {
    ScoreFixture()
    {
        song->trackCount = 2;
        song->timeSigMap.entries = {TimeSigEntry{0, 1, 4, 2, 4}};
        song->keySigMap.entries = {KeySigEntry{0, 7, false}};
        Track& t = song->tracks[1];
        t.eventsBuilt = true;
    }

    void Note(int32_t time, int key, int32_t length)
    {
        Event e;
        e.time = time;
        e.status = 0x90;
        e.data1 = uint8_t(key);
        e.data2 = 100;
        e.value = length;
        Add(e);
    }
    // A lyric (text type 5) or a chord name (own subtype 1).
    void Text(int32_t time, const std::string& text, bool chord = false)
    {
        Track& t = song->tracks[1];
        const int32_t h = t.heap.Alloc(int32_t(text.size()) + 1);
        std::memcpy(t.heap.Payload(h), text.c_str(), text.size() + 1);
        Event e;
        e.time = time;
        e.status = chord ? 0x30 : 0x20;
        e.data1 = chord ? 1 : 5;
        e.value = h;
        Add(e);
    }
    void Add(const Event& e)
    {
        Track& t = song->tracks[1];
        t.events.resize(size_t(t.eventCount));
        size_t at = t.events.size();
        while (at > 0 && t.events[at - 1].time > e.time)
            --at;
        t.events.insert(t.events.begin() + long(at), e);
        t.eventCount = int32_t(t.events.size());
        t.capacity = t.eventCount;
    }

    const ScoreLayout& Lay(int32_t first = 0, int32_t measures = 1, int clef = kGrandStaff)
    {
        layout = ScoreLayout();
        layout.SetRange(first, measures);
        layout.SetClefMode(clef);
        layout.Lay(*song, 1, settings, metrics);
        return layout;
    }

    // The symbols as (unit, kind, step, flags), the fields layout decides.
    using Row = std::tuple<int, int, int, int>;
    std::vector<Row> Rows(bool notesOnly = false) const
    {
        std::vector<Row> rows;
        for (const ScoreSymbol& s : layout.Symbols())
            if (!notesOnly || s.IsNote())
                rows.emplace_back(s.unit, s.kind, s.step, s.flags);
        return rows;
    }

    std::unique_ptr<Song> song = std::make_unique<Song>();
    ScoreSettings settings;
    ScoreMetrics metrics = NominalMetrics();
    ScoreLayout layout;
};

}  // namespace kv::test
