#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct Song;

// The Import System Exclusive dialog's two times, kept for the program run:
// the interval is proposed as an eighth of a quarter note the first time.
struct SysExImportTimes {
    int32_t first = 0;
    int32_t interval = -1;  // -1: not chosen yet

    int32_t Interval(int32_t timebase) const { return interval >= 0 ? interval : timebase / 8; }
};

// Reads a whole dump file; messages 303 (no such file), 304 (no memory) and
// 305 (a read failed) through the song's messages. False on failure.
bool ReadSysExFile(Song& song, const std::string& path, std::vector<uint8_t>& bytes);

// Inserts every complete message of bytes (the rule of FilterSysEx) into the
// track as a Sys Ex event, the first at first and each next one interval
// later, in one undo step "Import Sysex". Message 306 when the track cannot
// hold them, and then nothing changes. The number of events imported, or -1.
int32_t ImportSysEx(Song& song, int track, std::vector<uint8_t> bytes, int32_t first, int32_t interval);

}  // namespace kv
