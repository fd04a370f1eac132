/*
 * Builds the text each track list cell shows and the text an edit field starts with, then reads
 * edited text back into numbers and patches. Channels and ports appear 1-based, while programs
 * carry the caller's patch base only in edit text. ParsePatchText reads back the "program,
 * low/high" patch form that TrkEditText writes.
 */
#include "views/trklistcells.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "song/mapbuild.h"
#include "song/measuretime.h"
#include "song/song.h"
#include "song/songtext.h"
#include "views/trklistcolumns.h"

namespace kv {
namespace {

std::string Number(int64_t n)
{
    return std::to_string(n);
}

// Quarter notes with the "0:000" display, else the measure the length
// reaches, counting a measure begun as a whole one.
std::string TimeCell(const Song& song, const Track& t)
{
    const int32_t timebase = std::max(song.timebase, 1);
    if (song.timeFormat == 0)
        return Number((int64_t(t.length) + timebase - 1) / timebase);
    const TimeParams p = TimeParamsOf(song);
    MeasureTime m;
    TickToMeasureTime(p, t.length, m);
    // One is added when the length does not end exactly on a measure's first beat and tick, so a
    // begun measure counts as a whole one.
    const bool partial = m.beat != p.firstBeat || m.tick != 0;
    return Number(int64_t(m.measure) + (partial ? 1 : 0));
}

}  // namespace

std::string TrkCellText(const Song& song, int row, int column, const PatchTextFn& patchText)
{
    // Rows past the next, empty track, and any row IsTrackIndex rejects, show nothing.
    if (!IsTrackIndex(row) || row > song.trackCount)
        return {};
    const Track& t = song.tracks[row];
    switch (column) {
        case kColNumber:
            return Number(row);
        case kColName:
            return DisplayText(t.name);
        case kColInstrument:
            return DisplayText(t.instrument);
        case kColChannel:
            if (t.channelMode == kNoChannel)
                return "none";
            if (t.channelMode == kSeveralChannels)
                return "Mult";
            return Number(t.channel + 1);
        case kColPort:
            return Number(t.port + 1);
        case kColPatch:
            // Program -2 marks several programs; any other negative value means none.
            if (t.program == -2)
                return "Mult";
            if (t.program < 0)
                return "none";
            return patchText ? patchText(t.port, t.channel, t.program, t.bank) : Number(t.program);
        case kColMute:
            // Any mute flag takes precedence over punch; a track with neither gets kPlayingMark.
            if (t.muteFlags != 0)
                return "m";
            return t.punchFlag ? "p" : kPlayingMark;
        case kColTime:
            return TimeCell(song, t);
        case kColEvents:
            return Number(t.eventCount);
        default:
            return {};
    }
}

std::string TrkEditText(const Song& song, int track, int column, int patchBase)
{
    if (!IsTrackIndex(track))
        return {};
    const Track& t = song.tracks[track];
    switch (column) {
        case kColName:
            return DisplayText(t.name);
        case kColInstrument:
            return DisplayText(t.instrument);
        case kColChannel:
            return Number(t.channel + 1);
        case kColPort:
            return Number(t.port + 1);
        case kColPatch: {
            // A negative program starts at the base. The bank splits into its low 7 bits and the
            // part from bit 8 up: program 4, bank 259 and base 1 give "5, 3/1".
            const int program = std::max<int>(t.program, 0) + patchBase;
            if (t.bank < 0)
                return Number(program);
            return Number(program) + ", " + Number(t.bank & 0x7F) + "/" + Number(t.bank >> 8);
        }
        default:
            return {};
    }
}

int32_t ReadDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(1) << 31);
    value = negative ? -value : value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

TypedPatch ParsePatchText(std::string_view text, int patchBase)
{
    TypedPatch patch;
    // With base 1, "5, 3/1" gives program 4 and bank 3 + 256 × 1 = 259; with no comma the bank
    // stays -1.
    patch.program = std::clamp(ReadDecimal(text) - patchBase, 0, 127);
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return patch;
    patch.bank = std::clamp(ReadDecimal(text.substr(comma + 1)), 0, 127);
    const size_t slash = text.find('/');
    // The high part is added only when a slash is present; otherwise the bank stays within 0..127.
    if (slash != std::string_view::npos)
        patch.bank += 256 * std::clamp(ReadDecimal(text.substr(slash + 1)), 0, 127);
    return patch;
}

}  // namespace kv
