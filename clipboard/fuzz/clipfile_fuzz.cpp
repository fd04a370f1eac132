// A clipboard file from hostile bytes: the loader's checks, then whatever
// it put on the clipboard pasted the way the program pastes it, tracks into
// a document, a section into as many selected tracks as it has blocks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "clipboard/clipfile.h"
#include "clipboard/pastesection.h"
#include "clipboard/sectiondata.h"
#include "clipboard/trackclip.h"
#include "document/mididoc.h"
#include "platform/clipboard.h"
#include "platform/fakemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"

namespace {

struct Document {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::SimulatedTime time;
    kv::SimulatedTimer timer{time};
    kv::CMidiDoc doc{messages, settings, time, timer};

    Document() { doc.OnNewDocument(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::MemoryClipboard clipboard;
    kv::FakeMessages messages;
    if (!kv::LoadClipboardBytes(std::span<const uint8_t>(data, size), clipboard, messages))
        return 0;
    Document d;
    kv::Song& song = d.doc.song();
    if (clipboard.Has(kv::kMimeMidi)) {
        song.currentTrack = 1;
        kv::PasteTracks(d.doc, clipboard);
        return 0;
    }
    kv::SectionHeader header;
    if (!kv::ReadSectionHeader(std::span<const uint8_t>(data, size), header) || header.blockCount > 16)
        return 0;
    song.trackCount = 1 + header.blockCount;
    for (int t = 1; t < song.trackCount; ++t)
        song.tracks[t].trackSelected = 1;
    kv::PasteSection(d.doc, clipboard);
    return 0;
}
