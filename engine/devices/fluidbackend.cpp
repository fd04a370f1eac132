/*
 * Presents the built-in synthesiser as one output port, opened either for offline rendering or
 * through the first of m_drivers that opens. Opened keeps a short detail text naming the driver
 * and sets m_probed. OutputDetail therefore probes, by opening a throwaway synthesiser, only when
 * none of its own is open and nothing has been probed since the last Refresh.
 */
#include "engine/devices/fluidbackend.h"

#include <memory>

#include "engine/devices/audiodriver.h"
#include "engine/devices/offlinerender.h"
#include "engine/devices/synthout.h"

namespace kv::engine {

namespace {

constexpr const char* kNoAudio = "no audio output";

}  // namespace

// An empty list is replaced by DefaultAudioDrivers().
FluidBackend::FluidBackend(std::vector<std::string> drivers, const Clock* clock)
    : m_drivers(drivers.empty() ? DefaultAudioDrivers() : std::move(drivers)), m_clock(clock)
{
}

void FluidBackend::Opened(const std::string& driver)
{
    m_detail = driver.empty() ? kNoAudio : "audio: " + driver;
    m_probed = true;
}

MidiOut* FluidBackend::OpenOutput(int index, OpenResult* result)
{
    *result = OpenResult::NoDevice;
    m_openError.clear();
    if (index != 0)
        return nullptr;
    // Offline, no driver is opened and no open mark is set; the detail reads "audio: rendering"
    // and counts as probed.
    if (Offline().on) {
        SynthOut* synth = SynthOut::CreateOffline(Offline().soundFont, Offline().sampleRate);
        if (synth == nullptr) {
            m_openError = "The SoundFont could not be loaded.";
            *result = OpenResult::Failed;
            return nullptr;
        }
        Opened("rendering");
        Offline().synth = synth;
        *result = OpenResult::Ok;
        return synth;
    }
    std::unique_ptr<SynthOut> synth(SynthOut::Create(true, m_clock));
    if (!synth) {
        *result = OpenResult::Failed;
        return nullptr;
    }
    std::string tried;
    if (!synth->OpenAudio(m_drivers, &tried)) {
        m_openError = tried.empty() ? "No audio output is available."
                                    : "No audio output could be opened (tried " + tried + ").";
        // Marking the failure as probed keeps OutputDetail from trying the drivers again until
        // Refresh.
        Opened("");
        *result = OpenResult::Failed;
        return nullptr;
    }
    Opened(synth->Driver());
    // m_open holds the mark handed to the synthesiser only weakly, so it stays unexpired while
    // that mark is kept alive.
    auto mark = std::make_shared<int>(0);
    m_open = mark;
    synth->SetOpenMark(std::move(mark));
    *result = OpenResult::Ok;
    return synth.release();
}

const char* FluidBackend::OutputDetail(int index)
{
    if (index != 0)
        return "";
    if (m_open.expired() && !m_probed) {
        // Opening is the only sure test of a driver; the probe closes again
        // at once, so it loads no SoundFont.
        std::unique_ptr<SynthOut> synth(SynthOut::Create(false));
        std::string tried;
        Opened(synth && synth->OpenAudio(m_drivers, &tried) ? synth->Driver() : "");
    }
    return m_detail.c_str();
}

}  // namespace kv::engine
