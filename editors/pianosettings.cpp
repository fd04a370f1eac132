/*
 * Reads and writes the piano roll's section of the settings store and converts between row heights
 * and the vertical zoom spin. Values read back are clamped or rejected in favour of the struct
 * defaults. Colours are stored as decimal text and read back through ParseColor.
 */
#include "editors/pianosettings.h"

#include <algorithm>
#include <charconv>

#include "editors/pianogeometry.h"
#include "platform/settingsstore.h"

namespace kv {

namespace {

const char* const kColorKeys[4] = {"NoteClr1", "NoteClr2", "NoteClr3", "NoteClr4"};

// Any nonzero stored integer counts as true, and the default is passed as 1 or 0.
bool Flag(const SettingsStore& store, const char* app, const char* key, bool def)
{
    return store.GetInt(app, kPianoSection, key, def ? 1 : 0) != 0;
}

}  // namespace

int32_t YZoomOf(int32_t rowPixels)
{
    // For a row height of 7 this gives (7 - 3) / 2 = 2, clamped to 0..kMaxYZoom.
    return std::clamp((NormalRowPixels(rowPixels) - 3) / 2, int32_t(0), kMaxYZoom);
}

int32_t RowPixelsOfZoom(int32_t zoom)
{
    // This is the inverse of YZoomOf, with the zoom clamped first: 2 gives 7, and -1 gives 3.
    return 2 * std::clamp(zoom, int32_t(0), kMaxYZoom) + 3;
}

uint32_t ParseColor(const std::string& text, uint32_t def)
{
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars rejects a sign or letters and reports overflow past 32 bits; ptr != end also
    // rejects trailing text such as "12ab".
    if (text.empty() || ec != std::errc() || ptr != end || value > 0xFFFFFF)
        return def;
    return value;
}

PianoWindowFlags ReadPianoFlags(const SettingsStore& store, const char* app)
{
    PianoWindowFlags f;
    f.dashes = Flag(store, app, "Dashes", f.dashes);
    f.treble = Flag(store, app, "Treble", f.treble);
    f.bass = Flag(store, app, "Bass", f.bass);
    f.alto = Flag(store, app, "Alto", f.alto);
    f.velocity = Flag(store, app, "Velocity", f.velocity);
    f.autoSnap = Flag(store, app, "AutoSnap", f.autoSnap);
    return f;
}

PianoShared ReadPianoShared(const SettingsStore& store, const char* app)
{
    PianoShared s;
    // yNote goes through NormalRowPixels; xNote and VelScale are clamped into their ranges.
    s.yNote = NormalRowPixels(store.GetInt(app, kPianoSection, "yNote", s.yNote));
    s.xNote = std::clamp(store.GetInt(app, kPianoSection, "xNote", s.xNote), kMinXNote, kMaxXNote);
    s.velScale = std::clamp(store.GetInt(app, kPianoSection, "VelScale", s.velScale), 1, 128);
    s.snap = Flag(store, app, "Snap", s.snap);
    for (std::size_t i = 0; i < 4; ++i) {
        // The default text is the built-in colour in decimal, so a missing key parses back to that
        // colour.
        const std::string text =
            store.GetString(app, kPianoSection, kColorKeys[i], std::to_string(s.colors[i]));
        s.colors[i] = ParseColor(text, s.colors[i]);
    }
    return s;
}

void WritePianoSettings(SettingsStore& store, const char* app, const PianoWindowFlags& flags,
                        const PianoShared& shared)
{
    // Bools are written as 1 or 0, which Flag reads back as nonzero or zero.
    store.WriteInt(app, kPianoSection, "Dashes", flags.dashes);
    store.WriteInt(app, kPianoSection, "Treble", flags.treble);
    store.WriteInt(app, kPianoSection, "Bass", flags.bass);
    store.WriteInt(app, kPianoSection, "Alto", flags.alto);
    store.WriteInt(app, kPianoSection, "Velocity", flags.velocity);
    store.WriteInt(app, kPianoSection, "AutoSnap", flags.autoSnap);
    store.WriteInt(app, kPianoSection, "yNote", shared.yNote);
    store.WriteInt(app, kPianoSection, "xNote", shared.xNote);
    store.WriteInt(app, kPianoSection, "VelScale", shared.velScale);
    store.WriteInt(app, kPianoSection, "Snap", shared.snap);
    for (std::size_t i = 0; i < 4; ++i)
        store.WriteString(app, kPianoSection, kColorKeys[i], std::to_string(shared.colors[i]));
}

}  // namespace kv
