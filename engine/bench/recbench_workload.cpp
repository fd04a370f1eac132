/*
 * Builds the benchmark's MIDI stream and pairs what arrives with what was sent. MakeWorkload
 * derives every message from its index alone, so one count always gives the same bytes, and the
 * index's 7-bit pieces ride in the data bytes. MatchInOrder walks the received items once with a
 * cursor into the sent list that only moves forward, so the matched indices always rise.
 */
#include "engine/bench/recbench_workload.h"

#include <algorithm>
#include <cstring>

namespace kv::engine::bench {

std::vector<Message> MakeWorkload(size_t count)
{
    // Controllers a keyboard typically sends: modulation, volume, pan,
    // expression, sustain, brightness.
    static const uint8_t kControllers[] = {1, 7, 10, 11, 64, 74};
    std::vector<Message> out(count);
    for (size_t i = 0; i < count; ++i) {
        Message& m = out[i];
        // The index is split into three 7-bit pieces so each stays below 0x80, as MIDI data bytes
        // must; for example i = 200 gives low 72, mid 1, high 0.
        const uint8_t low = static_cast<uint8_t>(i & 0x7F);
        const uint8_t mid = static_cast<uint8_t>((i >> 7) & 0x7F);
        const uint8_t high = static_cast<uint8_t>((i >> 14) & 0x7F);
        // Groups of four share a channel and a key: on, controller, off, bend.
        const size_t group = i / 4;
        const uint8_t channel = static_cast<uint8_t>(group % 4);
        const uint8_t key = static_cast<uint8_t>(group % 128);
        // Since 19 % 4 is 3, every system exclusive message takes the place of a pitch bend, which
        // leaves four bends in each 20.
        if (i % 20 == 19) {
            const uint8_t dump[] = {0xF0, 0x7D, low, mid, high, 0xF7};
            memcpy(m.bytes, dump, sizeof dump);
            m.length = sizeof dump;
            continue;
        }
        switch (i % 4) {
            // The range 1 to 127 keeps the velocity off 0, which a receiver reads as a note off.
            case 0:  // a velocity that is never 0, changing every 512 groups
                m.bytes[0] = 0x90 | channel;
                m.bytes[1] = key;
                m.bytes[2] = static_cast<uint8_t>(1 + (group / 128) % 127);
                break;
            case 1:
                m.bytes[0] = 0xB0 | channel;
                m.bytes[1] = kControllers[group % std::size(kControllers)];
                m.bytes[2] = low;
                break;
            case 2:
                m.bytes[0] = 0x80 | channel;
                m.bytes[1] = key;
                m.bytes[2] = 64;
                break;
            default:
                m.bytes[0] = 0xE0 | channel;
                m.bytes[1] = low;
                m.bytes[2] = mid;
                break;
        }
        m.length = 3;
    }
    return out;
}

std::vector<int64_t> MatchInOrder(const std::vector<Message>& sent,
                                  const std::vector<std::vector<uint8_t>>& received, size_t window)
{
    std::vector<int64_t> match(received.size(), -1);
    size_t next = 0;
    for (size_t r = 0; r < received.size(); ++r) {
        const std::vector<uint8_t>& bytes = received[r];
        // The search ends at window messages past the cursor, so an item that matches nothing
        // costs at most window comparisons and leaves next where it was for the items after it.
        const size_t end = std::min(sent.size(), next + window);
        for (size_t s = next; s < end; ++s) {
            if (sent[s].length == bytes.size() && std::equal(bytes.begin(), bytes.end(), sent[s].bytes)) {
                match[r] = static_cast<int64_t>(s);
                next = s + 1;
                break;
            }
        }
    }
    return match;
}

}  // namespace kv::engine::bench
