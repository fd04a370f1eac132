#include "engine/devices/synthout.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/devices/audiodriver.h"
#include "engine/devices/offlinerender.h"

namespace kv::engine {

namespace {

const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// How long rendering goes on after the last voice ended: the chorus still
// rings from its delay lines (reverb is off).
constexpr double kTailSeconds = 0.5;

// Added to the period's latency, so that a message the engine's timer sends
// a little late, or a driver that asks for its period a little early, still
// finds its frame.
constexpr int64_t kMarginUs = 1000;

int64_t SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether this FluidSynth was built with the driver: setting an unknown
// driver's name is not refused, only its opening fails.
bool DriverBuiltIn(fluid_settings_t* settings, const std::string& driver)
{
    struct Search {
        const std::string* name;
        bool found;
    } search{&driver, false};
    fluid_settings_foreach_option(settings, "audio.driver", &search,
                                  [](void* data, const char*, const char* option) {
                                      auto* s = static_cast<Search*>(data);
                                      s->found = s->found || *s->name == option;
                                  });
    return search.found;
}

std::string& ChosenSoundFont()
{
    static std::string chosen;
    return chosen;
}

}  // namespace

void ChooseSoundFont(const std::string& path)
{
    ChosenSoundFont() = path;
}

const char* FindSoundFont()
{
    if (!ChosenSoundFont().empty() && access(ChosenSoundFont().c_str(), R_OK) == 0)
        return ChosenSoundFont().c_str();
    for (const char* path : kSoundFonts)
        if (access(path, R_OK) == 0)
            return path;
    return nullptr;
}

namespace {

// Plays one MIDI message on the synthesiser; false for one it cannot take.
bool PlayOnSynth(fluid_synth_t* synth, const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return false;
    uint8_t status = bytes[0];
    if (status == 0xF0) {
        if (length < 2)
            return false;
        size_t body = length - 1 - (bytes[length - 1] == 0xF7 ? 1 : 0);
        return fluid_synth_sysex(synth, reinterpret_cast<const char*>(bytes + 1), static_cast<int>(body),
                                 nullptr, nullptr, nullptr, 0) == FLUID_OK;
    }
    if (status == 0xFF)
        return fluid_synth_system_reset(synth) == FLUID_OK;
    if (status < 0x80 || status >= 0xF0)
        return true;  // real-time and common: nothing to do
    int channel = status & 0x0F;
    int d1 = length > 1 ? bytes[1] & 0x7F : 0;
    int d2 = length > 2 ? bytes[2] & 0x7F : 0;
    switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, d1);
            return true;
        case 0x90:
            if (d2 == 0)
                fluid_synth_noteoff(synth, channel, d1);
            else
                fluid_synth_noteon(synth, channel, d1, d2);
            return true;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, d1, d2);
            return true;
        case 0xB0:
            fluid_synth_cc(synth, channel, d1, d2);
            return true;
        case 0xC0:
            fluid_synth_program_change(synth, channel, d1);
            return true;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, d1);
            return true;
        default:
            fluid_synth_pitch_bend(synth, channel, d1 | (d2 << 7));
            return true;
    }
}

}  // namespace

fluid_settings_t* SynthOut::NewSettings()
{
    // Probing drivers that are absent logs errors; they are expected here and
    // the engine reports its own failures.
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr)
        return nullptr;
    fluid_settings_setstr(settings, "synth.midi-bank-select", "gm");
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    return settings;
}

SynthOut* SynthOut::Create(bool loadSoundFont, const Clock* clock)
{
    fluid_settings_t* settings = NewSettings();
    if (settings == nullptr)
        return nullptr;
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr) {
        delete_fluid_settings(settings);
        return nullptr;
    }
    // Without a SoundFont the synthesiser still takes every message; it is
    // silent, which is better than refusing the configuration.
    const char* font = loadSoundFont ? FindSoundFont() : nullptr;
    if (font != nullptr)
        fluid_synth_sfload(synth, font, 1);
    auto* out = new SynthOut(settings, synth);
    if (clock != nullptr) {
        out->m_clock = clock;
        out->m_queue = std::make_unique<uint8_t[]>(kQueueBytes + kQueueBytes / 2);
    }
    return out;
}

