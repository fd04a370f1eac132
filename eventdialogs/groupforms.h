#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "song/timemaps.h"
#include "trackops/formfield.h"

namespace kv {

struct Song;

// A time field of the event dialogs: 0..2147483647, shown and typed in the
// song's time format; a blank text is no time and leaves it.
struct TimeField {
    NumberField value;
    std::string Text(const TimeParams& p) const;
    bool SetText(const TimeParams& p, std::string_view text);
};

// "Event Slide": "&Slide Events Starting at:" and "Slide to &New Time:",
// both starting at the event's time.
class EventSlideForm {
public:
    static constexpr const char* kTitle = "Event Slide";
    EventSlideForm(const TimeParams& p, int32_t time);
    TimeField start, to;
    const TimeParams& Params() const { return m_params; }

private:
    TimeParams m_params;
};

// "Event Arpeggio": "&Time between notes:" in ticks with the note values of
// "or:", and "&Reorder notes to be:".
enum class ArpeggioOrder { kAscending = 0, kDescending = 1, kCurrent = 2 };
class ArpeggioForm {
public:
    static constexpr const char* kTitle = "Event Arpeggio";
    ArpeggioForm(int32_t timebase, int32_t spacing, ArpeggioOrder order);
    NumberField spacing;
    ArpeggioOrder order;
    // The note value entry of the spacing (0 whole .. 6 sixty-fourth), -1
    // for none; choosing one sets the spacing.
    int NoteValue() const { return NoteValueEntry(m_timebase, spacing.value); }
    void SetNoteValue(int entry) { spacing.Set(NoteValueTicks(m_timebase, entry)); }
    static const char* NoteValueName(int entry);

private:
    int32_t m_timebase;
};

// "Edit Group" on the selected events.
class EditGroupForm {
public:
    static constexpr const char* kTitle = "Edit Group";
    // firstTime: the first selected event's time; channel: the channel all
    // tracks of the set share (0..15), -1 when they do not.
    EditGroupForm(const TimeParams& p, int32_t timebase, int32_t firstTime, int channel);
    TimeField start;
    int32_t firstTime;
    // 1..16, or 0 for blank (no change).
    NumberField channel;
    NumberField transpose, velocityAdd, velocityPercent, lengthAdd, lengthPercent;
    const TimeParams& Params() const { return m_params; }

private:
    TimeParams m_params;
};

// The event windows' "Paste": "&Start Time:" (from From) and "Use Track's
// &Channel".
class PasteForm {
public:
    static constexpr const char* kTitle = "Paste";
    PasteForm(const TimeParams& p, int32_t from);
    TimeField start;
    bool useTrackChannel = false;
    const TimeParams& Params() const { return m_params; }

private:
    TimeParams m_params;
};

}  // namespace kv
