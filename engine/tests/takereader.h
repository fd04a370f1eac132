#pragma once

#include <cstdint>
#include <vector>

#include "engine/exports.h"

namespace kv::engine::testing {

// One event of recorded track data: its absolute tick and its bytes with the
// status written out (running status resolved); a system exclusive event
// keeps its F0 or F7 and its payload, the end of track is FF 2F.
struct TakeEvent {
    int64_t tick;
    std::vector<uint8_t> bytes;
    bool operator==(const TakeEvent&) const = default;
};

// Reads track data as a Standard MIDI File reader would; fails the test on
// anything malformed.
inline std::vector<TakeEvent> ReadTake(const std::vector<uint8_t>& data)
{
    std::vector<TakeEvent> events;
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
            ADD_FAILURE() << "delta cut off at " << p;
            break;
        }
        tick += delta;
        if (p >= data.size()) {
            ADD_FAILURE() << "event cut off at " << p;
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
                ADD_FAILURE() << "length past the end at " << p;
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
                ADD_FAILURE() << "data without status at " << p;
                break;
            }
            int n = (running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0 ? 1 : 2;
            if (p + n > data.size()) {
                ADD_FAILURE() << "message cut off at " << p;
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

// The first count bytes of an engine block.
inline std::vector<uint8_t> BlockBytes(uint32_t handle, uint32_t count)
{
    std::vector<uint8_t> bytes(count);
    if (count > 0 && MidiLibReadBlock(bytes.data(), handle, count) != 1)
        ADD_FAILURE() << "cannot read block " << handle;
    return bytes;
}

}  // namespace kv::engine::testing
