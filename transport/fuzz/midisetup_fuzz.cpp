// Fuzzes the MIDI set-up's readers of hand-edited and typed text: the first
// byte picks the reader, the rest is its input. Stored reset strings are
// walked as a reset sends them (never past their end), remote control
// triggers read as two bytes or unassigned, typed Start Times land in their
// fields' ranges, typed reset text never gives more bytes than it can hold,
// and the program's settings files read, write and read again alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qsettingsfiles.h"
#include "song/timeconvert.h"
#include "transport/midilibrary.h"
#include "transport/midioptions.h"
#include "transport/remotecontrol.h"
#include "transport/resetpage.h"
#include "transport/resets.h"

namespace {

int32_t g_sent = 0;

int32_t CountShort(int32_t status, int32_t data1, int32_t data2)
{
    if (status < 0x80 || status > 0xEF || data1 < 0 || data1 > 255 || data2 < 0 || data2 > 255)
        abort();
    ++g_sent;
    return 1;
}

void Walk(const std::vector<uint8_t>& bytes)
{
    kv::MidiLibrary lib;
    lib.SendShort = CountShort;
    g_sent = 0;
    const int32_t reported = kv::SendChannelReset(lib, bytes, 15);
    // Every message takes at least two bytes of the string; a note-off walk
    // three for its 128 messages.
    if (reported != g_sent || size_t(g_sent) > bytes.size() / 2 + 128 * (bytes.size() / 3))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
        case 0:
            Walk(std::vector<uint8_t>(data + 1, data + size));
            break;
        case 1: {
            const kv::RemoteTrigger t = kv::ParseTrigger(text);
            if (t.data > 0x7F || kv::ParseTrigger(kv::FormatTrigger(t)) != t)
                abort();
            break;
        }
        case 2: {
            const uint32_t rate = data[0] / 5 % 4;
            const uint32_t t = kv::ParseStartTime(text, rate);
            if (kv::SmpteHours(t) > 23 || kv::SmpteMinutes(t) > 59 || kv::SmpteSeconds(t) > 59 ||
                kv::SmpteFrames(t) > (rate == 0   ? 23u
                                      : rate == 1 ? 24u
                                                  : 29u) ||
                kv::SmpteRateOf(t) != 0)
                abort();
            if (kv::ParseStartTime(kv::FormatStartTime(t), rate) != t)
                abort();
            break;
        }
        case 3: {
            std::vector<uint8_t> bytes;
            if (kv::ParseResetText(text, bytes)) {
                if (bytes.size() > text.size() / 2 + 1)
                    abort();
                std::vector<uint8_t> again;
                if (!kv::ParseResetText(kv::ResetText(bytes), again) || again != bytes)
                    abort();
            } else if (!bytes.empty()) {
                abort();
            }
            break;
        }
        default: {
            kv::QSettingsFiles::File file;
            file.Parse(text);
            const std::string written = file.Text();
            kv::QSettingsFiles::File again;
            again.Parse(written);
            if (again.Text() != written)
                abort();
            for (const auto& section : file.sections) {
                for (const auto& [key, raw] : section.keys) {
                    std::vector<uint8_t> bytes;
                    if (kv::QSettingsFiles::ParseByteArray(raw, bytes)) {
                        std::vector<uint8_t> back;
                        if (!kv::QSettingsFiles::ParseByteArray(kv::QSettingsFiles::ByteArrayText(bytes),
                                                                back) ||
                            back != bytes)
                            abort();
                    }
                    const std::string name = kv::QSettingsFiles::UnescapeKey(key);
                    if (kv::QSettingsFiles::UnescapeKey(kv::QSettingsFiles::EscapeKey(name)) != name)
                        abort();
                }
            }
            break;
        }
    }
    return 0;
}
