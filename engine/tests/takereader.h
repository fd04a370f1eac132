#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/exports.h"
#include "engine/tests/takeparse.h"

namespace kv::engine::testing {

// Reads track data as a Standard MIDI File reader would; fails the test on
// anything malformed.
inline std::vector<TakeEvent> ReadTake(const std::vector<uint8_t>& data)
{
    std::string fault;
    std::vector<TakeEvent> events = ParseTake(data, &fault);
    if (!fault.empty())
        ADD_FAILURE() << fault;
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
