#include "clipboard/pastesection.h"

#include <algorithm>

#include "clipboard/instance.h"
#include "clipboard/sectiondata.h"
#include "controls/scale.h"
#include "document/mididoc.h"
#include "files/filemessages.h"
#include "platform/clipboard.h"
#include "platform/messages.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/timemaps.h"
#include "song/tonote.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv {
namespace {

// 0x7FFFFFFF is the open end of the From/To range, never an event's time.
constexpr int64_t kLastTick = int64_t(kOpenEnd) - 1;

enum class BlockResult { Pasted, Invalid, TooBig };

struct PasteContext {
    Song& song;
    const SectionHeader& header;
    const PasteOptions& options;
    int64_t at = 0;
    int64_t gap = 0;  // section mode: the section length in the song's ticks
    bool keepWaves = false;

    // Source ticks to the song's; an overflow comes back above kLastTick.
    int64_t Scale(int32_t ticks) const
    {
        const uint32_t t = uint32_t(std::max(ticks, 0));
        if (header.timebase == song.timebase)
            return t;
        return ScaleUnsigned(t, uint32_t(song.timebase), uint32_t(header.timebase));
    }
};

bool ByTime(const Event& a, const Event& b)
{
    return a.time < b.time;
}

void FreePayloads(Song& song, int track, const Event* ev, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        if (ev[k].HasPayload())
            SubHeapFree(song, track, ev[k].value);
}

// A note must end by the open end, or every sum of its time and length that
// the program makes would overflow.
void LimitLength(Event& e)
{
    if (e.Kind() == EventKind::NoteOn)
        e.value = int32_t(std::clamp<int64_t>(e.value, 1, int64_t(kOpenEnd) - e.time));
}

// Converts the block into the free records after the track's Events; got is
// how many it gave. A block cannot hold more Events than its bytes allow (a
// delta time and a data byte each), so a count above that is a lie that must
// not size anything. A count below what the stream gives is believed too
// (a selection announces its selected count, and bank controllers another
// song does not fold come back as Events of their own): the block is then
// converted again with room for the most it can hold.
BlockResult ConvertBlock(Song& song, int track, const SectionBlock& block, Event*& ev, int32_t& got)
{
    Track& t = song.tracks[track];
    const int64_t most = int64_t(block.stream.size()) / 2 + 1;
    if (block.eventCount > most)
        return BlockResult::Invalid;
    int64_t room = block.eventCount;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int64_t want = int64_t(t.eventCount) + room;
        if (want > 0x7FFFFFFF || Reserve(song, track, int32_t(want)) != 0)
            return BlockResult::TooBig;
        ev = LockNotes(song, track, true);
        if (!ev)
            return BlockResult::TooBig;
        const int32_t free = t.capacity - t.eventCount;
        got = ToNote(song, track, block.stream, ev + t.eventCount, free, false);
        if (got >= 0)
            return BlockResult::Pasted;
        FreePayloads(song, track, ev + t.eventCount, free);
        room = most;
    }
    return BlockResult::Invalid;
}

// Whether every pasted Event, and in section mode every Event the gap moves,
// stays at or below the last tick.
bool TimesFit(const PasteContext& c, const Event* ev, int32_t base, int32_t got)
{
    for (int32_t k = base; k < base + got; ++k)
        if (c.at + c.Scale(ev[k].time) > kLastTick)
            return false;
    if (c.options.mode == SectionMode::Section && base > 0 && ev[base - 1].time >= c.at)
        return ev[base - 1].time + c.gap <= kLastTick;
    return true;
}

int TrackChannel(const PasteContext& c, const Track& t)
{
    return c.options.useTrackChannel && t.channelMode == kOneChannel ? t.channel & 0x0F : -1;
}

void Rechannel(Event& e, int channel)
{
    if (channel >= 0 && e.IsChannelKind())
        e.status = uint8_t((e.status & 0xF0) | channel);
}

// The pasted Events, from base on, become times from at and close up behind
// the dropped waves; the Events at or after at move later by the gap and the
// pasted ones take their place.
void PlaceSection(const PasteContext& c, Track& t, Event* ev, int32_t base, int32_t got)
{
    const int channel = TrackChannel(c, t);
    int32_t kept = 0;
    for (int32_t k = base; k < base + got; ++k) {
        Event e = ev[k];
        if (!c.keepWaves && e.Kind() == EventKind::Wave)
            continue;
        e.time = int32_t(c.at + c.Scale(e.time));
        if (e.Kind() == EventKind::NoteOn)
            e.value = int32_t(std::min<int64_t>(c.Scale(e.value), kOpenEnd));
        LimitLength(e);
        Rechannel(e, channel);
        ev[base + kept++] = e;
    }
    Event at;
    at.time = int32_t(c.at);
    const int32_t p = int32_t(std::lower_bound(ev, ev + base, at, ByTime) - ev);
    for (int32_t i = p; i < base; ++i) {
        ev[i].time = int32_t(ev[i].time + c.gap);
        LimitLength(ev[i]);
    }
    std::rotate(ev + p, ev + base, ev + base + kept);
    t.eventCount = base + kept;
    // Only a block whose times run past its own section length can leave
    // the track out of order.
    if (!std::is_sorted(ev + p, ev + t.eventCount, ByTime))
        std::stable_sort(ev + p, ev + t.eventCount, ByTime);
}

template <typename F>
void EachSelected(Event* ev, int32_t n, F f)
{
    for (int32_t i = 0; i < n; ++i)
        if (ev[i].Selected())
            f(ev[i]);
}

