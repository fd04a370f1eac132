#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::engine::testing {

// One event of recorded track data: its absolute tick and its bytes with the
// status written out (running status resolved); a system exclusive event
// keeps its F0 or F7 and its payload, the end of track is FF 2F.
struct TakeEvent {
    int64_t tick;
    std::vector<uint8_t> bytes;
    bool operator==(const TakeEvent&) const = default;
};

// Reads track data as a Standard MIDI File reader would. On anything
// malformed, fault tells what and where, and the events before it are
// returned.
inline std::vector<TakeEvent> ParseTake(const std::vector<uint8_t>& data, std::string* fault)
{
    std::vector<TakeEvent> events;
    fault->clear();
    size_t p = 0;
    int64_t tick = 0;
    uint8_t running = 0;
    auto quantity = [&](uint32_t* value) {
        *value = 0;
        for (int i = 0; i < 4 && p < data.size(); ++i) {
            uint8_t b = data[p++];
            *value = *value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    while (p < data.size()) {
        uint32_t delta;
        if (!quantity(&delta)) {
            *fault = "delta cut off at " + std::to_string(p);
            break;
        }
        tick += delta;
        if (p >= data.size()) {
            *fault = "event cut off at " + std::to_string(p);
            break;
        }
        uint8_t status = data[p];
        TakeEvent e{tick, {}};
        if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
            ++p;
            e.bytes.push_back(status);
            if (status == 0xFF && p < data.size())
                e.bytes.push_back(data[p++]);
            uint32_t length;
            if (!quantity(&length) || p + length > data.size()) {
                *fault = "length past the end at " + std::to_string(p);
                break;
            }
            e.bytes.insert(e.bytes.end(), data.begin() + p, data.begin() + p + length);
            p += length;
            running = 0;
        } else {
            if (status & 0x80) {
                running = status;
                ++p;
            } else if (running == 0) {
                *fault = "data without status at " + std::to_string(p);
                break;
            }
            int n = (running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0 ? 1 : 2;
            if (p + n > data.size()) {
                *fault = "message cut off at " + std::to_string(p);
                break;
            }
            e.bytes.push_back(running);
            e.bytes.insert(e.bytes.end(), data.begin() + p, data.begin() + p + n);
            p += n;
        }
        events.push_back(e);
    }
    return events;
}

}  // namespace kv::engine::testing
