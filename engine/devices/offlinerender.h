#pragma once

#include <mutex>
#include <string>

namespace kv::engine {

class SynthOut;

// Rendering to a file: while on, the built-in synthesiser opens without an
// audio driver, at the rate and with the SoundFont asked for, and the one
// open is rendered block by block by the caller (MidiLibRenderFrames).
// Window thread only.
struct OfflineRender {
    bool on = false;
    std::string soundFont;  // empty: the one Play uses
    double sampleRate = 48000.0;
    SynthOut* synth = nullptr;  // the synthesiser open in this mode
};

OfflineRender& Offline();

}  // namespace kv::engine
