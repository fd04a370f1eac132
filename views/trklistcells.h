#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

struct Song;

// The patch text of a program and bank in the patch-name set of a port and
// channel ("5: Piano" or what the set names it).
using PatchTextFn = std::function<std::string(int port, int channel, int program, int bank)>;

// The mute column's mark for a track that plays.
inline constexpr const char* kPlayingMark = "\u2713";

// The text a track list cell shows for row (a track, or the next, empty
// one) and column.
std::string TrkCellText(const Song& song, int row, int column, const PatchTextFn& patchText);

// What the edit field starts with when the cell is edited.
std::string TrkEditText(const Song& song, int track, int column, int patchBase);

// A typed number: leading blanks, an optional sign, the digits up to the
// first other character; 0 when there are none. Held within 32 bits.
int32_t ReadDecimal(std::string_view text);

// A typed patch: "5" (program 5 - patch base, no bank) or "5, 3/1" (bank
// 3 + 256 x 1); each part limited into 0..127.
struct TypedPatch {
    int program = 0;
    int bank = -1;
};
TypedPatch ParsePatchText(std::string_view text, int patchBase);

}  // namespace kv
