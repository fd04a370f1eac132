#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The line widths the music font's metadata recommends ("engravingDefaults"
// of its SMuFL metadata), in thousandths of a staff space. The values here
// are the reference font's, kept when the metadata lacks a key.
struct Engraving {
    int32_t staffLine = 130;
    int32_t stem = 120;
    int32_t beam = 500;
    int32_t beamSpacing = 250;  // between two beams of a group
    int32_t ledger = 160;
    int32_t ledgerExtension = 400;  // how far a ledger line passes the head
    int32_t thinBarline = 160;
    int32_t thickBarline = 500;
    int32_t barlineSeparation = 400;
    int32_t bracket = 500;  // the system's bracket

    // A width in device units for a staff space of sp; at least one unit.
    static int32_t Of(int32_t thousandths, int32_t sp);
};

// Reads the engraving defaults from the text of a SMuFL metadata file; keys
// it does not name, or names with no number, keep their values.
Engraving ReadEngravingDefaults(std::string_view metadataJson);

// The engraving defaults of a SMuFL metadata file, read once per file; the
// reference font's when it cannot be read.
Engraving ReadEngravingFile(const std::string& path);

}  // namespace kv