// The pasted Events join the track as its selection, with their times from
// 0; then, in the order the command has always done it, the waves go, the
// times and lengths are scaled, the times move to at, each time change
// followed by the time sort.
void PlaceSelection(const PasteContext& c, Track& t, Event* ev, int32_t base, int32_t got)
{
    for (int32_t i = 0; i < base; ++i)
        ev[i].SetSelected(false);
    for (int32_t k = base; k < base + got; ++k)
        ev[k].SetSelected(true);
    int32_t n = base + got;
    SortEventsByTime(ev, n);
    if (!c.keepWaves)
        n = int32_t(
            std::remove_if(ev, ev + n,
                           [](const Event& e) { return e.Selected() && e.Kind() == EventKind::Wave; }) -
            ev);
    if (c.header.timebase != c.song.timebase) {
        EachSelected(ev, n, [&](Event& e) { e.time = int32_t(c.Scale(e.time)); });
        SortEventsByTime(ev, n);
        EachSelected(ev, n, [&](Event& e) {
            if (e.Kind() == EventKind::NoteOn)
                e.value = int32_t(std::clamp<int64_t>(c.Scale(e.value), 1, kOpenEnd));
        });
    }
    if (c.at != 0) {
        EachSelected(ev, n, [&](Event& e) { e.time = int32_t(e.time + c.at); });
        SortEventsByTime(ev, n);
    }
    const int channel = TrackChannel(c, t);
    EachSelected(ev, n, [&](Event& e) {
        LimitLength(e);
        Rechannel(e, channel);
    });
    t.eventCount = n;
}

BlockResult PasteBlock(const PasteContext& c, int track, const SectionBlock& block)
{
    Song& song = c.song;
    const int32_t base = song.tracks[track].eventCount;
    Event* ev = nullptr;
    int32_t got = 0;
    const BlockResult converted = ConvertBlock(song, track, block, ev, got);
    if (converted != BlockResult::Pasted)
        return converted;
    Track& t = song.tracks[track];
    if (!TimesFit(c, ev, base, got)) {
        FreePayloads(song, track, ev + base, got);
        Unlock(song, track, false);
        return BlockResult::TooBig;
    }
    if (c.options.mode == SectionMode::Section)
        PlaceSection(c, t, ev, base, got);
    else
        PlaceSelection(c, t, ev, base, got);
    Unlock(song, track, true);
    return BlockResult::Pasted;
}

bool TargetsInSong(const Song& song, const std::vector<int>& targets)
{
    return std::all_of(targets.begin(), targets.end(),
                       [&](int t) { return IsTrackIndex(t) && t <= song.trackCount; });
}

}  // namespace

PasteResult PasteSectionData(Song& song, std::span<const uint8_t> data, const std::vector<int>& targets,
                             const PasteOptions& options)
{
    PasteResult result;
    FileMessages messages(song);
    SectionHeader header;
    if (!ReadSectionHeader(data, header)) {
        messages->ShowInfo(291);
        return result;
    }
    if (size_t(header.blockCount) != targets.size()) {
        messages->ShowInfo(295, int(header.blockCount), int(targets.size()));
        return result;
    }
    if (!TargetsInSong(song, targets) || song.timebase <= 0)
        return result;

    const bool section = options.mode == SectionMode::Section;
    PasteContext c{song, header, options};
    c.at = std::clamp<int64_t>(options.at, 0, kLastTick);
    c.gap = section ? c.Scale(header.length) : 0;
    const uint32_t instance = options.instance != 0 ? options.instance : ProgramInstance();
    c.keepWaves = header.instance == instance && song.waves.Count() >= header.waveCount;

    UndoStep step(song, section ? "Paste Section" : "Paste Selection");
    WaitCursor wait(*messages);
    SectionBlockReader reader(data);
    for (size_t k = 0; k < targets.size(); ++k) {
        messages->SetProgress(int(k), int(targets.size()));
        SectionBlock block;
        if (!reader.Next(block)) {
            messages->ShowInfo(291);
            break;
        }
        const BlockResult pasted = PasteBlock(c, targets[k], block);
        if (pasted != BlockResult::Pasted) {
            messages->ShowInfo(pasted == BlockResult::Invalid ? 291 : 292);
            break;
        }
        ++result.tracks;
    }
    messages->SetProgress(0, 0);
    result.ok = size_t(result.tracks) == targets.size();
    return result;
}

PasteResult ConsumeSection(Song& song, const Clipboard& clipboard, const std::vector<int>& targets,
                           const PasteOptions& options)
{
    std::vector<uint8_t> data;
    if (!clipboard.Get(kMimeSection, data)) {
        FileMessages messages(song);
        messages->ShowInfo(options.mode == SectionMode::Section ? 294 : 296);
        return {};
    }
    return PasteSectionData(song, data, targets, options);
}

PasteResult PasteSection(CMidiDoc& doc, const Clipboard& clipboard)
{
    Song& song = doc.song();
    std::vector<int> targets;
    for (int i = 0; i < song.trackCount; ++i)
        if (song.tracks[i].trackSelected)
            targets.push_back(i);
    PasteOptions options;
    options.at = song.from;
    const PasteResult result = ConsumeSection(song, clipboard, targets, options);
    doc.SongReplaced(false);
    return result;
}

PasteResult PasteSelection(CMidiDoc& doc, const std::vector<int>& set, Tick at, bool useTrackChannel,
                           const Clipboard& clipboard)
{
    PasteOptions options;
    options.mode = SectionMode::Selection;
    options.at = at;
    options.useTrackChannel = useTrackChannel;
    const PasteResult result = ConsumeSection(doc.song(), clipboard, set, options);
    if (result.tracks > 0)
        doc.GoToTime(false, int32_t(std::clamp<int64_t>(at, 0, kLastTick)));
    return result;
}

}  // namespace kv
