#pragma once

#include <cstdint>
#include <string>

#include "score/scorelayout.h"
#include "score/scorepainter.h"

namespace kv {

struct Song;

// Where one track's staves lie: the y of the bottom line of each staff.
struct StaffPlace {
    int32_t treble = 0;
    int32_t bass = 0;
};

// The staves a clef mode shows, and the place of a track whose treble
// staff's bottom line is at y.
int StavesOf(int clefMode);
StaffPlace PlaceTrack(int clefMode, int32_t y, int32_t ascent);
// Height a track takes in a system: 4 ascents for a grand staff, 2 else.
int32_t TrackHeight(int clefMode, int32_t ascent);

// Draws laid-out tracks through a painter with the metrics measured from
// its music font.
class ScoreDrawer {
public:
    ScoreDrawer(ScorePainter& painter, const ScoreMetrics& metrics, const ScoreSettings& settings,
                const Song& song)
        : P(painter), M(metrics), S(settings), m_song(song)
    {
    }

    // Width of the header at a line's start: clefs, key signature and, on
    // the first line, the time signature.
    int32_t HeaderWidth(const ScoreLayout& layout, bool firstLine) const;
    // Clefs, key and time signature, the brace of a grand staff, the track
    // name and the measure number.
    void Header(const ScoreLayout& layout, const StaffPlace& place, int32_t x, bool firstLine, bool brace,
                const std::string& name, bool measureNumber);
    // The staff lines from x1 to x2.
    void StaffLines(int clefMode, const StaffPlace& place, int32_t x1, int32_t x2);
    // Every symbol of a layout whose unit 0 is at x0.
    void Symbols(const ScoreLayout& layout, int track, const StaffPlace& place, int32_t x0);

private:
    int32_t StepY(const StaffPlace& place, bool bass, int step) const;
    void Bar(const ScoreLayout& layout, const StaffPlace& place, int32_t x, int kind);
    void KeySignature(int clefMode, const StaffPlace& place, int32_t x, int previous, int next);
    void TimeSignature(int clefMode, const StaffPlace& place, int32_t x, int numerator, int denominator);
    void Note(const ScoreLayout& layout, const ScoreSymbol& s, const StaffPlace& place, int32_t x0);

    ScorePainter& P;
    const ScoreMetrics& M;
    const ScoreSettings& S;
    const Song& m_song;
};

}  // namespace kv
