#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

class Messages;
struct Song;

// What to render: the file, its format and the part of the song.
struct RenderRequest {
    std::string out;  // .wav or .flac
    int32_t sampleRate = 44100;
    int32_t bits = 16;         // 16 or 24
    int32_t from = 0;          // the first tick
    int32_t to = -1;           // the tick the run stops at; -1: the song's end
    double tailSeconds = 2.0;  // after the run, for the sound to ring out
    std::string soundFont;     // empty: the one Play uses
};

enum class RenderOutcome { Written, Failed, Cancelled };

struct RenderResult {
    RenderOutcome outcome = RenderOutcome::Failed;
    int64_t frames = 0;
    double Seconds(int32_t sampleRate) const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }
};

// How far the render is, 0..1, from time to time; answering false cancels
// it.
using RenderProgress = std::function<bool(double fraction)>;

// Plays the song through the program's transport (packing, mute and solo,
// chase, tempo map, loops and delays) into the built-in synthesiser on
// simulated time, as fast as the machine allows, and writes what it sounds
// to request.out. Each block of the synthesiser is rendered after the
// events due by its first sample were sent, so every note starts within
// one block of its time. The file appears only when it is whole. Failures
// are shown through messages: 221 when the file cannot be created, 222 on a
// write error, 400 when the SoundFont does not load, 401 when the range
// ends before it starts; the engine's own otherwise.
RenderResult RenderSong(Song& song, Messages& messages, const RenderRequest& request,
                        const RenderProgress& progress = {});

}  // namespace kv
