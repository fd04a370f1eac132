#pragma once

#include <cstdint>
#include <vector>

namespace kv {

struct Song;

// The tracks a score prints when none are chosen: every track after the
// conductor that holds a note.
std::vector<int> TracksWithNotes(const Song& song);

// The end limit of a printed score: the largest length of the tracks.
int32_t LargestLength(const Song& song, const std::vector<int>& tracks);

// Measures from the first one (index from the song's first measure) up to
// the one holding the tick before end; at least 1.
int32_t MeasuresUpTo(const Song& song, int32_t firstMeasure, int32_t end);

}  // namespace kv
