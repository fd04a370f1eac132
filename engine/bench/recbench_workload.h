#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::engine::bench {

// One message the benchmark plays into an input. Its bytes are unique
// within a few thousand neighbours, so that what arrives can be told apart
// from what was lost.
struct Message {
    uint8_t bytes[8] = {};
    uint8_t length = 0;
};

// count messages as a player and a controller would send them: in every 20,
// five note ons each followed by its note off, five controllers, four pitch
// bends and one short system exclusive message.
std::vector<Message> MakeWorkload(size_t count);

// What was received, in order, matched to what was sent: for each received
// item the index of the sent message it is, or -1 when it is none of them.
// A received item matches the next unmatched sent message with its bytes
// within the window; the sent messages skipped over are the lost ones.
std::vector<int64_t> MatchInOrder(const std::vector<Message>& sent,
                                  const std::vector<std::vector<uint8_t>>& received, size_t window = 4096);

}  // namespace kv::engine::bench
