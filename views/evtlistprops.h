#pragma once

#include <array>
#include <cstdint>

namespace kv {

class SettingsStore;

// Colour slots of the event list: 0..15 the event kinds by high nibble,
// then the selected events and the playing event. Colours are
// red + 256 x green + 65536 x blue.
inline constexpr int kEvtSlotSelected = 16;
inline constexpr int kEvtSlotPlaying = 17;
inline constexpr int kEvtColorSlots = 18;

// The slot names of the Color page in slot order; slots 6 to 8 have none
// and are not listed.
const char* EvtSlotName(int slot);
// The 16 colours the Color page's buttons offer, in button order.
const std::array<uint32_t, 16>& EvtPalette();

inline constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

// The event list's properties, one set for every event list of the run,
// kept under "Event List".
struct EvtListProperties {
    bool elapsed = true;
    bool smpte = false;
    bool color = true;
    std::array<uint32_t, kEvtColorSlots> fg{};
    std::array<uint32_t, kEvtColorSlots> bg{};

    EvtListProperties();
    bool operator==(const EvtListProperties&) const = default;

    // The stored values over the defaults, only when "Elapsed" is stored:
    // without it nothing was ever saved and the defaults stay. A colour
    // block of another length than 72 bytes is passed over.
    void Read(const SettingsStore& store, const char* app);
    void Write(SettingsStore& store, const char* app) const;
};

// The properties every event list of the run shares.
EvtListProperties& SharedEvtListProperties();

// How a row is coloured: a slot of the properties, or the desktop's own
// colours.
enum class RowColors { kSlot, kHighlight, kWindow };
struct RowColoring {
    RowColors source = RowColors::kWindow;
    int slot = 0;
};
// The playing row, then a selected event, then the kind's slot; without
// colours the highlight for the playing and the selected and the window's
// colours for the rest.
RowColoring ColoringOf(int kindSlot, bool selected, bool playing, bool colorOn);

}  // namespace kv
