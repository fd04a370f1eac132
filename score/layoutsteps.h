#pragma once

#include <cstdint>
#include <vector>

#include "score/scorelayout.h"

namespace kv {

struct Song;
struct Track;

// The steps of one layout run, in the order they must run. Kept apart from
// ScoreLayout so that its header shows results, not working state.
class LayoutSteps {
public:
    LayoutSteps(ScoreLayout& layout, const Song& song, int track, const ScoreSettings& settings,
                const ScoreMetrics& metrics);
    void Run();

private:
    // --- time grid (layoutgrid.cpp) ----------------------------------------
    int64_t TicksOf(int64_t units) const;
    int64_t UnitsOfTicks(int64_t ticks) const;  // truncating toward zero
    int64_t QuantiseStart(int32_t time) const;
    int64_t QuantiseLength(int32_t length) const;
    int64_t Simplify(int64_t n, int64_t adjusted) const;
    void Range();
    void NoteRecords();
    void FillGrids();
    void Mark(int staff, int32_t i, int32_t n, bool noTies);
    void WriteNote(int staff, int32_t i, int32_t n);
    void SetRecordEnds(int staff, int32_t cellStart, int32_t end);
    void SplitAtBars(int staff);
    void FindTriplets();
    void Resnap();
    void MinimiseRests();
    void MarkTriplets();
    int32_t MeasureIndex(int32_t unit) const;  // the measure holding unit
    int32_t MeasureEnd(int32_t unit) const;    // the first measure start after unit
    int32_t ClickUnits(int32_t measure) const;
    int TripletGroupAt(int staff, int32_t unit) const;  // index, -1 outside every group
    int KeySigAtUnit(int32_t unit) const;

    // --- symbols (layoutsymbols.cpp) ---------------------------------------
    void NoteSymbols();
    void BarsAndRests();
    void Rests(int staff, int32_t measure);
    void Texts();
    void Sort();
    void Beams();
    void Stems();
    void ChordOwners(std::vector<size_t>& members);
    void Accidentals();

    // --- spacing (layoutspacing.cpp) ---------------------------------------
    void Spacing();
    int32_t KeySigWidth(int32_t unit) const;
    int32_t TimeSigWidth(int32_t unit) const;
    int32_t TextSymbolWidth(const ScoreSymbol& s) const;

    ScoreLayout& L;
    const Song& m_song;
    const Track& m_track;
    int m_trackIndex;
    const ScoreSettings& S;
    const ScoreMetrics& M;
    int32_t m_tb;
    int32_t m_whole;                      // ticks of a whole note
    std::vector<int64_t> m_measureTicks;  // start tick of each measure, end last
};

// ScaleSigned without its overflow: a x b / c in 64 bits, truncated toward
// zero, for times that may lie anywhere in 32 bits.
inline int64_t Scale64(int64_t a, int64_t b, int64_t c)
{
    return c == 0 ? 0 : a * b / c;
}

}  // namespace kv
