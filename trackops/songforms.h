#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "song/timemaps.h"
#include "trackops/formfield.h"

namespace kv {

struct Song;

// The rules of the Song menu's "Song Time Base", "Song Fit to Time" and
// "WAVE Preparation" dialogs without a window.

class TimebaseForm {
public:
    static constexpr const char* kTitle = "Song Time Base";

    explicit TimebaseForm(int32_t current);

    // "Current timebase: %d".
    std::string CurrentText() const;
    // The list: the playable timebases "48" .. "960".
    static int EntryCount();
    static const char* EntryText(int entry);
    // The chosen entry: at first the current timebase, or none (-1) when the
    // current timebase is not playable.
    int Entry() const { return m_entry; }
    void SetEntry(int entry);
    // What OK changes the song to: 0 when nothing is chosen or the choice is
    // the current timebase.
    int32_t Chosen() const;

private:
    int32_t m_current;
    int m_entry;
};

class FitToTimeForm {
public:
    static constexpr const char* kTitle = "Song Fit to Time";
    // One press of a spin arrow.
    static constexpr uint32_t kStepMs = 1000;

    // The song's length in ticks and its playing time in milliseconds.
    FitToTimeForm(const TimeParams& p, int32_t lengthTicks, uint32_t lengthMs);
    // As the song is now.
    explicit FitToTimeForm(Song& song);

    // "The song ends at 5.1:000, and is currently 2 minutes, and 0.000
    // seconds long."
    std::string LengthText() const;

    // The clock field: from half the playing time to twice it.
    uint32_t Value() const { return m_value; }
    uint32_t Min() const { return m_lengthMs / 2; }
    uint32_t Max() const;
    bool Accepts(uint32_t ms) const { return ms >= Min() && ms <= Max(); }
    // A value outside the range lands on its end.
    void Set(uint64_t ms);
    // Typed text as ParseClockText reads it, then kept within the range.
    void Type(std::string_view text);
    void Step(int32_t steps);
    // "%ld:%02ld:%02ld.%03ld".
    std::string ClockText() const;
    // What OK fits the song to: 0 when the value is the song's own.
    uint32_t Target() const { return m_value == m_lengthMs ? 0 : m_value; }
    // The field as a spin field shows it (milliseconds, within 31 bits: a
    // song of more than 24 days is no song).
    const NumberField& Field() const { return m_field; }

private:
    std::string m_endsAt;
    uint32_t m_lengthMs;
    uint32_t m_value;
    NumberField m_field;
};

class WavePrepForm {
public:
    static constexpr const char* kTitle = "WAVE Preparation";
    static constexpr const char* kText =
        "WAVE Preparation is the time (in quarter notes) required to prepare a WAVE event before it plays.";

    // The song's lead in ticks at its timebase, and the "WAVEPrep" setting.
    WavePrepForm(int32_t waveLead, int32_t timebase, int32_t defaultPrep);

    // "Prep time for this &Song:" and "&Default Prep Time:", 1..999 quarter
    // notes each.
    const NumberField& SongPrep() const { return m_song; }
    void SetSongPrep(int64_t quarters) { m_song.Set(quarters); }
    const NumberField& DefaultPrep() const { return m_default; }
    void SetDefaultPrep(int64_t quarters) { m_default.Set(quarters); }

    // On OK: the song's new lead in quarter notes, 0 when unchanged; the new
    // "WAVEPrep", 0 when unchanged.
    int32_t SongChange() const { return m_song.value == m_songStart ? 0 : m_song.value; }
    int32_t DefaultChange() const { return m_default.value == m_defaultStart ? 0 : m_default.value; }

private:
    NumberField m_song;
    NumberField m_default;
    int32_t m_songStart;
    int32_t m_defaultStart;
};

// The song's wave lead becomes quarters x timebase, and track zero and every
// track holding wave events are marked changed so their streams are packed
// with it. The song is marked modified (there is no undo step): a lead the
// user set must not be lost at exit without the question.
void SetSongWaveLead(Song& song, int32_t quarters);

}  // namespace kv
