/*
 * Holds the event list's display properties (the elapsed, SMPTE and colour switches, and a
 * foreground and background colour for each of the 18 slots) and moves them to and from a settings
 * store under one section. The constructor sets the defaults, and Read overlays stored values only
 * when an earlier Write left the "Elapsed" key. Colour arrays travel as binary blocks of four
 * bytes per slot. SharedEvtListProperties hands out one instance for the whole run. ColoringOf
 * decides, for each row, whether a property slot or a desktop colour is used.
 */
#include "views/evtlistprops.h"

#include <vector>

#include "platform/settingsstore.h"

namespace kv {
namespace {

constexpr const char* kSection = "Event List";

// Indexed by slot number and returned by EvtSlotName; slots 6 to 8 hold nullptr, so callers must
// handle a null name.
constexpr const char* kSlotNames[kEvtColorSlots] = {
    "Tempo",
    "Time Signature",
    "Text",
    "MCI/Chord",
    "Wave",
    "Key Signature",
    nullptr,
    nullptr,
    nullptr,
    "Note",
    "Key Pressure",
    "Controller Change",
    "Program Change",
    "Channel Pressure",
    "Pitch Bend",
    "System Exclusive",
    "Selected Events",
    "Playing Event",
};

// Packs each colour low byte first, four bytes per slot, giving 18 x 4 = 72 bytes. For example,
// Rgb(0, 127, 0) = 0x007F00 is written as 00 7F 00 00.
std::vector<uint8_t> Block(const std::array<uint32_t, kEvtColorSlots>& colors)
{
    std::vector<uint8_t> bytes;
    for (uint32_t c : colors)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(c >> (8 * i)));
    return bytes;
}

void ReadBlock(const SettingsStore& store, const char* app, const char* key,
               std::array<uint32_t, kEvtColorSlots>& colors)
{
    std::vector<uint8_t> bytes;
    // A missing value or a block of any other length leaves every colour of the array as it was;
    // no partial block is read.
    if (!store.GetBinary(app, kSection, key, bytes) || bytes.size() != 4 * kEvtColorSlots)
        return;
    for (size_t s = 0; s < kEvtColorSlots; ++s)
        colors[s] = (bytes[4 * s] | bytes[4 * s + 1] << 8 | bytes[4 * s + 2] << 16) & 0xFFFFFFu;
}

}  // namespace

const char* EvtSlotName(int slot)
{
    // Out-of-range slots give nullptr, just as the unnamed slots 6 to 8 do.
    return slot >= 0 && slot < kEvtColorSlots ? kSlotNames[slot] : nullptr;
}

const std::array<uint32_t, 16>& EvtPalette()
{
    static const std::array<uint32_t, 16> palette = {
        Rgb(0, 0, 0),       Rgb(255, 255, 255), Rgb(255, 0, 0),   Rgb(0, 255, 0),
        Rgb(0, 0, 255),     Rgb(255, 255, 0),   Rgb(255, 0, 255), Rgb(0, 255, 255),
        Rgb(127, 127, 127), Rgb(191, 191, 191), Rgb(127, 0, 0),   Rgb(0, 127, 0),
        Rgb(0, 0, 127),     Rgb(127, 127, 0),   Rgb(127, 0, 127), Rgb(0, 127, 127),
    };
    return palette;
}

EvtListProperties::EvtListProperties()
{
    const uint32_t red = Rgb(255, 0, 0), text = Rgb(0, 127, 0), own = Rgb(127, 127, 0);
    const uint32_t pressure = Rgb(255, 0, 255), control = Rgb(0, 0, 255);
    // One entry per slot in slot order. Slots 6 to 9 and the selected slot (16) get 0, which is
    // black. The playing slot (17) gets white, drawn over the blue background set below.
    fg = {red,      red,
          text,     own,
          own,      red,
          0,        0,
          0,        0,
          pressure, control,
          control,  pressure,
          pressure, Rgb(0, 127, 127),
          0,        Rgb(255, 255, 255)};
    // Every background starts white; only the selected and playing slots differ.
    bg.fill(Rgb(255, 255, 255));
    bg[kEvtSlotSelected] = Rgb(191, 191, 191);
    bg[kEvtSlotPlaying] = Rgb(0, 0, 255);
}

void EvtListProperties::Read(const SettingsStore& store, const char* app)
{
    // Without "Elapsed" nothing is read, so the constructor's defaults stay. The fallbacks passed
    // to GetInt apply only to the keys after it.
    if (!store.Has(app, kSection, "Elapsed"))
        return;
    elapsed = store.GetInt(app, kSection, "Elapsed", 1) != 0;
    smpte = store.GetInt(app, kSection, "SMPTE", 0) != 0;
    color = store.GetInt(app, kSection, "Color", 1) != 0;
    ReadBlock(store, app, "FgColor", fg);
    ReadBlock(store, app, "BkColor", bg);
}

void EvtListProperties::Write(SettingsStore& store, const char* app) const
{
    store.WriteInt(app, kSection, "Elapsed", elapsed ? 1 : 0);
    store.WriteInt(app, kSection, "SMPTE", smpte ? 1 : 0);
    store.WriteInt(app, kSection, "Color", color ? 1 : 0);
    store.WriteBinary(app, kSection, "FgColor", Block(fg));
    store.WriteBinary(app, kSection, "BkColor", Block(bg));
}

EvtListProperties& SharedEvtListProperties()
{
    static EvtListProperties properties;
    return properties;
}

// Playing is checked before selected, so a row that is both gets the playing colours. With colours
// off, both cases use the desktop highlight.
RowColoring ColoringOf(int kindSlot, bool selected, bool playing, bool colorOn)
{
    if (playing)
        return colorOn ? RowColoring{RowColors::kSlot, kEvtSlotPlaying}
                       : RowColoring{RowColors::kHighlight, 0};
    if (selected)
        return colorOn ? RowColoring{RowColors::kSlot, kEvtSlotSelected}
                       : RowColoring{RowColors::kHighlight, 0};
    if (colorOn)
        return {RowColors::kSlot, kindSlot & 15};
    return {RowColors::kWindow, 0};
}

}  // namespace kv
