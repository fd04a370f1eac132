#pragma once

#include <functional>

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

class SettingsStore;

// The track list's nine columns.
enum TrkColumn : int {
    kColNumber = 0,
    kColName,
    kColInstrument,
    kColChannel,
    kColPort,
    kColPatch,
    kColMute,
    kColTime,
    kColEvents,
    kTrkColumnCount,
};

enum class CellAlign { kLeft, kRight };

struct TrkColumnInfo {
    const char* title;
    int chars;  // initial width in average character widths
    bool editable;
    CellAlign align;
    int editLimit;  // characters the edit field takes; 0 when not editable
};

const TrkColumnInfo& TrkColumnOf(int column);

// The column widths in pixels, one table for every track list of the
// program, with each column's left edge. Kept under "TrkList" "Col%d".
class TrkListWidths {
public:
    bool Initialised() const { return m_initialised; }
    // The first track list of a run: (characters + 1) x the average
    // character width, widened where the column's title needs more (the
    // header's own measure, when given), then the widths saved in the store
    // over them.
    void Initialise(int averageCharWidth, const SettingsStore& store, const char* app,
                    const std::function<int(int column)>& titleWidth = {});
    void Write(SettingsStore& store, const char* app) const;

    int Width(int column) const { return m_widths[size_t(column)]; }
    void SetWidth(int column, int width);
    int Left(int column) const;
    int Total() const { return Left(kTrkColumnCount); }
    // The column under x, or -1 left of the first and right of the last.
    int ColumnAt(int x) const;
    // Name and Instrument share what the client width leaves after the
    // other columns and the scroll bar, when that is more than ten
    // characters; otherwise nothing changes.
    void Fit(int clientWidth, int scrollBarWidth, int averageCharWidth);

private:
    std::array<int, kTrkColumnCount> m_widths{};
    bool m_initialised = false;
};

// The one table the program's track lists share.
TrkListWidths& SharedTrkListWidths();

}  // namespace kv
