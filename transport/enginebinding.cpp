/*
 * Loads the MIDI engine library, checks its info block for compatibility, opens the configured
 * devices and keeps the main thread's connection to the engine. GetInfo loads on demand, so
 * Configure can be the first call; it initialises the engine, then connects through
 * ApplyMidiSettings, which pushes the connection settings and flags. The engine calls Post when
 * messages are queued; Post only raises a wake flag and calls the wake callback, and OnWake later
 * drains the queue on the main thread. The shared Settings is written back: the default library
 * name and each new configuration.
 */
#include "transport/enginebinding.h"

#include <cstring>

#include "platform/messages.h"
#include "settings/settings.h"

namespace kv {

namespace {

// Little-endian read: bytes 01 02 00 00 at the offset give 0x201, 513.
uint32_t Read32(const uint8_t* info, size_t offset)
{
    return uint32_t(info[offset]) | uint32_t(info[offset + 1]) << 8 | uint32_t(info[offset + 2]) << 16 |
           uint32_t(info[offset + 3]) << 24;
}

// A notification sink can disconnect inside its handler (the end of a run
// reconnects); a runaway engine must not keep the main thread here forever.
constexpr int kMessagesPerWake = 4096;

}  // namespace

// True when any check fails: too old a version, a minimum version above this build's, a message
// range that misses ML_STOPPED to ML_RAW_DATA, or 60 options or fewer. A zeroed block, as ReadInfo
// leaves when nothing is loaded, fails the last check.
bool IncompatibleEngine(const uint8_t* info)
{
    return Read32(info, info::kVersion) < kMidiLibVersion ||
           Read32(info, info::kOldestVersion) > kMidiLibVersion ||
           Read32(info, info::kFirstMessage) > ML_STOPPED || Read32(info, info::kLastMessage) < ML_RAW_DATA ||
           Read32(info, info::kOptionCount) <= 60;
}

EngineBinding::EngineBinding(Messages& messages, Settings& settings)
    : m_messages(messages), m_settings(settings)
{
    // The engine gets this host at RegisterWindow and calls Post with the binding as context.
    m_host.post = &EngineBinding::Post;
    m_host.pending = nullptr;
    m_host.context = this;
}

EngineBinding::~EngineBinding()
{
    // Withdraws the window registration and unloads the engine before the members go.
    Shutdown();
}

// --- loading -------------------------------------------------------------------

bool EngineBinding::EnsureLoaded()
{
    // Loads at most once; the default file name is written into the settings when none is set.
    if (m_file.Loaded())
        return true;
    if (m_settings.engineLibrary.empty())
        m_settings.engineLibrary = kMidiLibFileName;
    if (!m_file.Load(m_settings.engineLibrary)) {
        m_messages.ShowInfo(202);
        return false;
    }
    // RegisterWindow is an optional export and is skipped when the library lacks it.
    if (m_file.Lib().RegisterWindow)
        m_file.Lib().RegisterWindow(kMainWindowId, &m_host);
    return true;
}

uint32_t EngineBinding::ReadInfo(uint8_t* info) const
{
    // Zero-filled first, so a caller sees a zeroed block and version 0 when nothing is loaded.
    std::memset(info, 0, kMidiLibInfoSize);
    if (!m_file.Loaded())
        return 0;
    const uint32_t version = m_file.Lib().GetInfo(info, kMidiLibInfoSize);
    // The engine leaves error 31 behind for callers that probe this way;
    // here it would only surface later as a stale error.
    m_file.Lib().GetError(nullptr, 0);
    return version;
}

uint32_t EngineBinding::GetInfo(uint8_t* info)
{
    EnsureLoaded();
    return ReadInfo(info);
}

void EngineBinding::Shutdown()
{
    if (!m_file.Loaded())
        return;
    if (m_file.Lib().RegisterWindow)
        m_file.Lib().RegisterWindow(kMainWindowId, nullptr);
    m_file.Unload();  // shuts the engine down first
    // Connection state is reset so a later load starts disconnected, with no forward sink and no
    // outputs.
    m_connected = m_engineBusy = false;
    m_forward = nullptr;
    m_outputCount = 0;
}

int32_t EngineBinding::GetError(std::string* text)
{
    // -1 when no library is loaded; otherwise the engine's code, with its text when text is given.
    if (!m_file.Loaded())
        return -1;
    char buffer[256] = "";
    const int32_t code = m_file.Lib().GetError(buffer, sizeof buffer);
    if (text)
        *text = buffer;
    return code;
}

std::string EngineBinding::ErrorText(int32_t code) const
{
    if (!m_file.Loaded())
        return {};
    char buffer[256] = "";
    m_file.Lib().GetErrorText(code, buffer, sizeof buffer);
    return buffer;
}

// --- start-up --------------------------------------------------------------------

bool EngineBinding::Configure(const Settings& settings)
{
    uint8_t info[kMidiLibInfoSize];
    GetInfo(info);
    // Also the path taken when the library failed to load, its info being all zeros; this is the
    // only false return.
    if (IncompatibleEngine(info)) {
        m_messages.ShowInfo(297);
        return false;
    }
    const MidiLibrary& lib = m_file.Lib();
    // A sound font the engine refuses is reported but does not stop configuration.
    if (lib.SetSoundFont && !lib.SetSoundFont(settings.soundFont.c_str()))
        m_messages.ShowInfo(400, settings.soundFont);
    const std::string config = settings.config;
    const bool initialised = lib.Init(config.empty() ? nullptr : config.c_str()) != 0;
    ReadInfo(info);
    m_outputCount = int32_t(Read32(info, info::kOutputCount));
    if (m_outputCount != 0)
        ApplyMidiSettings(false);
    // The offer is for a user who has chosen no output yet; a chosen device
    // that failed to open is reported instead, with the device's own words.
    if (initialised) {
        if (m_outputCount == 0)
            OfferBuiltInSynth();
        return true;
    }
    // A failed Init is reported, with the device's own text when it has one, yet Configure still
    // returns true.
    ShowDeviceError();
    m_messages.ShowInfo(298);
    return true;
}

std::string EngineBinding::CurrentConfig() const
{
    uint8_t info[kMidiLibInfoSize];
    if (ReadInfo(info) == 0)
        return {};
    const char* text = reinterpret_cast<const char*>(info + info::kConfig);
    // strnlen keeps the read inside the config area even without a terminator.
    return std::string(text, strnlen(text, info::kConfigSize));
}

bool EngineBinding::ShowDeviceError()
{
    const MidiLibrary* lib = Lib();
    char text[512] = "";
    // False when the library is missing, lacks GetDeviceErrorText, or has no device error to tell.
    if (lib == nullptr || lib->GetDeviceErrorText == nullptr || !lib->GetDeviceErrorText(text, sizeof text))
        return false;
    m_messages.ShowErrorText("%s", std::string(text));
    return true;
}

bool EngineBinding::OfferBuiltInSynth()
{
    const MidiLibrary* lib = Lib();
    if (lib == nullptr)
        return false;
    bool found = false;
    const int32_t count = lib->GetDeviceCount(0);
    // Searches device list 0 by name, stopping at the first match.
    for (int32_t i = 0; i < count && !found; ++i) {
        char name[64] = "";
        found = lib->GetDeviceName(0, i, name, sizeof name) && std::strcmp(name, kBuiltInSynthName) == 0;
    }
    if (!found)
        return false;
    if (m_messages.AskYesNoText("No MIDI output device has been selected.  Play through the built-in %s?",
                                kBuiltInSynthName))
        return false;
    return ChooseOutput(kBuiltInSynthName);
}

bool EngineBinding::ChooseOutput(const std::string& deviceName)
{
    // The configuration string is D0, followed by the device key as an unsigned decimal; success
    // also needs at least one open output.
    return Reconfigure("D0," + std::to_string(uint32_t(DeviceKeyOf(deviceName)))) && m_outputCount != 0;
}

bool EngineBinding::Reconfigure(const std::string& config, bool report)
{
    const MidiLibrary* lib = Lib();
    if (lib == nullptr)
        return false;
    // The connection is dropped before reconfiguring and remade through ApplyMidiSettings only
    // when outputs are open.
    Connect(kConnectDrop);
    if (!lib->Reconfigure(config.c_str())) {
        if (report) {
            char text[256] = "";
            // The engine's error text is read before ShowDeviceError and shown only when the
            // device has none of its own.
            lib->GetErrorText(lib->GetError(nullptr, 0), text, sizeof text);
            if (!ShowDeviceError())
                m_messages.ShowInfoText("%s", std::string(text));
        }
        return false;
    }
    uint8_t info[kMidiLibInfoSize];
    ReadInfo(info);
    m_outputCount = int32_t(Read32(info, info::kOutputCount));
    // The settings take the engine's own configuration text, so what is saved is what is open.
    m_settings.config = CurrentConfig();
    if (m_outputCount != 0)
        ApplyMidiSettings(false);
    return true;
}

bool EngineBinding::HasRecordInput() const
{
    const std::string config = CurrentConfig();
    // Inputs follow the ';': "X;" has none and gives false, "X;Y" gives true.
    const size_t inputs = config.find(';');
    return inputs != std::string::npos && inputs + 1 < config.size();
}

bool EngineBinding::ChooseSoundFont(const std::string& path)
{
    const MidiLibrary* lib = Lib();
    if (lib == nullptr || !lib->SetSoundFont)
        return false;
    if (!lib->SetSoundFont(path.c_str())) {
        m_messages.ShowInfo(400, path);
        return false;
    }
    // With outputs open and the engine idle, the current configuration is applied again through
    // Reconfigure.
    if (m_outputCount != 0 && !m_engineBusy)
        Reconfigure(CurrentConfig());
    return true;
}

// --- connection --------------------------------------------------------------------

bool EngineBinding::Connect(int mode, EngineNotificationSink* forward)
{
    const MidiLibrary* lib = Lib();
    // kConnectDrop disconnects and always returns false.
    if (mode == kConnectDrop) {
        if (m_connected && lib)
            lib->Disconnect();
        m_connected = m_engineBusy = false;
        return false;
    }
    // kConnectEnsure keeps a live connection; every other mode disconnects and connects afresh.
    if (mode == kConnectEnsure && m_connected)
        return true;
    if (m_connected && lib)
        lib->Disconnect();
    m_connected = m_engineBusy = false;
    if (lib == nullptr)
        return false;
    lib->GetError(nullptr, 0);  // so that a 33 read below is this connection's
    if (!lib->Connect(kMainWindowId)) {
        if (mode == kConnectReport)
            ReportConnectFailure();
        return false;
    }
    if (lib->GetError(nullptr, 0) == kErrCrashedConnection)
        m_messages.ShowInfo(379);
    m_connected = true;
    // The forward sink receives notifications instead of m_sink until the next successful Connect
    // or Shutdown.
    m_forward = forward;
    PushConnectionSettings();
    // The connected callback runs after the connection settings are pushed.
    if (connected)
        connected();
    return true;
}

void EngineBinding::ReportConnectFailure()
{
    std::string text;
    const int32_t code = GetError(&text);
    // Not configured gets its own message; any other failure shows the engine's text.
    if (code == kErrNotConfigured)
        m_messages.ShowInfo(336);
    else
        m_messages.ShowInfoText("%s", text);
}

void EngineBinding::PushConnectionSettings()
{
    const MidiLibrary& lib = m_file.Lib();
    const Settings& s = m_settings;
    lib.SetOption(kOptTimerResolution, s.timer);
    lib.SetFlag(kFlagQueueMode, 1);
    static const int32_t kSyncOptions[] = {kOptSyncInternal, kOptSyncMidiClock, kOptSyncSmpte,
                                           kOptSyncSoftware};
    // Sync modes 0 to 3 pick the option from the table; any other value, say 7, falls back to
    // kOptSyncInternal.
    lib.SetOption(kSyncOptions[s.syncMode >= 0 && s.syncMode <= 3 ? s.syncMode : 0], 0);
    lib.SetOption(kOptThruPort, s.thruPort);
    // Polyphonic and channel aftertouch, pitch bend and system messages are
    // not echoed: only notes, controllers and programs reach remote control.
    lib.SetOption(kOptFilterLow, 228);
    lib.SetOption(kOptEchoFilter, 0);
    // A port setting beyond the configured ports is refused; that refusal
    // must not show up later as a run's error in the status bar.
    lib.GetError(nullptr, 0);
}

void EngineBinding::ApplyMidiSettings(bool report)
{
    // kConnectRenew reconnects even when already connected, so the connection settings are pushed
    // again before the flags.
    if (!Connect(report ? kConnectReport : kConnectRenew))
        return;
    const MidiLibrary& lib = m_file.Lib();
    const Settings& s = m_settings;
    lib.SetFlag(kFlagThru, s.thru);
    lib.SetFlag(kFlagRealTime, s.realTime);
    lib.SetFlag(kFlagSendRealTime, s.sendRT);
    lib.SetFlag(kFlagSendClock, s.sendClk);
    lib.SetOption(kOptTimerResolution, s.timer);
    lib.SetOption(kOptClockPort, s.rtPort);
    lib.GetError(nullptr, 0);
}

// --- notifications --------------------------------------------------------------

int32_t EngineBinding::Post(void* context, uint32_t window, uint32_t message, int32_t wParam, int32_t lParam,
                            int32_t sync)
{
    (void)window, (void)wParam, (void)lParam;
    auto* self = static_cast<EngineBinding*>(context);
    // A sent wake-up arrives from inside an export on the main thread; taking
    // the queue right there would run transport handlers in the middle of
    // the call that caused it (a connect, a disconnect). It is taken on the
    // next turn of the event loop like a posted one.
    (void)sync;
    // Only the queue-ready message wakes; every message is answered with 1.
    if (message != ML_QUEUE_READY)
        return 1;
    // The exchange lets only one wake-up be pending at a time, however often the engine posts
    // before OnWake runs.
    if (!self->m_wakePending.exchange(true, std::memory_order_acq_rel) && self->m_wake)
        self->m_wake();
    return 1;
}

void EngineBinding::OnWake()
{
    // Cleared before draining, so a post that lands during the drain schedules another wake.
    m_wakePending.store(false, std::memory_order_release);
    const MidiLibrary* lib = Lib();
    if (lib == nullptr || !m_connected)
        return;
    MidiLibMessage m{};
    int taken = 0;
    // Stops when a handler disconnects, when the per-wake limit is reached or when the queue is
    // empty.
    while (m_connected && taken < kMessagesPerWake && lib->GetMessage(&m)) {
        ++taken;
        if (m_forward)
            m_forward->OnEngineNotification(m);
        else if (m_sink)
            m_sink->OnEngineNotification(m);
    }
    // A full batch may leave messages queued, so another wake is scheduled unless one is already
    // pending.
    if (taken == kMessagesPerWake && !m_wakePending.exchange(true) && m_wake)
        m_wake();
    // NotificationsTaken goes only to the regular sink, once after the batch.
    if (taken > 0 && m_sink && !m_forward)
        m_sink->NotificationsTaken();
}

}  // namespace kv
