#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "song/timemaps.h"
#include "trackops/formfield.h"
#include "trackops/trackopparams.h"

namespace kv {

struct Song;

// The rules of the "Track Controller Fill" dialog: under "Fill With:" the
// "&Fill Event:" kind (the remembered one; Song Tempo on track 0, and never
// Song Tempo on another track), "&Channel:" 1..16 from the track's channel
// (disabled for Note Velocity and Song Tempo), the number field ("&Key #:"
// from 60, "C&ontroller #:" from 7, disabled for the other kinds),
// "&Starting Time:" and "&Ending Time:" from the song's From and To, each
// with a "Value:" in the kind's range (starting at its lowest and highest),
// and "Maximum &Number of Events To Insert:" 2..999 or blank for no limit.
// OK is accepted only when the starting time is below the ending time.
class FillForm {
public:
    static constexpr const char* kTitle = "Track Controller Fill";
    enum Which { kStart = 0, kEnd = 1 };

    FillForm(const TrackMenuState& state, const Song& song, const TimeParams& p, int track);

    static std::string_view KindText(int kind);
    FillKind Kind() const { return m_kind; }
    // The number field starts again when its meaning changes; the values
    // are kept within the new kind's range.
    void SetKind(FillKind kind);

    const NumberField& Channel() const { return m_channel; }
    void SetChannel(int64_t v) { m_channel.Set(v); }
    const NumberField& Number() const { return m_number; }
    void SetNumber(int64_t v) { m_number.Set(v); }
    std::string_view NumberLabel() const;

    const NumberField& Time(Which which) const { return m_time[which]; }
    void SetTime(Which which, int64_t tick) { m_time[which].Set(tick); }
    std::string TimeText(Which which) const { return TimeFieldText(m_p, m_time[which]); }
    bool SetTimeText(Which which, std::string_view text) { return ReadTimeField(m_p, m_time[which], text); }
    size_t StepTime(Which which, std::string_view text, size_t caret, int step)
    {
        return StepTimeFieldAt(m_p, m_time[which], text, caret, step);
    }
    const NumberField& Value(Which which) const { return m_value[which]; }
    void SetValue(Which which, int64_t v) { m_value[which].Set(v); }

    const NumberField& Maximum() const { return m_max; }
    bool MaximumBlank() const { return m_maxBlank; }
    void SetMaximum(int64_t v);
    void SetMaximumBlank() { m_maxBlank = true; }
    std::string MaximumText() const;
    // A blank text is no limit; other text must be a number.
    bool SetMaximumText(std::string_view text);

    bool CanAccept() const { return m_time[kStart].value < m_time[kEnd].value; }
    FillParams Params() const;

private:
    TimeParams m_p;
    FillKind m_kind = FillKind::kController;
    NumberField m_channel;
    NumberField m_number;
    // What the number field stands for now: 0 none, 1 key, 2 controller.
    int m_numberKind = -1;
    NumberField m_time[2];
    NumberField m_value[2];
    NumberField m_max;
    bool m_maxBlank = true;
};

// The rules of the "Track Controller Thin" dialog: under "Event to Thin:"
// the "&Event:" kind, "&Channel:" 1..16, the number field ("C&ontroller
// #:" or "&Key #:", 0..127, enabled for those two kinds), "# per
// &Quarter Note:" 1..timebase, and "&Region:"; all but the region as
// last confirmed.
class ThinForm {
public:
    static constexpr const char* kTitle = "Track Controller Thin";

    ThinForm(const TrackMenuState& state, int32_t timebase);

    static std::string_view KindText(int kind);
    ThinKind Kind() const { return m_kind; }
    void SetKind(ThinKind kind);
    const NumberField& Channel() const { return m_channel; }
    void SetChannel(int64_t v) { m_channel.Set(v); }
    const NumberField& Number() const { return m_number; }
    void SetNumber(int64_t v) { m_number.Set(v); }
    std::string_view NumberLabel() const;
    const NumberField& PerQuarter() const { return m_perQuarter; }
    void SetPerQuarter(int64_t v) { m_perQuarter.Set(v); }
    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    ThinParams Params() const;

private:
    ThinKind m_kind;
    NumberField m_channel;
    NumberField m_number;
    NumberField m_perQuarter;
    Region m_region;
};

}  // namespace kv
