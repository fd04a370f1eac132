#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/devices/device.h"

namespace kv::engine {

// The FluidSynth synthesiser as an output: messages go straight into the
// synthesiser, and the audio driver's thread renders through Render.
//
// While nothing sounds the synthesiser is not rendered at all: the driver
// gets silence, and the only cost left is the driver's own wake-ups. A
// message wakes rendering before the driver's next period.
class SynthOut final : public MidiOut {
public:
    // A synthesiser with the General MIDI SoundFont loaded (unless only its
    // audio driver is to be tried) and no audio driver yet; null when
    // FluidSynth cannot create one.
    static SynthOut* Create(bool loadSoundFont = true);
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

    // Real-time: FluidSynth takes its own short lock.
    bool Send(const uint8_t* bytes, size_t length) override;
    // True once the driver asks for audio at the stream's pace, that is once
    // the stream runs; a stream that is starting asks for its first periods
    // as fast as they come.
    bool Ready() const override { return m_ready.load(std::memory_order_acquire); }

    // Renders one period of frames into the two buffers (which the caller
    // has cleared); false when the synthesiser was silent and left alone.
    // On the audio thread.
    bool RenderPeriod(int frames, float* left, float* right);

private:
    SynthOut(fluid_settings_t* settings, fluid_synth_t* synth);
    static fluid_settings_t* NewSettings();
    static int Render(void* data, int frames, int nfx, float* fx[], int nout, float* out[]);
    void NotePace(int frames);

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
};

// The SoundFont the synthesiser loads: the one chosen, else the larger
// General MIDI bank when installed, else the small one; null when none
// exists.
const char* FindSoundFont();
// The SoundFont synthesisers load from now on; "" for the installed one.
void ChooseSoundFont(const std::string& path);

}  // namespace kv::engine
