#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/devices/device.h"

namespace kv::engine {

// The FluidSynth synthesiser as an output, rendered on the audio driver's
// thread through Render. Given the engine's clock, it places each message at
// the sample its due time falls on, one period of audio later than that
// time, so that every message has the same latency whatever the period
// (FluidSynth starts what a message does at its next 64-frame block);
// without one, messages go straight into the synthesiser.
//
// While nothing sounds the synthesiser is not rendered at all: the driver
// gets silence, and the only cost left is the driver's own wake-ups. A
// message wakes rendering before the driver's next period.
class SynthOut final : public MidiOut {
public:
    // A synthesiser with the General MIDI SoundFont loaded (unless only its
    // audio driver is to be tried) and no audio driver yet; null when
    // FluidSynth cannot create one. clock: the engine's, for placing
    // messages in time (null: as they come).
    static SynthOut* Create(bool loadSoundFont = true, const Clock* clock = nullptr);
    // A synthesiser that renders to a file: no audio driver, at sampleRate,
    // with soundFont (empty: FindSoundFont's); the caller renders each block
    // with RenderPeriod. Null when it cannot be created or the SoundFont
    // does not load.
    static SynthOut* CreateOffline(const std::string& soundFont, double sampleRate);
    ~SynthOut() override;
    SynthOut(const SynthOut&) = delete;
    SynthOut& operator=(const SynthOut&) = delete;

    // Opens the first audio driver of the list that works here (see
    // ChooseAudioDriver); false when none does, with the drivers tried.
    bool OpenAudio(const std::vector<std::string>& drivers, std::string* tried);
    // The driver rendering, or "" before OpenAudio succeeded.
    const std::string& Driver() const { return m_driver; }
    // Kept for as long as this synthesiser is open, so its back-end can tell.
    void SetOpenMark(std::shared_ptr<void> mark) { m_openMark = std::move(mark); }

    // Real-time: no allocation, no lock, no wait (FluidSynth's own short
    // lock without a clock). A full queue, or another sender inside at the
    // same moment, is a refusal the engine retries.
    bool Send(const uint8_t* bytes, size_t length) override;
    bool SendAt(const uint8_t* bytes, size_t length, int64_t dueUs) override;
    // True once the driver asks for audio at the stream's pace, that is once
    // the stream runs; a stream that is starting asks for its first periods
    // as fast as they come.
    bool Ready() const override { return m_ready.load(std::memory_order_acquire); }

    // Renders one period of frames into the two buffers (which the caller
    // has cleared); false when the synthesiser was silent and left alone.
    // On the audio thread. startUs: the engine time of the first frame;
    // queued messages due before the period's end are played at their
    // frames (late ones at once), later ones wait.
    bool RenderPeriod(int frames, float* left, float* right);
    bool RenderPeriodAt(int frames, float* left, float* right, int64_t startUs);

private:
    SynthOut(fluid_settings_t* settings, fluid_synth_t* synth);
    static fluid_settings_t* NewSettings();
    static int Render(void* data, int frames, int nfx, float* fx[], int nout, float* out[]);
    void NotePace(int frames);
    // The engine time the period the driver asks for now stands for.
    int64_t PeriodStart(int frames);
    void Process(int frames, float* left, float* right);

    // Messages between the senders and the audio thread: a header and the
    // bytes, in a ring that one sender at a time writes and the audio thread
    // reads.
    struct Queued {
        int64_t dueUs;
        uint32_t length;
    };
    static constexpr size_t kQueueBytes = 64 * 1024;
    size_t QueueRead(size_t at, void* dest, size_t n) const;

    fluid_settings_t* m_settings;
    fluid_synth_t* m_synth;
    fluid_audio_driver_t* m_audio = nullptr;
    std::string m_driver;
    std::shared_ptr<void> m_openMark;
    double m_sampleRate = 44100.0;
    // Audio thread only.
    int64_t m_quietFrames = 0;
    int64_t m_tailFrames = 0;
    int64_t m_lastCallUs = 0;
    // Set by Send, taken by the audio thread.
    std::atomic<bool> m_wake{false};
    std::atomic<bool> m_ready{false};
    const Clock* m_clock = nullptr;
    std::unique_ptr<uint8_t[]> m_queue;
    std::atomic<size_t> m_queueHead{0};  // written by the sender: bytes ever written
    std::atomic<size_t> m_queueTail{0};  // written by the audio thread: bytes ever read
    std::atomic_flag m_sending = ATOMIC_FLAG_INIT;
    // Audio thread only: the smoothed time of the driver's calls.
    int64_t m_callUs = 0;
    bool m_callKnown = false;
};

// The SoundFont the synthesiser loads: the one chosen, else the larger
// General MIDI bank when installed, else the small one; null when none
// exists.
const char* FindSoundFont();
// The SoundFont synthesisers load from now on; "" for the installed one.
void ChooseSoundFont(const std::string& path);

}  // namespace kv::engine
