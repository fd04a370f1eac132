#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

struct Song;
struct Track;

// What a run recorded, as Events: the record buffer's bytes built into a
// track of a song of its own, so that building and trimming them never
// touches the song being recorded into.
class RecordTake {
public:
    RecordTake();
    ~RecordTake();
    RecordTake(const RecordTake&) = delete;
    RecordTake& operator=(const RecordTake&) = delete;

    // Builds the Events from bytes (a track body) with the song's timebase.
    // False when they cannot be built; the take is then empty.
    bool Build(const Song& song, std::vector<uint8_t> bytes);
    int32_t Count() const;
    // The time of the first Event, 0 when there is none.
    int32_t FirstTime() const;
    // The end time of the take.
    int32_t Length() const;
    // Keeps only the Events with before <= time < after.
    void Trim(int32_t before, int32_t after);
    Track& Recorded();
    const Track& Recorded() const;
    void Clear();

private:
    std::unique_ptr<Song> m_song;
};

}  // namespace kv
