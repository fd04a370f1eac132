#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "song/event.h"
#include "song/timemaps.h"

namespace kv {

struct Song;

// Where a row's texts come from besides the song: the patch-name sets and
// the song's wave table. Each may be empty.
struct EvtRowNames {
    // The patch text of (program, bank) on a port and channel.
    std::function<std::string(int port, int channel, int program, int bank)> patchText;
    // The name a patch-name set gives a key for a program; empty for none.
    std::function<std::string(int port, int channel, int program, int bank, int key)> keyName;
    std::function<std::string(int wave)> waveName;
};

// Which columns a row has, and how many average character widths it spans
// (-1: no edge, every system exclusive byte is written).
struct EvtRowLayout {
    bool trackColumn = false;  // the set holds more than one track
    bool elapsed = true;
    bool smpte = false;
    int rowChars = -1;
};

// One text of a row, placed in average character widths: right-aligned in
// width characters from x, or, with width 0, left-aligned at x.
struct EvtRowField {
    int x = 0;
    int width = 0;
    std::string text;
};

// A row as the event list draws it and kvtool prints it. Every column's
// text without its padding; the details as placed fields, x counted from
// detailsX.
struct EvtRowText {
    std::string track;  // empty without the track column
    std::string time;
    std::string elapsed;  // empty when not shown
    std::string smpte;    // empty when not shown
    std::string channel;  // "1".."16"; empty for events without a channel
    std::string label;
    int detailsX = 0;
    std::vector<EvtRowField> details;

    // Every field of the row at its place, the columns' fields first.
    std::vector<EvtRowField> Fields(const EvtRowLayout& layout) const;
    // The details as one line: each field's text without its padding,
    // fields separated by one blank.
    std::string DetailsLine() const;
};

// The row of an event of a track. The event's payload is read from the
// track's SubHeap.
EvtRowText MakeEvtRow(const Song& song, int track, const Event& e, const TimeParams& p,
                      const EvtRowLayout& layout, const EvtRowNames& names);

// The kind's label of the list, at most seven characters: the text type's
// for texts, the own subtype's for own data.
std::string EvtKindLabel(const Event& e);

// A lyric's row text: "-" without a text, "<End of Line>" for a lone CR,
// "<End of Paragraph>" for a lone LF, a text ending in a blank as it is,
// any other with "-" after it.
std::string LyricText(const std::string& text, bool hasText);

}  // namespace kv
