#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv {

// One wave's sound as an output played it, on the clock the output keeps.
struct WavePlayed {
    int32_t wave;
    int64_t startUs;
    int64_t stopUs;  // -1 while it plays

    bool operator==(const WavePlayed&) const = default;
};

// What opening a wave output gave.
enum class WaveOpen {
    Opened,
    BadFormat,  // no output plays this format
    Busy,       // the output is in use by another wave
    NoMemory,
    Failed,  // anything else; the device's ErrorText says what
};

// Hears that a wave's sound has ended: played to its end or reset. Called on
// any thread (an output's feeder, the window thread); it must only queue the
// report for the window thread.
class WaveDoneSink {
public:
    virtual ~WaveDoneSink() = default;
    virtual void WaveFinished(int32_t wave) = 0;
};

// One opened output holding one wave's sound. Destroying it closes the output.
class WaveStream {
public:
    virtual ~WaveStream() = default;
    // Starts the paused sound.
    virtual bool Resume() = 0;
    // Stops the sound, played or not; the done report follows as for a
    // sound that ended.
    virtual bool Reset() = 0;
    virtual std::string ErrorText() const = 0;
};

// The wave output of the platform: every wave opens a stream of its own.
class WaveOutputDevice {
public:
    virtual ~WaveOutputDevice() = default;
    // Opens an output for format (a "fmt " chunk), paused, with the whole of
    // samples queued, so that Resume only has to start it. The samples must
    // stay until the stream is destroyed. done hears of the end, with wave.
    virtual WaveOpen Open(std::span<const uint8_t> format, std::span<const uint8_t> samples, int32_t wave,
                          WaveDoneSink& done, std::unique_ptr<WaveStream>& stream) = 0;
    // The text of the last failed Open.
    virtual std::string ErrorText() const = 0;
    // Called on the window thread at each wake-up; a device that keeps its
    // own time (the virtual one) reports finished sounds here.
    virtual void Poll() {}
    // Every wave started, in order; an output that keeps no record gives none.
    virtual std::vector<WavePlayed> Played() const { return {}; }
};

}  // namespace kv
