#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "song/timemaps.h"

namespace kv {

// One number field of a Track-menu dialog, as its spin field holds it: a
// value kept within its range, and whether the field is enabled. The Qt
// skins show these and hand typed values back through the forms' setters.
struct NumberField {
    int32_t value = 0;
    int32_t min = 0;
    int32_t max = 0;
    bool enabled = true;

    // Values outside the range cannot be entered: they land on its end.
    void Set(int64_t v);
    // A new range; the value is kept within it.
    void SetRange(int32_t lo, int32_t hi);
};

// The note values of Quantize's "&Quantize to:" and Swing's "&Based on:"
// combo boxes: entry k (0 whole .. 6 sixty-fourth) stands for
// (4 x timebase) >> k ticks, and a ticks field selects the entry of its
// value, or none.
inline constexpr int kNoteValueCount = 7;
int32_t NoteValueTicks(int32_t timebase, int entry);
// The entry whose ticks equal ticks; -1 when none does.
int NoteValueEntry(int32_t timebase, int32_t ticks);

// Tempo in hundredths of beats per minute as the Transform dialog's adding
// fields show it: "%s%ld.%02ld" of sign, whole and hundredths ("-1.50").
std::string FormatTempoText(int32_t hundredths);
// A typed tempo: an optional minus, digits, then optionally a point and
// digits that count as a whole number of hundredths, so "1.5" is 1.05 and
// "2.50" 2.50; blanks around it. Anything else (an empty text, "-", "1.")
// is no tempo. Huge numbers saturate rather than wrap; the field's range
// then holds them.
std::optional<int64_t> ParseTempoText(std::string_view text);

// A length in ticks as the length fields show it: beats:ticks in the song's
// time format (FormatTime without measures), "-" first when negative.
std::string FormatLengthText(const TimeParams& p, int32_t ticks);
// A typed length: an optional minus, then "/n" (4 x timebase / n ticks, 0
// for n 0, as times read it), or m beats, or m beats and t ticks as "m:t",
// a beat being that of the time signature used last; blanks around it.
// Anything else ("", "-", "/-3", "4:", "1.2") is no length. Huge numbers
// saturate rather than wrap.
std::optional<int64_t> ParseLengthText(const TimeParams& p, std::string_view text);

// A time field of a dialog: a tick from 0 to the end of measure 9999 (a
// field of the song's time format cannot show later times), shown and typed
// in the song's time format. A song's open To lands on the last tick.
void OpenTimeField(const TimeParams& p, NumberField& f, int64_t start);
std::string TimeFieldText(const TimeParams& p, const NumberField& f);
// A blank text is no time: false, and the time stays.
bool ReadTimeField(const TimeParams& p, NumberField& f, std::string_view text);
// One press of an arrow on the text: the part under the caret moves;
// returns where the caret goes.
size_t StepTimeFieldAt(const TimeParams& p, NumberField& f, std::string_view text, size_t caret,
                       int32_t step);

// The last tick a time field takes: the end of measure 9999, or the last
// tick when that lies beyond.
int32_t LastFieldTick(const TimeParams& p);

// A note field's text and a typed one (a note name or a key number, as
// ParseNote reads them); nullopt when it is no note.
std::string NoteText(const TimeParams& p, int32_t key);
std::optional<int64_t> ParseNoteText(const TimeParams& p, std::string_view text);

}  // namespace kv
