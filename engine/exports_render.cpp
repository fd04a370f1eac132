// Rendering a run of the built-in synthesiser to a file, on simulated time.
#include <fluidsynth.h>

#include <cstring>

#include "engine/devices/offlinerender.h"
#include "engine/devices/synthout.h"
#include "engine/errors.h"
#include "engine/exports.h"

namespace kv::engine {

// Only records the request in the shared offline-render state after checking it. Rates outside
// 8000 to 192000 fail with kErrInvalidRequest, and a null or empty soundFont skips the file check
// and is stored as an empty string.
int32_t MidiLibRenderStart(const char* soundFont, int32_t sampleRate)
{
    if (sampleRate < 8000 || sampleRate > 192000) {
        SetError(kErrInvalidRequest);
        return 0;
    }
    const std::string font = soundFont != nullptr ? soundFont : "";
    // A file that is no SoundFont is the caller's to report.
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    if (!font.empty() && !fluid_is_soundfont(font.c_str())) {
        SetError(kErrFilesMissing);
        return 0;
    }
    OfflineRender& render = Offline();
    render.on = true;
    render.soundFont = font;
    render.sampleRate = sampleRate;
    return 1;
}

int32_t MidiLibRenderFrames(float* left, float* right, int32_t frames)
{
    SynthOut* synth = Offline().synth;
    if (synth == nullptr || left == nullptr || right == nullptr || frames <= 0) {
        SetError(kErrInvalidRequest);
        return 0;
    }
    // Both buffers must hold at least frames floats. They are zeroed here, before the synth held
    // in the offline state renders into them.
    std::memset(left, 0, sizeof(float) * size_t(frames));
    std::memset(right, 0, sizeof(float) * size_t(frames));
    synth->RenderPeriod(frames, left, right);
    return 1;
}

// Uses the same file check as MidiLibRenderStart, but the font goes to ChooseSoundFont instead of
// into the render state.
int32_t MidiLibSetSoundFont(const char* path)
{
    const std::string font = path != nullptr ? path : "";
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    if (!font.empty() && !fluid_is_soundfont(font.c_str())) {
        SetError(kErrFilesMissing);
        return 0;
    }
    ChooseSoundFont(font);
    return 1;
}

// Only the flag and the font are reset; the stored sample rate stays as it was.
void MidiLibRenderStop()
{
    OfflineRender& render = Offline();
    render.on = false;
    render.soundFont.clear();
}

}  // namespace kv::engine
