/*
 * Writes the clipboard's data to a file and reads such a file back, refusing any bytes that are
 * not one whole clipboard form before the clipboard changes. A save takes the section data if the
 * clipboard has it, else the MIDI data, and writes it through AtomicFile. A load of a file, or of
 * bytes in memory, ends in PutChecked: ClassifyClipboardData looks for a whole MIDI header and
 * first track chunk, or a whole section, and the data is stored under the matching MIME type. Each
 * failure shows one message and returns false.
 */
#include "clipboard/clipfile.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "clipboard/sectiondata.h"
#include "files/atomicfile.h"
#include "files/bytesource.h"
#include "files/fileops.h"
#include "platform/clipboard.h"
#include "platform/messages.h"

namespace kv {
namespace {

// Reads four bytes as a big-endian number, so 00 00 00 06 gives 6; the caller must make sure that
// pos + 4 does not pass the end.
uint32_t Be32At(std::span<const uint8_t> data, size_t pos)
{
    return uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 | uint32_t(data[pos + 2]) << 8 |
           uint32_t(data[pos + 3]);
}

bool TagAt(std::span<const uint8_t> data, size_t pos, const char* tag)
{
    // The size is checked before size() - 4 is taken, so a span shorter than four bytes cannot
    // wrap the unsigned subtraction.
    return data.size() >= 4 && pos <= data.size() - 4 && std::memcmp(data.data() + pos, tag, 4) == 0;
}

// A header chunk that announces at least one track, and a whole track chunk
// right after it: what the song writer puts on the clipboard.
bool IsWholeMidi(std::span<const uint8_t> data)
{
    constexpr size_t kChunkHeader = 8;
    // At least 14 bytes are needed: the 8-byte chunk tag and length, then the 6 header bytes;
    // bytes 10 and 11 of the data are the header's track count.
    if (data.size() < kChunkHeader + 6 || !TagAt(data, 0, "MThd"))
        return false;
    const uint64_t headerLength = Be32At(data, 4);
    const uint16_t chunks = uint16_t(data[10] << 8 | data[11]);
    // The length is compared against size - 8 rather than added to 8, so a length near 4 GB cannot
    // overflow the check.
    if (headerLength < 6 || chunks == 0 || headerLength > data.size() - kChunkHeader)
        return false;
    // Since headerLength is at most size - 8, track is at most size, and size - track cannot wrap.
    // With the usual length of 6 the track chunk starts at byte 14.
    const size_t track = kChunkHeader + size_t(headerLength);
    if (data.size() - track < kChunkHeader || !TagAt(data, track, "MTrk"))
        return false;
    // Only the first track's bytes must be present; anything after them is allowed.
    return Be32At(data, track + 4) <= data.size() - track - kChunkHeader;
}

bool PutChecked(std::vector<uint8_t> data, Clipboard& clipboard, Messages& messages)
{
    // The data is classified before Put, so bytes that are refused never touch the clipboard.
    const ClipboardData form = ClassifyClipboardData(data);
    if (form == ClipboardData::None) {
        messages.ShowInfo(374);
        return false;
    }
    if (!clipboard.Put(form == ClipboardData::Midi ? kMimeMidi : kMimeSection, std::move(data))) {
        messages.ShowInfo(290);
        return false;
    }
    return true;
}

}  // namespace

ClipboardData ClassifyClipboardData(std::span<const uint8_t> data)
{
    if (IsWholeMidi(data))
        return ClipboardData::Midi;
    if (IsWholeSection(data))
        return ClipboardData::Section;
    return ClipboardData::None;
}

bool CanSaveClipboard(const Clipboard& clipboard)
{
    return clipboard.Has(kMimeSection) || clipboard.Has(kMimeMidi);
}

bool SaveClipboardFile(const std::string& path, const Clipboard& clipboard, Messages& messages, FileOps* ops)
{
    std::vector<uint8_t> data;
    // The MIDI data is fetched only when there is no section data, so a clipboard holding both
    // forms saves the section.
    if (!clipboard.Get(kMimeSection, data) && !clipboard.Get(kMimeMidi, data)) {
        messages.ShowInfo(294);
        return false;
    }
    FileOps real;
    // real is declared before file, so it lives at least as long as the writer that may refer to
    // it.
    AtomicFile file(ops ? *ops : real);
    // Each step runs only when the one before it succeeded; Abort is called whichever step failed.
    if (!file.Open(path) || !file.Write(data.data(), data.size()) || !file.Commit(false)) {
        file.Abort();
        messages.ShowInfo(296);
        return false;
    }
    return true;
}

bool LoadClipboardBytes(std::span<const uint8_t> data, Clipboard& clipboard, Messages& messages)
{
    return PutChecked(std::vector<uint8_t>(data.begin(), data.end()), clipboard, messages);
}

bool LoadClipboardFile(const std::string& path, Clipboard& clipboard, Messages& messages)
{
    FileSource in;
    if (!in.Open(path)) {
        messages.ShowInfo(373);
        return false;
    }
    const uint64_t size = in.Remaining();
    // The size is checked before anything is allocated, so an oversized file is refused without
    // any of it being read.
    if (size > kMostClipboardFileBytes) {
        messages.ShowInfo(374);
        return false;
    }
    std::vector<uint8_t> data;
    try {
        data.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        messages.ShowInfo(290);
        return false;
    }
    // A short read is reported with the same message as a file that cannot be opened.
    if (in.Read(data.data(), data.size()) != data.size()) {
        messages.ShowInfo(373);
        return false;
    }
    in.Close();
    return PutChecked(std::move(data), clipboard, messages);
}

}  // namespace kv
