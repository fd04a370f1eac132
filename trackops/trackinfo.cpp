/*
 * Assembles the title and six lines of a track's information box from the Track's fields and
 * Events. Most lines read fields kept on the Track, but two are recomputed when the Events are
 * built: the byte count, by packing changed Events into a scratch vector, and the polyphony, by
 * counting overlapping notes. The note-range line is filled only when that polyphony is above
 * zero, and the patch line asks patchText for a name only on a track with one channel.
 */
#include "trackops/trackinfo.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <vector>

#include "song/pack.h"
#include "song/song.h"
#include "song/timetext.h"
#include "strings/formattext.h"

namespace kv {
namespace {

std::string Format(std::string_view format, std::initializer_list<MsgArg> args)
{
    return FormatText(format, std::span<const MsgArg>(args.begin(), args.size())).text;
}

std::string ChannelLine(const Track& t)
{
    if (t.channelMode == kNoChannel)
        return "No MIDI Channel Events";
    if (t.channelMode == kSeveralChannels)
        return "MIDI Events on Multiple Channels";
    // Channels are shown from 1: channel 0 reads "Events on MIDI Channel: 1".
    return Format("Events on MIDI Channel: %d", {t.channel + 1});
}

// The bytes of the stored form: the stream, or what packing the changed
// Events would give.
uint32_t StoredBytes(Song& song, int track)
{
    const Track& t = song.tracks[track];
    // The stream size stands when nothing changed or no Events are built; a failed pack falls back
    // to it as well.
    if (!t.changed || !t.eventsBuilt)
        return uint32_t(t.streamSize);
    std::vector<uint8_t> scratch;
    if (PackTo(song, track, PackMode::Normal, 0, 0, scratch) != 0)
        return uint32_t(t.streamSize);
    return uint32_t(scratch.size());
}

// The most notes sounding at once. The track's own count is the stream's,
// and goes stale with every edit of the Events: the Events are counted. A
// note that ends where another starts does not overlap it.
int Polyphony(const Track& t)
{
    if (!t.eventsBuilt)
        return t.polyphony;
    // A min-heap of the end times of notes still sounding, soonest on top.
    std::priority_queue<int64_t, std::vector<int64_t>, std::greater<>> ends;
    size_t most = 0;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const Event& e = t.events[size_t(i)];
        if (e.Kind() != EventKind::NoteOn)
            continue;
        // Notes ending at or before this start are dropped, so notes at 0..480 and 480..960 never
        // count together.
        while (!ends.empty() && ends.top() <= e.time)
            ends.pop();
        // The event's value is used as the note's length, at least 1 tick. Notes at 0 (480), 0
        // (240) and 240 (240): the heap grows to 2; at 240 the 240 end pops and the new note
        // brings it back to 2, so the most is 2.
        ends.push(int64_t(e.time) + std::max(e.value, 1));
        most = std::max(most, ends.size());
    }
    return int(most);
}

std::string PolyphonyLine(int polyphony)
{
    if (polyphony == 0)
        return "No notes in track";
    if (polyphony == 1)
        return "Monophonic track";
    return Format("Polyphonic Track, %d Simultaneous Notes", {polyphony});
}

std::string PatchLine(const Track& t, int patchBase, const PatchTextFn& patchText)
{
    // -2 reads as several patches, any other negative as none.
    if (t.program == -2)
        return "Multiple Patches Selected";
    if (t.program < 0)
        return "No Patches Selected";
    // patchBase shifts the number shown: program 0 with base 1 reads "Patch: 1".
    const int patch = t.program + patchBase;
    const int bank = t.bank;
    std::string name;
    const bool oneChannel = t.channelMode == kOneChannel || t.channelMode == kNewTrackChannel;
    if (oneChannel && patchText) {
        name = patchText(t.port, t.channel, t.program, t.bank);
        // A text starting "Patch #" is dropped, so the line falls back to the form without a name.
        if (name.rfind("Patch #", 0) == 0)
            name.clear();
    }
    // A negative bank drops the bank part of the line.
    if (name.empty())
        return bank < 0 ? Format("Patch: %d", {patch}) : Format("Patch: %d, Bank: %d", {patch, bank});
    return bank < 0 ? Format("Patch: %d, %s", {patch, name})
                    : Format("Patch: %d, Bank: %d, %s", {patch, bank, name});
}

}  // namespace

TrackInfo TrackInformation(Song& song, int track, const TimeParams& p, int patchBase,
                           const PatchTextFn& patchText)
{
    TrackInfo info;
    info.title = Format("Track %d Information", {track});
    const Track& t = song.tracks[track];
    const int polyphony = Polyphony(t);
    const bool notes = polyphony > 0;
    info.lines[0] = ChannelLine(t);
    info.lines[1] = Format("Total Track Length is %s", {FormatTime(p, t.length, true)});
    // The event count is the Events' count; the bytes come from StoredBytes, which may pack the
    // track.
    info.lines[2] =
        Format("%lu events and %u bytes in track", {uint64_t(t.eventCount), StoredBytes(song, track)});
    info.lines[3] = PolyphonyLine(polyphony);
    // Without notes lines[4] stays an empty string.
    if (notes)
        info.lines[4] =
            Format("Notes range from %s(%d) to %s(%d)", {NoteName(p, t.lowestNote, 0), int(t.lowestNote),
                                                         NoteName(p, t.highestNote, 0), int(t.highestNote)});
    info.lines[5] = PatchLine(t, patchBase, patchText);
    return info;
}

}  // namespace kv