SynthOut* SynthOut::CreateOffline(const std::string& soundFont, double sampleRate)
{
    const char* found = FindSoundFont();
    const std::string font = !soundFont.empty() ? soundFont : found != nullptr ? found : "";
    fluid_settings_t* settings = NewSettings();
    if (settings == nullptr)
        return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    // One rendering thread: the same song gives the same samples every time.
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr || font.empty() || fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
        if (synth != nullptr)
            delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return nullptr;
    }
    auto* out = new SynthOut(settings, synth);
    // Blocks are asked for as the caller renders them, never at a stream's
    // pace: the synthesiser is ready at once.
    out->m_ready.store(true, std::memory_order_release);
    return out;
}

SynthOut::SynthOut(fluid_settings_t* settings, fluid_synth_t* synth) : m_settings(settings), m_synth(synth)
{
    fluid_settings_getnum(settings, "synth.sample-rate", &m_sampleRate);
    m_tailFrames = static_cast<int64_t>(m_sampleRate * kTailSeconds);
    m_quietFrames = m_tailFrames;
}

SynthOut::~SynthOut()
{
    if (Offline().synth == this)
        Offline().synth = nullptr;
    if (m_audio)
        delete_fluid_audio_driver(m_audio);
    delete_fluid_synth(m_synth);
    delete_fluid_settings(m_settings);
}

bool SynthOut::OpenAudio(const std::vector<std::string>& drivers, std::string* tried)
{
    auto usable = [this](const std::string& driver) {
        // A driver this FluidSynth was built without is not tried at all.
        return DriverBuiltIn(m_settings, driver) && AudioDriverUsable(driver);
    };
    auto open = [this](const std::string& driver) {
        fluid_settings_setstr(m_settings, "audio.driver", driver.c_str());
        m_audio = new_fluid_audio_driver2(m_settings, &SynthOut::Render, this);
        return m_audio != nullptr;
    };
    int chosen = ChooseAudioDriver(drivers, usable, open, tried);
    if (chosen < 0)
        return false;
    m_driver = drivers[chosen];
    return true;
}

bool SynthOut::Send(const uint8_t* bytes, size_t length)
{
    return SendAt(bytes, length, m_clock != nullptr ? m_clock->NowUs() : 0);
}

bool SynthOut::SendAt(const uint8_t* bytes, size_t length, int64_t dueUs)
{
    if (m_clock == nullptr || length > kQueueBytes / 2 - sizeof(Queued)) {
        // Without a time line, or too large to queue (a bulk dump): at once.
        bool ok = PlayOnSynth(m_synth, bytes, length);
        m_wake.store(true, std::memory_order_release);
        return ok;
    }
    if (length == 0 || m_sending.test_and_set(std::memory_order_acquire))
        return false;
    const size_t head = m_queueHead.load(std::memory_order_relaxed);
    const size_t tail = m_queueTail.load(std::memory_order_acquire);
    const bool room = kQueueBytes - (head - tail) >= sizeof(Queued) + length;
    if (room) {
        const Queued q{dueUs, static_cast<uint32_t>(length)};
        auto write = [&](size_t at, const void* from, size_t n) {
            const auto* src = static_cast<const uint8_t*>(from);
            const size_t first = std::min(n, kQueueBytes - at % kQueueBytes);
            std::memcpy(m_queue.get() + at % kQueueBytes, src, first);
            std::memcpy(m_queue.get(), src + first, n - first);
        };
        write(head, &q, sizeof q);
        write(head + sizeof q, bytes, length);
        m_queueHead.store(head + sizeof q + length, std::memory_order_release);
        m_wake.store(true, std::memory_order_release);
    }
    m_sending.clear(std::memory_order_release);
    return room;
}

size_t SynthOut::QueueRead(size_t at, void* dest, size_t n) const
{
    auto* to = static_cast<uint8_t*>(dest);
    const size_t first = std::min(n, kQueueBytes - at % kQueueBytes);
    std::memcpy(to, m_queue.get() + at % kQueueBytes, first);
    std::memcpy(to + first, m_queue.get(), n - first);
    return n;
}

void SynthOut::Process(int frames, float* left, float* right)
{
    if (frames <= 0)
        return;
    // The effects are mixed into the dry signal, as FluidSynth's own
    // rendering does for drivers without effect buffers.
    float* out[2] = {left, right};
    float* fx[4] = {left, right, left, right};
    fluid_synth_process(m_synth, frames, 4, fx, 2, out);
}

