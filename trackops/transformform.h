#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "song/timemaps.h"
#include "trackops/formfield.h"
#include "trackops/trackopparams.h"

namespace kv {

// The rules of the "Track Transform" dialog. The two adding fields
// ("&Adding/Subtracting:" and "&finally Add/Subtract:") take their range
// and their text from the choice: plain numbers for velocities, pressures,
// controllers and bends, hundredths shown and typed as "120.50" for tempo,
// lengths in the song's time format for starting time and note length.
class TransformForm {
public:
    static constexpr const char* kTitle = "Track Transform";

    enum AddField { kAdd = 0, kFinalAdd = 1 };

    // p: the song's time conversions as the dialog opens.
    TransformForm(const TrackMenuState& state, const TimeParams& p);

    // "&Transform:" with the eight choices. Choosing another sets both
    // adding fields to 0 within the new choice's range.
    static std::string_view WhatText(int what);
    TransformWhat What() const { return m_what; }
    void SetWhat(TransformWhat what);

    // "&Controller:" with 128 entries "%d: %s", enabled (and labelled) only
    // for "Controller Change".
    static std::string ControllerText(int n);
    int Controller() const { return m_controller; }
    void SetController(int n);
    bool ControllerEnabled() const { return m_what == TransformWhat::kController; }
    std::string_view ControllerLabel() const;

    const NumberField& Add(AddField which) const { return m_add[which]; }
    void SetAdd(AddField which, int64_t value);
    // The field's text, and a typed text read back: false (and the field
    // marked invalid until a good text or value comes) when the text is not
    // the choice's form. A good text out of range lands on the range's end.
    std::string AddText(AddField which) const;
    bool SetAddText(AddField which, std::string_view text);
    // A typed text as the choice reads it, before the range; nullopt when
    // it is not the choice's form.
    std::optional<int64_t> ParseAddText(std::string_view text) const;
    bool AddValid(AddField which) const { return m_addValid[which]; }
    // One press of an arrow: a whole unit (1.00 for tempo) or, fine, the
    // smallest (0.01 for tempo); other choices step by one either way.
    void StepAdd(AddField which, int arrows, bool fine);

    // "&Multiplying by:" -9999..9999 and "&Dividing by:" 1..9999.
    const NumberField& Multiply() const { return m_multiply; }
    void SetMultiply(int64_t v) { m_multiply.Set(v); }
    const NumberField& Divide() const { return m_divide; }
    void SetDivide(int64_t v) { m_divide.Set(v); }
    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    // OK is refused while an adding field holds a text that is no value.
    bool CanAccept() const { return m_addValid[kAdd] && m_addValid[kFinalAdd]; }
    TransformParams Params() const;

private:
    void ApplyRange();

    TimeParams m_time;
    TransformWhat m_what;
    int m_controller;
    NumberField m_add[2];
    bool m_addValid[2] = {true, true};
    NumberField m_multiply;
    NumberField m_divide;
    Region m_region;
};

}  // namespace kv
