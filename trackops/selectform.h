#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "song/timemaps.h"
#include "trackops/formfield.h"
#include "trackops/selectevents.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// The rules of the "Track Select" dialog, which stays open until "Done":
// "&Event Type:" (thirteen kinds, from "Note Events"), "&Time Range:" from
// the song's From and To, "&Channel Range:" 1..16, and up to three ranges
// labelled, bounded and enabled by the kind (a value range, a second range
// and a length range); "P&ortion of Each Measure:" with a time signature of
// the song (or none) and a From..To within its measure; "&Add to existing
// selections". Apply selects in every track of the set and switches Add on;
// it is enabled only while every range runs upwards.
class SelectForm {
public:
    static constexpr const char* kTitle = "Track Select";

    // The ranges beside the time range, in the order the dialog shows them.
    enum Range { kTime = 0, kChannel = 1, kValue = 2, kSecond = 3, kLength = 4 };
    static constexpr int kRangeCount = 5;
    enum End { kLow = 0, kHigh = 1 };

    SelectForm(Song& song, const TrackSet& set, const TimeParams& p, int patchBase);

    static std::string_view KindText(int entry);
    int KindEntry() const { return m_kindEntry; }
    EventKind Kind() const { return SelectKindAt(m_kindEntry); }
    // Every value range starts again at the kind's whole range.
    void ChooseKind(int entry);

    const NumberField& Field(Range range, End end) const { return m_range[range][end]; }
    void Set(Range range, End end, int64_t v) { m_range[range][end].Set(v); }
    // The range's label for the kind ("" when it has none) and whether it
    // takes input.
    std::string_view Label(Range range) const;
    bool Enabled(Range range) const { return m_range[range][kLow].enabled; }
    // Times in the song's time format, notes by name, the rest as numbers;
    // a text that is no value is not taken (false).
    std::string Text(Range range, End end) const;
    bool SetText(Range range, End end, std::string_view text);
    std::optional<int64_t> ParseText(Range range, std::string_view text) const;
    // One press of an arrow: on a time the part under the caret moves (the
    // caret's new place returned), a note moves by a key or an octave.
    size_t Step(Range range, End end, std::string_view text, size_t caret, int step);

    // "Time Signature:": "<Any Time Signature>" then each distinct "%d/%d"
    // of the song's map; the portion's times are enabled with one chosen
    // and run 0 .. measure length - 1.
    const std::vector<std::string>& SignatureEntries() const { return m_sigTexts; }
    int SignatureEntry() const { return m_sigEntry; }
    void ChooseSignature(int entry);
    const NumberField& Portion(End end) const { return m_portion[end]; }
    void SetPortion(End end, int64_t ticks) { m_portion[end].Set(ticks); }

    bool Add() const { return m_add; }
    void SetAdd(bool on) { m_add = on; }

    bool CanApply() const;
    SelectParams Params() const;
    // Selects in every track of the set (no undo step: nothing but the
    // selection changes) and switches Add on. Returns the set's selected
    // events.
    int64_t Apply();
    // "%ld Selected Events" after an Apply, else empty.
    const std::string& CountText() const { return m_countText; }

private:
    struct Signature {
        uint8_t numerator;
        uint8_t denomPower;
    };
    bool IsNoteRange(Range range) const;
    bool IsTimeRange(Range range) const;

    Song& m_song;
    TrackSet m_set;
    TimeParams m_p;
    int m_patchBase;
    int m_kindEntry = 6;
    NumberField m_range[kRangeCount][2];
    std::vector<Signature> m_sigs;
    std::vector<std::string> m_sigTexts;
    int m_sigEntry = 0;
    NumberField m_portion[2];
    bool m_add = false;
    std::string m_countText;
};

}  // namespace kv
