#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class SettingsStore;

inline constexpr const char* kPianoSection = "Piano Roll";

// The flags each piano roll window keeps for itself; a new window reads
// them from the section.
struct PianoWindowFlags {
    bool dashes = true;
    bool treble = true;
    bool bass = true;
    bool alto = false;
    bool velocity = false;
    bool autoSnap = true;

    bool operator==(const PianoWindowFlags&) const = default;
};

// Colours are red + 256 x green + 65536 x blue.
enum PianoColorSlot { kSoftInKey = 0, kLoudInKey = 1, kSoftOutOfKey = 2, kLoudOutOfKey = 3 };

// The values every piano roll window shares, read when the first one opens.
struct PianoShared {
    int32_t yNote = 5;   // row height as used: odd, 3..kMaxRowPixels
    int32_t xNote = 16;  // quarter notes across, kMinXNote..kMaxXNote
    int32_t velScale = 4;
    bool snap = true;
    std::array<uint32_t, 4> colors = {0x000000, 0xFF0000, 0x000000, 0x0000FF};

    bool operator==(const PianoShared&) const = default;
};

// The horizontal zoom's range, as its spin control offers it.
inline constexpr int32_t kMinXNote = 4;
inline constexpr int32_t kMaxXNote = 128;
// The vertical zoom spin shows (Y - 3) / 2, 0..4.
inline constexpr int32_t kMaxYZoom = 4;
int32_t YZoomOf(int32_t rowPixels);
int32_t RowPixelsOfZoom(int32_t zoom);

// A stored colour: a decimal number 0..0xFFFFFF. Anything else (letters,
// a sign, a number past 24 bits) gives def.
uint32_t ParseColor(const std::string& text, uint32_t def);

// Hand-edited values are clamped: "yNote" to an odd 3..kMaxRowPixels,
// "xNote" into the zoom range, "VelScale" to 1..128.
PianoWindowFlags ReadPianoFlags(const SettingsStore& store, const char* app);
PianoShared ReadPianoShared(const SettingsStore& store, const char* app);
void WritePianoSettings(SettingsStore& store, const char* app, const PianoWindowFlags& flags,
                        const PianoShared& shared);

}  // namespace kv
