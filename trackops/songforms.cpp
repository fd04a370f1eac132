/*
 * Holds the state of the Song Time Base, Fit to Time and WAVE Preparation dialogs. TimebaseForm
 * maps a list entry to the timebase kLowestTimebase + entry × kTimebaseStep and reports only a
 * different choice. FitToTimeForm keeps a millisecond target clamped between half and twice the
 * song's playing time and mirrors it into a NumberField narrowed to 31 bits. WavePrepForm converts
 * the lead in ticks to quarter notes and reports values that differ from its start values.
 * SetSongWaveLead writes the lead and marks the affected tracks changed.
 */
#include "trackops/songforms.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "song/mapbuild.h"
#include "song/song.h"
#include "song/timebase.h"
#include "song/timetext.h"
#include "song/trackstore.h"
#include "trackops/fittotime.h"

namespace kv {

TimebaseForm::TimebaseForm(int32_t current) : m_current(current), m_entry(-1)
{
    // This is the inverse of Chosen's formula. An unplayable timebase keeps the entry at -1.
    if (IsPlayableTimebase(current))
        m_entry = (current - kLowestTimebase) / kTimebaseStep;
}

std::string TimebaseForm::CurrentText() const
{
    return "Current timebase: " + std::to_string(m_current);
}

int TimebaseForm::EntryCount()
{
    return kPlayableTimebaseCount;
}

const char* TimebaseForm::EntryText(int entry)
{
    return entry >= 0 && entry < kPlayableTimebaseCount ? TimebaseTexts()[size_t(entry)] : "";
}

void TimebaseForm::SetEntry(int entry)
{
    m_entry = entry >= 0 && entry < kPlayableTimebaseCount ? entry : -1;
}

int32_t TimebaseForm::Chosen() const
{
    if (m_entry < 0)
        return 0;
    const int32_t timebase = kLowestTimebase + m_entry * kTimebaseStep;
    // If the user picks the timebase already in use, the result is 0, so the caller changes
    // nothing.
    return timebase == m_current ? 0 : timebase;
}

FitToTimeForm::FitToTimeForm(const TimeParams& p, int32_t lengthTicks, uint32_t lengthMs)
    : m_endsAt(FormatTime(p, lengthTicks, true)), m_lengthMs(lengthMs), m_value(lengthMs)
{
    Set(lengthMs);
}

FitToTimeForm::FitToTimeForm(Song& song)
    : FitToTimeForm(TimeParamsOf(song), SongLength(song), SongLengthMs(song))
{
}

std::string FitToTimeForm::LengthText() const
{
    const long m = long(m_lengthMs);
    char buffer[160];
    std::string text = "The song ends at " + m_endsAt + ", and is currently ";
    // For 3725000 ms this gives "1 hours, 2 minutes, and 5.000 seconds long."; under a minute,
    // only the seconds part is written.
    if (m >= 3600000) {
        std::snprintf(buffer, sizeof buffer, "%ld hours, %ld minutes, and ", m / 3600000, m / 60000 % 60);
        text += buffer;
    } else if (m >= 60000) {
        std::snprintf(buffer, sizeof buffer, "%ld minutes, and ", m / 60000);
        text += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%0ld.%03ld seconds long.", m / 1000 % 60, m % 1000);
    return text + buffer;
}

uint32_t FitToTimeForm::Max() const
{
    // Doubling is done in 64 bits and then capped, so a length over 2147483647 ms cannot wrap to a
    // small maximum.
    return uint32_t(std::min<uint64_t>(uint64_t(m_lengthMs) * 2, 0xFFFFFFFFu));
}

void FitToTimeForm::Set(uint64_t ms)
{
    m_value = uint32_t(std::clamp<uint64_t>(ms, Min(), Max()));
    // Values above INT32_MAX show as INT32_MAX in the field, while m_value keeps the full unsigned
    // value.
    auto narrow = [](uint32_t v) { return int32_t(std::min<uint32_t>(v, INT32_MAX)); };
    m_field = NumberField{narrow(m_value), narrow(Min()), narrow(Max())};
}

void FitToTimeForm::Type(std::string_view text)
{
    Set(ParseClockText(text));
}

void FitToTimeForm::Step(int32_t steps)
{
    // The sum is floored at 0 before Set clamps it. A value of 500 stepped by -1 gives -500, then
    // 0, then Min().
    Set(uint64_t(std::max<int64_t>(int64_t(m_value) + int64_t(steps) * kStepMs, 0)));
}

std::string FitToTimeForm::ClockText() const
{
    return FormatClock(m_value);
}

WavePrepForm::WavePrepForm(int32_t waveLead, int32_t timebase, int32_t defaultPrep)
    : m_song{0, 1, 999}, m_default{0, 1, 999}
{
    // The lead in ticks divided by the timebase gives quarters, so 960 / 480 = 2. A non-positive
    // timebase gives 1 instead of a division.
    m_song.Set(timebase > 0 ? waveLead / timebase : 1);
    m_default.Set(defaultPrep);
    // The start values are read after Set, so SongChange and DefaultChange compare against what
    // the fields actually hold.
    m_songStart = m_song.value;
    m_defaultStart = m_default.value;
}

void SetSongWaveLead(Song& song, int32_t quarters)
{
    // The quarters are clamped to 1..999 before being scaled by the timebase.
    song.waveLead = song.timebase * std::clamp(quarters, 1, 999);
    for (int i = 0; i < song.trackCount; ++i) {
        // Track zero is always processed; other tracks only when they carry kContentWave.
        if (i != 0 && !(song.tracks[i].contentFlags & kContentWave))
            continue;
        // Pack writes only built Events: a track still in its stream form
        // is built first, or its stream would keep the old lead.
        if (!LockNotes(song, i, false))
            continue;
        // The lock only forces the track to be built. TrackChanged then marks it for repacking
        // with the new lead.
        Unlock(song, i, false);
        TrackChanged(song, i, false);
    }
    SetModified(song);
}

}  // namespace kv
