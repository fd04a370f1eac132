#pragma once

#include <cstdint>

namespace kv {

// The score's program-wide settings (section "Score View"): layout, drawing
// and page keys with their defaults. Distances are hundredths of a
// millimetre (2540 per inch).
struct ScoreSettings {
    // --- layout ---------------------------------------------------------------
    int32_t scRes = 3;  // smallest note shown: 0 whole .. 6 sixty-fourth
    int32_t smDot = 2;  // smallest dotted note, same scale
    bool triplets = false;
    bool noTies = true;  // shorten notes so that chords need no ties
    bool noRest = true;  // extend notes over following rests
    bool simple = false;
    int32_t stAdj = 0;  // start adjustment, ticks
    int32_t lnAdj = 0;  // length adjustment, ticks
    int32_t lnPer = 100;
    int32_t split = 60;  // grand staff: lower keys go to the bass staff
    bool fixed = true;
    bool spread = false;
    bool lyrics = true;
    bool chords = false;
    // --- drawing --------------------------------------------------------------
    int32_t fontPt = 24;
    bool showDash = true;
    bool trackNames = true;  // "TrackN": on screen
    uint8_t chFlat = 'b';
    uint8_t chSharp = '#';
    // --- page -----------------------------------------------------------------
    int32_t left = 1270, right = 1270, top = 2540, bottom = 2540;
    int32_t units = 0;  // Page Setup shows 0 inches, 1 centimetres
    int32_t title = 1270, footer = 1270;
    int32_t staves = 8;
    bool pageNumbers = true, measureNumbers = false, printTrackNames = false;
    int32_t measLn = 15;  // 0: no maximum
    bool justify = true;
};

}  // namespace kv
