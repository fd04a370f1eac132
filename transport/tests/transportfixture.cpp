/*
 * Helpers for the transport tests: a configuration string naming the capture port, a guard that
 * selects the virtual backends while it lives, and readers that turn the capture port's records
 * into hex text, with or without times.
 */
#include "transport/tests/transportfixture.h"

#include <cstdlib>

#include "song/timetext.h"

namespace kv::test {

std::string CaptureConfig()
{
    return "D0," + std::to_string(uint32_t(DeviceKeyOf("Kelvane Capture")));
}

VirtualBackends::VirtualBackends()
{
    setenv("KVMIDI_BACKENDS", "virtual", 1);
}

VirtualBackends::~VirtualBackends()
{
    unsetenv("KVMIDI_BACKENDS");
}

std::vector<TimedMessage> CapturedTimedMessages(const MidiLibrary& lib)
{
    std::vector<TimedMessage> out;
    // A library without the capture functions yields an empty list.
    if (!lib.CaptureCount || !lib.CaptureRead)
        return out;
    const uint32_t n = lib.CaptureCount();
    for (uint32_t i = 0; i < n; ++i) {
        MidiLibCaptureRecord r{};
        // Records that fail to read are skipped.
        if (!lib.CaptureRead(i, &r))
            continue;
        // Only the first 12 bytes of a record are shown.
        std::string text = FormatHexBytes(r.bytes, r.length < 12 ? r.length : 12, true);
        if (!text.empty() && text.back() == ' ')
            text.pop_back();
        out.push_back({r.timeUs, text});
    }
    return out;
}

std::vector<std::string> CapturedMessages(const MidiLibrary& lib)
{
    std::vector<std::string> out;
    for (TimedMessage& m : CapturedTimedMessages(lib))
        out.push_back(std::move(m.text));
    return out;
}

}  // namespace kv::test
