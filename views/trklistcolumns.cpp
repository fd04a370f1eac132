/*
 * Holds the fixed description of the nine track list columns and one pixel-width table shared by
 * every track list. Initialise seeds the widths once from character counts, title widths and saved
 * settings. SetWidth and Fit change them, and Write stores them back. Left and ColumnAt find
 * positions by summing the widths from the left.
 */
#include "views/trklistcolumns.h"

#include <algorithm>
#include <string>

#include "platform/settingsstore.h"

namespace kv {
namespace {

constexpr const char* kSection = "TrkList";

constexpr TrkColumnInfo kColumns[kTrkColumnCount] = {
    {"#", 5, false, CellAlign::kRight, 0},
    {"Name", 21, true, CellAlign::kLeft, 127},
    {"Instrument", 21, true, CellAlign::kLeft, 127},
    {"Channel", 7, true, CellAlign::kRight, 2},
    {"Port", 6, true, CellAlign::kRight, 2},
    {"Patch", 21, true, CellAlign::kLeft, 7},
    {"", 4, false, CellAlign::kLeft, 0},
    {"Time", 7, false, CellAlign::kRight, 0},
    {"Events", 8, false, CellAlign::kRight, 0},
};

std::string Key(int column)
{
    return "Col" + std::to_string(column);
}

}  // namespace

const TrkColumnInfo& TrkColumnOf(int column)
{
    // Out-of-range columns map to the first or last entry.
    return kColumns[std::clamp(column, 0, kTrkColumnCount - 1)];
}

void TrkListWidths::Initialise(int averageCharWidth, const SettingsStore& store, const char* app,
                               const std::function<int(int column)>& titleWidth)
{
    for (int c = 0; c < kTrkColumnCount; ++c) {
        m_widths[size_t(c)] = (kColumns[c].chars + 1) * averageCharWidth;
        if (titleWidth)
            m_widths[size_t(c)] = std::max(m_widths[size_t(c)], titleWidth(c));
        // A saved width replaces the computed one; the -1 default marks a column never saved. For
        // example, 21 characters at 7 pixels start at 22 × 7 = 154.
        const int saved = store.GetInt(app, kSection, Key(c), -1);
        if (saved >= 0)
            m_widths[size_t(c)] = saved;
    }
    m_initialised = true;
}

void TrkListWidths::Write(SettingsStore& store, const char* app) const
{
    // Before Initialise the widths are all zero, so nothing is written over the stored settings.
    if (!m_initialised)
        return;
    for (int c = 0; c < kTrkColumnCount; ++c)
        store.WriteInt(app, kSection, Key(c), m_widths[size_t(c)]);
}

void TrkListWidths::SetWidth(int column, int width)
{
    if (column >= 0 && column < kTrkColumnCount)
        m_widths[size_t(column)] = std::max(width, 0);
}

int TrkListWidths::Left(int column) const
{
    int left = 0;
    // Columns past the count are capped, so Left(kTrkColumnCount) is the total width.
    for (int c = 0; c < std::min(column, int(kTrkColumnCount)); ++c)
        left += m_widths[size_t(c)];
    return left;
}

int TrkListWidths::ColumnAt(int x) const
{
    for (int c = 0; c < kTrkColumnCount; ++c)
        if (x >= Left(c) && x < Left(c) + Width(c))
            return c;
    return -1;
}

void TrkListWidths::Fit(int clientWidth, int scrollBarWidth, int averageCharWidth)
{
    const int others = Total() - Width(kColName) - Width(kColInstrument);
    const int a = clientWidth - others - scrollBarWidth;
    // Example: client 800, other columns 300 and scroll bar 16 leave 484, so Instrument and Name
    // get 242 each; with an odd amount Name gets the extra pixel.
    if (a <= 10 * averageCharWidth)
        return;
    m_widths[kColInstrument] = a / 2;
    m_widths[kColName] = a - a / 2;
}

TrkListWidths& SharedTrkListWidths()
{
    // Created on first use and shared for the rest of the run.
    static TrkListWidths widths;
    return widths;
}

}  // namespace kv
