#pragma once

#include <cstdint>
#include <string>

namespace kv {
struct Song;
}

namespace kv::tool {

// Whether text can only be a time: digits and the time fields' separators.
bool IsTimeText(const std::string& text);

// A time as the position field takes it ("5.2:000", "12:000"), plain ticks
// (all digits), or measure:beat:tick ("5:2:000").
int32_t ParseToolTime(const Song& song, const std::string& text);

// "FROM..TO", each a time as above. False when the text has no "..", or
// either side is no time.
bool ParseToolRange(const Song& song, const std::string& text, int32_t& from, int32_t& to);

}  // namespace kv::tool