bool SynthOut::RenderPeriod(int frames, float* left, float* right)
{
    return RenderPeriodAt(frames, left, right, 0);
}

bool SynthOut::RenderPeriodAt(int frames, float* left, float* right, int64_t startUs)
{
    const bool queued = m_queue != nullptr && m_queueHead.load(std::memory_order_acquire) !=
                                                  m_queueTail.load(std::memory_order_relaxed);
    if (m_wake.exchange(false, std::memory_order_acq_rel) || queued ||
        fluid_synth_get_active_voice_count(m_synth) > 0)
        m_quietFrames = 0;
    if (m_quietFrames >= m_tailFrames)
        return false;
    m_quietFrames += frames;
    const int64_t endUs = startUs + static_cast<int64_t>(frames * 1e6 / m_sampleRate);
    int done = 0;
    while (m_queue != nullptr) {
        const size_t tail = m_queueTail.load(std::memory_order_relaxed);
        const size_t head = m_queueHead.load(std::memory_order_acquire);
        if (head - tail < sizeof(Queued))
            break;
        Queued q;
        QueueRead(tail, &q, sizeof q);
        if (q.dueUs >= endUs)
            break;  // a later period's
        // Rounded down: the frame the time falls in. A late message plays at
        // once, and none before the one played last.
        const int64_t frame =
            q.dueUs <= startUs
                ? 0
                : static_cast<int64_t>(static_cast<double>(q.dueUs - startUs) * m_sampleRate / 1e6);
        const int at = static_cast<int>(std::clamp<int64_t>(frame, done, frames));
        Process(at - done, left + done, right + done);
        done = at;
        // The rest of the ring holds at least half its size past the end,
        // so the message is read out whole.
        uint8_t* message = m_queue.get() + kQueueBytes;
        QueueRead(tail + sizeof q, message, q.length);
        PlayOnSynth(m_synth, message, q.length);
        m_queueTail.store(tail + sizeof q + q.length, std::memory_order_release);
    }
    Process(frames - done, left + done, right + done);
    return true;
}

int64_t SynthOut::PeriodStart(int frames)
{
    const int64_t now = m_clock->NowUs();
    const int64_t periodUs = static_cast<int64_t>(frames * 1e6 / m_sampleRate);
    // Drivers ask with some jitter, and some ask for a few periods at once
    // now and then: the time of a call is where the calls before put it,
    // corrected a sixteenth of the way towards now, and taken afresh after
    // a gap or a burst.
    const int64_t expected = m_callUs + periodUs;
    if (!m_callKnown || now - expected > 2 * periodUs || expected - now > 2 * periodUs)
        m_callUs = now;
    else
        m_callUs = expected + (now - expected) / 16;
    m_callKnown = true;
    // What is asked for now sounds one period on; it stands for the period
    // before now, less the margin.
    return m_callUs - periodUs - kMarginUs;
}

void SynthOut::NotePace(int frames)
{
    if (m_ready.load(std::memory_order_relaxed))
        return;
    int64_t now = SteadyUs();
    int64_t periodUs = static_cast<int64_t>(frames * 1e6 / m_sampleRate);
    if (m_lastCallUs != 0 && now - m_lastCallUs >= periodUs / 2)
        m_ready.store(true, std::memory_order_release);
    m_lastCallUs = now;
}

int SynthOut::Render(void* data, int frames, int nfx, float* fx[], int nout, float* out[])
{
    auto* self = static_cast<SynthOut*>(data);
    self->NotePace(frames);
    for (int i = 0; i < nout; ++i)
        memset(out[i], 0, sizeof(float) * static_cast<size_t>(frames));
    for (int i = 0; i < nfx; ++i)
        if (fx[i] != nullptr)
            memset(fx[i], 0, sizeof(float) * static_cast<size_t>(frames));
    if (nout < 2)
        return FLUID_OK;
    if (self->m_clock != nullptr)
        self->RenderPeriodAt(frames, out[0], out[1], self->PeriodStart(frames));
    else
        self->RenderPeriod(frames, out[0], out[1]);
    return FLUID_OK;
}

}  // namespace kv::engine
