/*
 * Builds "Kelvane Section" data from a set of tracks, puts it on the clipboard and, for a cut,
 * then removes what was copied. CopySection checks the set and, in selection mode, that something
 * is selected, then calls BuildSectionData under a wait cursor. BuildSectionData writes one header
 * and then one block per track through SectionWriter, packing each track with PackTo in section or
 * selection mode and recording how many Events a paste must reserve for that block. Only after the
 * clipboard has accepted the data does CopySection run CutSection or CutSelection, each inside a
 * single undo step.
 */
#include "clipboard/copysection.h"

#include <algorithm>
#include <memory>
#include <new>

#include "clipboard/instance.h"
#include "clipboard/sectiondata.h"
#include "clipboard/sectionedits.h"
#include "document/mididoc.h"
#include "platform/clipboard.h"
#include "platform/messages.h"
#include "song/pack.h"
#include "song/song.h"
#include "song/timemaps.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv {
namespace {

// The first allocation of the data, as a packed stream's.
constexpr size_t kFirstDataSize = 0xFE00;

bool InSong(const Song& song, const std::vector<int>& set)
{
    // Each index must pass IsTrackIndex and be no greater than trackCount; an empty set passes.
    return std::all_of(set.begin(), set.end(),
                       [&](int t) { return IsTrackIndex(t) && t <= song.trackCount; });
}

// The Events a paste must reserve for a block. A Program Change with a bank
// goes out as two bank controllers and the program; in a song whose patch
// set does not fold them back they come back as three Events.
int32_t SectionEventCount(const Song& song, const Track& t, Tick from, Tick to)
{
    // The count is kept in 64 bits and clamped to the largest int32, so a huge track cannot
    // overflow the block's count. For example, one Program Change with a bank, on a channel whose
    // bank method is 1, adds 3.
    int64_t count = 0;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const Event& e = t.events[size_t(i)];
        // Both ends are included, matching the from <= time <= to of the section.
        if (e.time < from || e.time > to)
            continue;
        ++count;
        if (e.Kind() == EventKind::PgmChg && e.Bank() >= 0) {
            const int method = BankMethodFor(song, t.port, e.Channel());
            count += method == 1 || method == 2 ? 2 : 0;
        }
    }
    return int32_t(std::min<int64_t>(count, 0x7FFFFFFF));
}

int32_t SelectedEventCount(const Track& t)
{
    int32_t count = 0;
    for (int32_t i = 0; i < t.eventCount; ++i)
        count += t.events[size_t(i)].Selected() ? 1 : 0;
    return count;
}

bool AnySelected(Song& song, const std::vector<int>& set)
{
    for (int track : set) {
        Track& t = song.tracks[track];
        // A track whose events cannot be built is passed over rather than making the whole check
        // fail.
        if (!t.eventsBuilt && t.HasStream() && BuildEvents(song, track) != 0)
            continue;
        if (t.eventsBuilt && SelectedEventCount(t) > 0)
            return true;
    }
    return false;
}

// To unset stands for the song's end.
Tick SectionEnd(Song& song, Tick to)
{
    return to == kOpenEnd ? SongLength(song) : to;
}

void CutSection(CMidiDoc& doc, const std::vector<int>& set, Tick from, Tick to)
{
    Song& song = doc.song();
    {
        // The undo step lives in its own block, so it is closed before the song-replaced hint is
        // sent.
        UndoStep step(song, "Cut Section");
        for (int track : set)
            DeleteSection(song, track, from, to);
    }
    doc.SongReplaced(false);
}

void CutSelection(CMidiDoc& doc, const std::vector<int>& set)
{
    Song& song = doc.song();
    // A selection cut sends no song-replaced hint; only the undo step records it.
    UndoStep step(song, "Delete Event");
    for (int track : set)
        DeleteSelectedEvents(song, track);
}

}  // namespace

bool BuildSectionData(Song& song, const std::vector<int>& set, Tick from, Tick to, SectionMode mode,
                      std::vector<uint8_t>& out)
{
    out.clear();
    if (!InSong(song, set))
        return false;
    const bool section = mode == SectionMode::Section;
    // A negative From starts at tick 0.
    from = std::max<Tick>(from, 0);
    // Selection mode keeps no range: To becomes 0, and the header length below is 0 as well.
    to = section ? SectionEnd(song, to) : 0;
    SectionHeader header;
    header.blockCount = int32_t(set.size());
    header.timebase = song.timebase;
    // The length counts both ends, so from 0 to 959 gives 960; it is worked out in 64 bits and
    // clamped to 0 to 0x7FFFFFFF.
    header.length = section ? int32_t(std::clamp<int64_t>(int64_t(to) - from + 1, 0, 0x7FFFFFFF)) : 0;
    header.instance = ProgramInstance();
    header.waveCount = song.waves.Count();
    bool ok = true;
    try {
        // The reserve, and any growth of the data later, may throw bad_alloc, which ends the build
        // as a plain failure.
        out.reserve(kFirstDataSize);
        SectionWriter writer(out);
        writer.Header(header);
        std::vector<uint8_t> stream;
        const PackMode pack = section ? PackMode::Section : PackMode::Selection;
        for (size_t k = 0; k < set.size() && ok; ++k) {
            const int track = set[k];
            Track& t = song.tracks[track];
            // ok is part of the loop condition, so the first track that fails ends the loop; the
            // same stream buffer is reused from one track to the next.
            ok = (t.eventsBuilt || BuildEvents(song, track) == 0) &&
                 PackTo(song, track, pack, from, to, stream) == 0 &&
                 writer.Block(stream, section ? SectionEventCount(song, t, from, to) : SelectedEventCount(t));
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        // Swapping with an empty vector frees the memory, which clear alone would keep.
        std::vector<uint8_t>().swap(out);
        return false;
    }
    // Gives back what the first reservation left unused.
    out.shrink_to_fit();
    return true;
}

bool CopySection(CMidiDoc& doc, const std::vector<int>& set, Tick from, Tick to, SectionMode mode,
                 Clipboard& clipboard, bool cut)
{
    Song& song = doc.song();
    if (set.empty() || !InSong(song, set))
        return false;
    if (mode == SectionMode::Selection && !AnySelected(song, set))
        return false;
    Messages* messages = song.messages;
    bool ok = false;
    {
        // The wait cursor is made only when there is a Messages object, and it ends with this
        // block, before any message is shown.
        std::unique_ptr<WaitCursor> wait;
        if (messages)
            wait = std::make_unique<WaitCursor>(*messages);
        std::vector<uint8_t> data;
        ok =
            BuildSectionData(song, set, from, to, mode, data) && clipboard.Put(kMimeSection, std::move(data));
    }
    if (!ok) {
        if (messages)
            messages->ShowInfo(290);
        return false;
    }
    if (!cut)
        return true;
    if (mode == SectionMode::Section)
        CutSection(doc, set, std::max<Tick>(from, 0), SectionEnd(song, to));
    else
        CutSelection(doc, set);
    return true;
}

}  // namespace kv
