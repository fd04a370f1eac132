#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "trackops/formfield.h"
#include "trackops/trackopparams.h"

namespace kv {

// The rules of the "Track Filter Channel" dialog: "&Delete all events on
// channel:" 1..16 from 1, "&Through to channel:" 1..16 from 16, "&Region:"
// from the last region. OK is enabled only while the second is not below
// the first.
class FilterChannelForm {
public:
    static constexpr const char* kTitle = "Track Filter Channel";
    enum Which { kFrom = 0, kTo = 1 };

    explicit FilterChannelForm(const TrackMenuState& state);

    const NumberField& Channel(Which which) const { return m_channel[which]; }
    void SetChannel(Which which, int64_t v) { m_channel[which].Set(v); }
    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    bool CanAccept() const { return m_channel[kTo].value >= m_channel[kFrom].value; }
    // Channels 0..15.
    FilterChannelParams Params() const { return {m_channel[kFrom].value - 1, m_channel[kTo].value - 1}; }

private:
    NumberField m_channel[2];
    Region m_region;
};

// The rules of the "Track Filter Events" dialog: under "Select the types of
// events to be deleted:" a check box per kind, all off, in the dialog's
// order; the key field beside "&Key Pressure" and the controller field
// beside "&Controller Change" (0..127) enabled only with their box and
// blank at first; blank means any.
class FilterEventsForm {
public:
    static constexpr const char* kTitle = "Track Filter Events";

    explicit FilterEventsForm(const TrackMenuState& state);

    // The boxes in the dialog's order, with their labels and kinds.
    static constexpr int kBoxCount = kFilterKindCount;
    static std::string_view BoxText(int box);
    static FilterKind BoxKind(int box);

    bool Checked(FilterKind kind) const { return m_params.Has(kind); }
    void SetChecked(FilterKind kind, bool on);

    // The key (Key Pressure) and the controller (Controller Change) fields.
    enum Which { kKey = 0, kController = 1 };
    const NumberField& Number(Which which) const { return m_number[which]; }
    bool Blank(Which which) const { return m_blank[which]; }
    void SetNumber(Which which, int64_t v);
    void SetBlank(Which which);
    // "" while blank; a blank text makes the field blank again; other text
    // must be a number (false when it is not, and the field stays).
    std::string NumberText(Which which) const;
    bool SetNumberText(Which which, std::string_view text);

    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    FilterEventsParams Params() const;

private:
    FilterEventsParams m_params;
    NumberField m_number[2];
    bool m_blank[2] = {true, true};
    Region m_region;
};

}  // namespace kv
