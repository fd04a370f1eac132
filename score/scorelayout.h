#pragma once

#include <cstdint>
#include <vector>

#include "score/scoremetrics.h"
#include "score/scoresettings.h"
#include "score/scoresymbol.h"

namespace kv {

struct Song;

// The time grid of a layout: r, the units D of a whole note, the smallest
// dotted length S in ticks, and whether r had to be lowered for the
// timebase (the window then shows message 344).
struct ScoreResolution {
    int32_t r = 3;
    int32_t unitsPerWhole = 8;
    int32_t smallestDotted = 0;
    bool lowered = false;
};
ScoreResolution FindResolution(int32_t timebase, const ScoreSettings& s);

// Clef modes of a track.
inline constexpr int kGrandStaff = 0;
inline constexpr int kTrebleOnly = 1;
inline constexpr int kBassOnly = 2;

struct NoteRecord {
    int32_t event = 0;
    int32_t start = 0;   // unit from the range start; negative before it
    int32_t length = 0;  // units
    int32_t key = 0;
    bool bass = false;
};

struct TripletGroup {
    int32_t start = 0;
    int32_t length = 0;
};

// StaffGrid cells: 0 empty, -n at the first unit of a note (or chord) of n
// units, +n at its other units, kRestCell under a rest already placed.
inline constexpr int32_t kRestCell = -99;

// One track's notes between two measures as positioned notation symbols.
// Pure computation on the song: it reads the track's Events, the time- and
// key-signature maps and the settings and never changes the song. Every
// loop is bounded by the units of the range.
class ScoreLayout {
public:
    // The range: a first measure (0..9999 from the song's first measure)
    // and a number of measures.
    void SetRange(int32_t firstMeasure, int32_t measures);
    void SetClefMode(int mode);  // values outside 0..2 are a grand staff
    void SetMinimumWidth(int32_t width, bool spread);
    // Layout stops with a final bar line at the first measure start at or
    // past tick; kOpenEnd for none.
    void SetEndLimit(int32_t tick);
    void MarkDirty() { m_dirty = true; }

    // Runs every step when the range, the settings or the track changed.
    void Lay(const Song& song, int track, const ScoreSettings& settings, const ScoreMetrics& metrics);

    // --- results ---------------------------------------------------------
    const std::vector<ScoreSymbol>& Symbols() const { return m_symbols; }
    const ScoreResolution& Resolution() const { return m_res; }
    int32_t Units() const { return m_units; }
    int32_t StartTick() const { return m_startTick; }
    int32_t EndTick() const { return m_endTick; }
    int32_t FirstMeasure() const { return m_firstMeasure; }
    int32_t Measures() const { return m_measures; }
    int ClefMode() const { return m_clefMode; }
    // The unit each measure starts at, and Units() at the end.
    const std::vector<int32_t>& MeasureStarts() const { return m_measureUnits; }
    // Column geometry: x of each unit and of the bar line closing the range
    // (Units() + 1 entries, then the width), and the room each unit's
    // accidentals take in front of its notes.
    const std::vector<int32_t>& UnitX() const { return m_unitX; }
    const std::vector<int32_t>& AccidentalRoom() const { return m_accRoom; }
    // Where the heads of each unit's notes start, from the unit's x: the
    // bar lines and signatures before them plus the accidental room.
    const std::vector<int32_t>& HeadOffset() const { return m_headOffset; }
    int32_t SymbolX(const ScoreSymbol& s) const { return m_unitX[size_t(s.unit)] + s.x; }
    int32_t Width() const { return m_unitX.empty() ? 0 : m_unitX.back(); }
    int32_t TickOfUnit(int32_t unit) const;
    int32_t UnitOfTick(int32_t tick) const;  // clamped to 0..Units()
    int32_t XOfTick(int32_t tick) const;
    int32_t TickOfX(int32_t x) const;
    const std::vector<NoteRecord>& Records() const { return m_records; }
    const std::vector<TripletGroup>& Triplets(bool bass) const { return m_triplets[bass ? 1 : 0]; }
    const std::vector<int32_t>& Grid(bool bass) const { return m_grid[bass ? 1 : 0]; }

    // Stretches the laid-out columns by extra width (justification).
    void Justify(int32_t extra);
    // Takes over aligned columns (see AlignColumns).
    void TakeColumns(const std::vector<int32_t>& unitX, const std::vector<int32_t>& accRoom,
                     const std::vector<int32_t>& headOffset);

private:
    friend class LayoutSteps;

    int32_t m_firstMeasure = 0;
    int32_t m_measures = 1;
    int m_clefMode = kGrandStaff;
    int32_t m_minWidth = 0;
    bool m_spread = false;
    int32_t m_endLimit = 0x7FFFFFFF;
    bool m_dirty = true;

    ScoreResolution m_res;
    int32_t m_timebase = 120;
    int32_t m_startTick = 0;
    int32_t m_endTick = 0;
    int32_t m_units = 0;
    std::vector<int32_t> m_measureUnits;
    std::vector<int32_t> m_grid[2];
    std::vector<NoteRecord> m_records;
    std::vector<TripletGroup> m_triplets[2];
    std::vector<ScoreSymbol> m_symbols;
    std::vector<int32_t> m_width;
    std::vector<int32_t> m_unitX;
    std::vector<int32_t> m_accRoom;
    std::vector<int32_t> m_headOffset;
    std::vector<int32_t> m_restCover[2];  // units each rest covers, by the rest's unit
};

// Lines up the columns of several tracks' layouts of the same measures, so
// that simultaneous notes and their accidentals share an x.
void AlignColumns(const std::vector<ScoreLayout*>& layouts);

// The measures a line of width available holds, estimated before layout.
int32_t MeasuresPerLine(const ScoreMetrics& m, int32_t available, int32_t minWidth, int32_t measLn);

// The largest number of grid units one layout holds: a range past it is cut
// short at a measure start, so that a song of long measures at a fine
// resolution cannot exhaust memory.
inline constexpr int32_t kMaxLayoutUnits = 1 << 20;

}  // namespace kv
