#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/timemaps.h"
#include "trackops/formfield.h"
#include "trackops/mergetracks.h"
#include "trackops/trackopparams.h"

namespace kv {

struct Song;

// The rules of the "Track Split" dialog: the four modes as radio buttons
// and the "&At Note:" key 0..127 (a note name or number), enabled with its
// mode; both as last confirmed.
class SplitForm {
public:
    static constexpr const char* kTitle = "Track Split";
    static constexpr int kModeCount = 4;

    SplitForm(const TrackMenuState& state, const TimeParams& p);

    static std::string_view ModeText(int mode);
    SplitMode Mode() const { return m_mode; }
    void SetMode(SplitMode mode);
    const NumberField& Key() const { return m_key; }
    void SetKey(int64_t key) { m_key.Set(key); }
    std::string KeyText() const { return NoteText(m_p, m_key.value); }
    bool SetKeyText(std::string_view text);

    SplitParams Params() const { return {m_mode, m_key.value}; }

private:
    TimeParams m_p;
    SplitMode m_mode;
    NumberField m_key;
};

// The rules of the "Track Merge" dialog: "&Merge Tracks:" lists every track
// as "%2d: %s" with the song's selected tracks chosen; "&Into Track:" the
// same entries and "%2d: <New Track>" for the next-track row (below 256),
// the current track chosen; "&Delete Source Tracks" off.
class MergeForm {
public:
    static constexpr const char* kTitle = "Track Merge";

    explicit MergeForm(const Song& song);

    const std::vector<std::string>& TrackEntries() const { return m_tracks; }
    const std::vector<std::string>& IntoEntries() const { return m_into; }
    bool Chosen(int track) const;
    void SetChosen(int track, bool on);
    int Into() const { return m_intoTrack; }
    void SetInto(int entry);
    bool DeleteSources() const { return m_delete; }
    void SetDeleteSources(bool on) { m_delete = on; }

    MergeParams Params() const;

private:
    std::vector<std::string> m_tracks;
    std::vector<std::string> m_into;
    std::vector<bool> m_chosen;
    int m_intoTrack = 0;
    bool m_delete = false;
};

// The rules of the "Track Replicate" dialog: "&From:" and "&To:" from the
// song's From and To, "&Starting Time:" from To + 1 (To when To is the
// last time a field takes), "# of &Copies:" 1..99 from 1. OK is accepted
// only when To is not below From.
class ReplicateForm {
public:
    static constexpr const char* kTitle = "Track Replicate";
    enum Which { kFrom = 0, kTo = 1, kStart = 2 };

    ReplicateForm(const Song& song, const TimeParams& p);

    const NumberField& Time(Which which) const { return m_time[which]; }
    void SetTime(Which which, int64_t tick) { m_time[which].Set(tick); }
    std::string TimeText(Which which) const { return TimeFieldText(m_p, m_time[which]); }
    bool SetTimeText(Which which, std::string_view text) { return ReadTimeField(m_p, m_time[which], text); }
    size_t StepTime(Which which, std::string_view text, size_t caret, int step)
    {
        return StepTimeFieldAt(m_p, m_time[which], text, caret, step);
    }
    const NumberField& Copies() const { return m_copies; }
    void SetCopies(int64_t n) { m_copies.Set(n); }

    bool CanAccept() const { return m_time[kTo].value >= m_time[kFrom].value; }

private:
    TimeParams m_p;
    NumberField m_time[3];
    NumberField m_copies;
};

// The rules of the "Track Clear Section" dialog: "&From:" and "&To:" from
// the song's From and To; OK enabled and accepted only while From < To.
class ClearSectionForm {
public:
    static constexpr const char* kTitle = "Track Clear Section";
    enum Which { kFrom = 0, kTo = 1 };

    ClearSectionForm(const Song& song, const TimeParams& p);

    const NumberField& Time(Which which) const { return m_time[which]; }
    void SetTime(Which which, int64_t tick) { m_time[which].Set(tick); }
    std::string TimeText(Which which) const { return TimeFieldText(m_p, m_time[which]); }
    bool SetTimeText(Which which, std::string_view text) { return ReadTimeField(m_p, m_time[which], text); }
    size_t StepTime(Which which, std::string_view text, size_t caret, int step)
    {
        return StepTimeFieldAt(m_p, m_time[which], text, caret, step);
    }

    bool CanAccept() const { return m_time[kFrom].value < m_time[kTo].value; }

private:
    TimeParams m_p;
    NumberField m_time[2];
};

}  // namespace kv
