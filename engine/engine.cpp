/*
 * The engine's one instance ties together the device back-ends, the open MIDI ports, the host
 * windows that receive notifications and the one-shot window timers. BuildDeviceLists fills the
 * output and input lists from the back-ends. OpenDevices resolves each configured entry against
 * those lists and publishes the ports that Output and SendToPort read, and CloseDevices takes them
 * down inputs first. Notifications go straight to the registered window, or in queue mode into a
 * queue whose wake-ups Deliver, Rewake and GetMessage keep to one in flight. EndConnection and
 * Shutdown tear the state down in an order that still lets the last note-offs and the disconnect
 * message out.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/devices/fluidbackend.h"
#include "engine/devices/jackbackend.h"
#include "engine/devices/rtmidibackend.h"
#include "engine/devices/virtualports.h"
#include "engine/errors.h"
#include "engine/patchcache.h"
#include "engine/player.h"
#include "engine/recorder.h"

namespace kv::engine {

// Function-local static: built on the first call, and its constructor runs LoadDefaults.
Engine& Engine::Get()
{
    static Engine engine;
    return engine;
}

Engine::Engine()
{
    LoadDefaults();
}

void Engine::LoadDefaults()
{
    m_settings.LoadDefaults();
    m_run.Reset();
    // Roles and work handlers are cleared as well, so a reset engine has no port roles and no
    // handler for any work kind.
    for (auto& role : m_roles)
        role.store(0, std::memory_order_relaxed);
    for (auto& w : m_work)
        w.store(nullptr, std::memory_order_relaxed);
}

void Engine::UseClock(SimClock* clock)
{
    // A simulated clock drives the timer slots itself, so the real timer thread is stopped and the
    // clock is handed m_timers; passing null points back at the real clock but leaves the thread
    // stopped until KickTimers starts it.
    if (clock) {
        m_timerThread.Stop();
        clock->SetSlots(&m_timers);
        m_clock.Point(clock);
        m_simulated = true;
    } else {
        m_clock.Point(&m_real);
        m_simulated = false;
    }
}

void Engine::KickTimers()
{
    // Under a simulated clock no thread is started; otherwise the thread is started and kicked so
    // that it looks again at the slots just armed.
    if (m_simulated)
        return;
    m_timerThread.Start();
    m_timerThread.Kick();
}

bool Engine::RequireConnected()
{
    int32_t state = State();
    if (state == kConnected)
        return true;
    // A connection that is still configuring gives kErrNotOwner; any other state that is not
    // connected gives kErrNotOpened.
    SetError(state == kConfiguring ? kErrNotOwner : kErrNotOpened);
    return false;
}

bool Engine::RequireConfigured()
{
    if (Configured())
        return true;
    SetError(kErrNotConfigured);
    return false;
}

// --- devices

namespace {

// KVMIDI_BACKENDS (comma list of virtual, fluidsynth, alsa, jack) narrows the
// back-ends, so tests and headless runs see a known set of devices.
bool Wanted(const char* name)
{
    const char* list = getenv("KVMIDI_BACKENDS");
    if (list == nullptr || *list == '\0')
        return true;
    // Commas on both ends make the match whole-word: the list "virtual,alsa" becomes
    // ",virtual,alsa,", which contains ",alsa," but not ",virt,".
    std::string s = std::string(",") + list + ",";
    return s.find(std::string(",") + name + ",") != std::string::npos;
}

}  // namespace

void Engine::SetBackends(std::vector<std::unique_ptr<Backend>> backends)
{
    // The chosen back-ends replace any built so far, and the flag stops BuildDeviceLists from
    // adding the default set.
    m_backends = std::move(backends);
    m_backendsChosen = true;
}

void Engine::BuildDeviceLists()
{
    // The default back-ends are built once, in this order, which is also the order in which their
    // devices appear in the lists.
    if (!m_backendsChosen) {
        if (Wanted("virtual"))
            m_backends.push_back(std::make_unique<VirtualBackend>(m_clock));
        if (Wanted("fluidsynth"))
            m_backends.push_back(std::make_unique<FluidBackend>(std::vector<std::string>{}, &m_clock));
        if (Wanted("alsa"))
            m_backends.push_back(std::make_unique<RtMidiBackend>(RtMidiBackend::System::Alsa, m_clock));
        if (Wanted("jack"))
            m_backends.push_back(std::make_unique<JackBackend>(m_clock, &m_real));
        m_backendsChosen = true;
    }
    // Filled in a local and copied over in one assignment at the end, so m_lists keeps the
    // previous scan until the new one is complete.
    DeviceLists lists;
    for (int b = 0; b < static_cast<int>(m_backends.size()); ++b) {
        Backend& backend = *m_backends[b];
        backend.Refresh();
        // Devices past kMaxOutputDevices are dropped without an error; the cap is shared by all
        // back-ends, so the earlier back-ends fill it first.
        for (int i = 0; i < backend.OutputCount() && lists.outputCount < kMaxOutputDevices; ++i) {
            SystemDevice& d = lists.outputs[lists.outputCount];
            // ListedName is given the entries listed so far along with the back-end's name to
            // produce the stored name.
            ListedName(backend.OutputName(i), lists.outputs, lists.outputCount, d.name);
            d.key = DeviceKey(d.name);
            // Ids start at 2: the first output listed gets id 2, the third gets id 4.
            d.id = lists.outputCount + 2;
            // An output caches patches only when its back-end says so and the settings have not
            // disabled caching; inputs never cache.
            d.caching = backend.OutputCaches(i) && !m_settings.patchCachingDisabled;
            d.backend = b;
            d.backendIndex = i;
            ++lists.outputCount;
        }
        for (int i = 0; i < backend.InputCount() && lists.inputCount < kMaxInputDevices; ++i) {
            SystemDevice& d = lists.inputs[lists.inputCount];
            ListedName(backend.InputName(i), lists.inputs, lists.inputCount, d.name);
            d.key = DeviceKey(d.name);
            d.id = lists.inputCount + 2;
            d.caching = false;
            d.backend = b;
            d.backendIndex = i;
            ++lists.inputCount;
        }
    }
    m_lists = lists;
}

const char* Engine::DeviceBackendName(bool input, int index) const
{
    const SystemDevice* list = input ? m_lists.inputs : m_lists.outputs;
    int count = input ? m_lists.inputCount : m_lists.outputCount;
    if (index < 0 || index >= count)
        return "";
    // The list entry records which back-end owns the device; an index outside the list gives ""
    // instead.
    return m_backends[list[index].backend]->Name();
}

const char* Engine::DeviceDetail(bool input, int index)
{
    const SystemDevice* list = input ? m_lists.inputs : m_lists.outputs;
    int count = input ? m_lists.inputCount : m_lists.outputCount;
    if (index < 0 || index >= count)
        return "";
    Backend& backend = *m_backends[list[index].backend];
    return input ? backend.InputDetail(list[index].backendIndex)
                 : backend.OutputDetail(list[index].backendIndex);
}

bool Engine::OutputsReady() const
{
    // Ports without a device are skipped, so with no outputs open the result is true.
    int count = OutputCount();
    for (int port = 0; port < count; ++port) {
        MidiOut* out = Output(port);
        if (out != nullptr && !out->Ready())
            return false;
    }
    return true;
}

MidiOut* Engine::Output(int port) const
{
    // Ports outside the array give null. The acquire load pairs with OpenDevices' release store,
    // so a caller that gets the pointer sees the opened device.
    if (port < 0 || port >= kMaxPorts)
        return nullptr;
    return m_outputs[port].load(std::memory_order_acquire);
}

bool Engine::SendToPort(int port, const uint8_t* bytes, size_t length, int64_t dueUs)
{
    MidiOut* out = Output(port);
    // A negative due time means at once, through Send; any other value is an engine time passed to
    // SendAt.
    return out != nullptr && (dueUs < 0 ? out->Send(bytes, length) : out->SendAt(bytes, length, dueUs));
}

namespace {

// detail: what the back-end said about the failure, on a line of its own.
void FormatDeviceError(char* text, size_t size, bool input, const char* name, OpenResult why,
                       const char* detail)
{
    switch (why) {
        case OpenResult::InUse:
            // snprintf cuts the text at size, so a long name or detail gives a truncated message
            // rather than an overflow.
            snprintf(text, size,
                     input ? "The input device:\n%s\nis currently being used by another\nprogram."
                           : "The output device:\n%s\nis currently being used by another\n"
                             "program (possibly a sound server).",
                     name);
            break;
        case OpenResult::NoDevice:
            snprintf(text, size, "%s",
                     input ? "Invalid MIDI Input device.\nPlease reconfigure your setup."
                           : "One or more of the MIDI devices doesn't exist.\n"
                             "Please reconfigure your setup.");
            break;
        default:
            snprintf(text, size, "Error opening %s.\n%s", name, detail);
            break;
    }
}

int32_t MapOpenError(OpenResult why)
{
    // Anything other than InUse and NoDevice, including a back-end's own failure, is reported as
    // not configured.
    switch (why) {
        case OpenResult::InUse:
            return kErrDevicesInUse;
        case OpenResult::NoDevice:
            return kErrMapping;
        default:
            return kErrNotConfigured;
    }
}

// The device an entry names in the current lists: where it was when parsed,
// else wherever a rescan since then has put it; -1 when it has gone.
int Locate(const SystemDevice* list, int count, int hint, const char* name)
{
    // The hint is tried first, so an unchanged list costs one comparison; names compare over at
    // most kNameSize characters.
    if (hint >= 0 && hint < count && strncmp(list[hint].name, name, kNameSize) == 0)
        return hint;
    for (int i = 0; i < count; ++i)
        if (strncmp(list[i].name, name, kNameSize) == 0)
            return i;
    return -1;
}

}  // namespace

int32_t Engine::OpenDevices()
{
    // Cleared first, so after a successful open the error text is empty.
    m_deviceError[0] = '\0';
    int outputs = m_config.OutputCount();
    OpenResult why = OpenResult::Ok;
    bool failedInput = false;
    const char* failedName = "";
    const char* failedDetail = "";
    // The loop stops at the first failure; outputs opened before it stay in m_outputs until
    // CloseDevices below takes them down.
    for (int i = 0; i < outputs && why == OpenResult::Ok; ++i) {
        const OutputEntry& entry = m_config.outputs[i];
        int index = Locate(m_lists.outputs, m_lists.outputCount, entry.device, entry.name);
        MidiOut* out = nullptr;
        Backend* backend = index < 0 ? nullptr : m_backends[m_lists.outputs[index].backend].get();
        // A name no longer in the lists is NoDevice without asking any back-end.
        if (backend == nullptr)
            why = OpenResult::NoDevice;
        else
            out = backend->OpenOutput(m_lists.outputs[index].backendIndex, &why);
        if (out) {
            m_outputs[i].store(out, std::memory_order_release);
        } else {
            failedName = entry.name;
            failedDetail = backend ? backend->OpenErrorText() : "";
        }
    }
    m_syncInput = -1;
    for (int i = 0; i < kMaxPorts && why == OpenResult::Ok; ++i) {
        const InputEntry& entry = m_config.inputs[i];
        // An entry with id 0 ends the input list.
        if (entry.id == 0)
            break;
        int index = Locate(m_lists.inputs, m_lists.inputCount, entry.device, entry.name);
        MidiIn* in = nullptr;
        if (index < 0) {
            why = OpenResult::NoDevice;
        } else {
            const SystemDevice& d = m_lists.inputs[index];
            // The recorder's port is opened before the device, so InputPort::Received has a ready
            // port to write into from the first callback.
            InputPort& port = Recorder::Get().Port(i);
            port.Open(i, entry.kind, static_cast<size_t>(m_settings.inSysExSize));
            in = m_backends[d.backend]->OpenInput(d.backendIndex, &InputPort::Received, &port, &why);
        }
        if (in == nullptr) {
            failedInput = true;
            failedName = entry.name;
            failedDetail = index < 0 ? "" : m_backends[m_lists.inputs[index].backend]->OpenErrorText();
            break;
        }
        m_inputs[i] = in;
        in->Start();
        // The last input opened that is not a record input becomes the sync input; with none, it
        // stays -1.
        if (entry.kind != kRecordInput)
            m_syncInput = i;
    }
    // On any failure every device, including those just opened, is closed and the configuration is
    // cleared, so a failed open leaves nothing half open.
    if (why != OpenResult::Ok) {
        FormatDeviceError(m_deviceError, sizeof m_deviceError, failedInput, failedName, why, failedDetail);
        int32_t mapped = MapOpenError(why);
        CloseDevices();
        m_config.Clear();
        return mapped;
    }
    for (auto& role : m_roles)
        role.store(0, std::memory_order_release);
    // The count is published last with release: a sender that reads it also sees each port stored
    // above.
    m_outputCount.store(outputs, std::memory_order_release);
    return 0;
}

void Engine::CloseDevices()
{
    // Inputs are stopped and deleted first, so their callbacks can no longer add notifications.
    for (MidiIn*& in : m_inputs) {
        if (in == nullptr)
            continue;
        in->Stop();
        delete in;
        in = nullptr;
    }
    // The callbacks are gone, so nothing can append while the queue empties.
    DrainQueue();
    // Count first, so senders that check it stop before the devices go.
    m_outputCount.store(0, std::memory_order_release);
    // Each slot is swapped to null before its device is deleted, so a later load of the slot gets
    // null rather than a deleted device.
    for (auto& slot : m_outputs)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    for (auto& role : m_roles)
        role.store(0, std::memory_order_release);
    m_syncInput = -1;
}

// --- windows

bool Engine::RegisterWindow(uint32_t window, const MidiLibWindowHost* host)
{
    // Window id 0 is never registered.
    if (window == 0)
        return false;
    WindowSlot* free = nullptr;
    // One pass finds either the window's own slot, which is reused, or else the first free slot.
    for (WindowSlot& slot : m_windows) {
        uint32_t id = slot.id.load(std::memory_order_acquire);
        if (id == window) {
            // A null host unregisters: the id is freed, and the old callbacks stay behind,
            // unreachable without the id.
            if (host == nullptr) {
                slot.id.store(0, std::memory_order_release);
                return true;
            }
            free = &slot;
            break;
        }
        if (id == 0 && free == nullptr)
            free = &slot;
    }
    // Registering needs a post callback; a null host for a window that was not found gives false.
    if (host == nullptr || host->post == nullptr)
        return false;
    if (free == nullptr)
        return false;
    // Publish the callbacks before the id: a poster that finds the id finds
    // them complete.
    free->id.store(0, std::memory_order_release);
    free->post.store(host->post, std::memory_order_relaxed);
    free->pending.store(host->pending, std::memory_order_relaxed);
    free->context.store(host->context, std::memory_order_relaxed);
    free->id.store(window, std::memory_order_release);
    return true;
}

bool Engine::IsWindow(uint32_t window) const
{
    if (window == 0)
        return false;
    for (const WindowSlot& slot : m_windows)
        if (slot.id.load(std::memory_order_acquire) == window)
            return true;
    return false;
}

bool Engine::PostToWindow(uint32_t window, uint32_t message, int32_t w, int32_t l, bool sync)
{
    if (window == 0)
        return false;
    for (WindowSlot& slot : m_windows) {
        if (slot.id.load(std::memory_order_acquire) != window)
            continue;
        auto post = slot.post.load(std::memory_order_relaxed);
        if (post == nullptr)
            return false;
        // The host's callback returns nonzero on success; sync is passed as 1 or 0.
        return post(slot.context.load(std::memory_order_relaxed), window, message, w, l, sync ? 1 : 0) != 0;
    }
    return false;
}

// --- notifications

void Engine::Notify(uint32_t message, int32_t w, intptr_t l, bool send)
{
    // Outside a connection nothing is posted or queued.
    if (State() != kConnected)
        return;
    // Without queue mode each notification goes straight to the window, and a failure becomes an
    // error, not a retry.
    if (!m_settings.Flag(kFlagQueueMode)) {
        uint32_t window = Window();
        if (window == 0 || !IsWindow(window)) {
            SetError(kErrNoWindow);
            return;
        }
        if (!PostToWindow(window, message, w, static_cast<int32_t>(l), send))
            SetError(kErrPostFailed);
        return;
    }
    // Clock messages can coalesce: only the latest position is kept, so ten clocks before a read
    // give one ML_CLOCK carrying the tenth position.
    if (message == ML_CLOCK && m_settings.Flag(kFlagCoalesceClock)) {
        m_clockPosition.store(static_cast<int32_t>(l), std::memory_order_relaxed);
        // release: the position is visible to the reader that sees pending.
        m_clockPending.store(true, std::memory_order_release);
    } else if (message == ML_SOLO_EVENT) {
        // Solo and raw-data notifications are flags rather than entries, so repeats collapse into
        // one message for the reader.
        m_soloPending.store(true, std::memory_order_release);
    } else if (message == ML_RAW_DATA) {
        m_rawPending.store(true, std::memory_order_release);
    } else if (!m_queue.Append({message, w, l})) {
        SetError(kErrTooMuchData);
    }
    // Deliver runs even when appending failed, so a full queue still sends a wake-up towards its
    // reader.
    Deliver({message, w, l}, send);
}

bool Engine::Deliver(const Notification&, bool send)
{
    // The notification itself is not read: every wake-up is ML_QUEUE_READY, and the reader takes
    // the content from the queue.
    uint32_t window = Window();
    if (window == 0)
        return false;
    // A synchronous send posts every time and ignores the mark.
    if (send)
        return PostToWindow(window, ML_QUEUE_READY, 0, 0, true);
    // Only the poster that flips the mark posts, so one wake-up is in flight.
    bool expected = false;
    // Sequentially consistent with the reader's clearing of the mark: either
    // it sees the new notification, or this poster sees the mark cleared.
    if (!m_wakeOutstanding.compare_exchange_strong(expected, true, std::memory_order_seq_cst))
        return true;
    // The time is stored before posting so that Rewake can tell how long this wake-up has gone
    // unanswered.
    m_wakeTimeUs.store(NowUs(), std::memory_order_release);
    if (PostToWindow(window, ML_QUEUE_READY, 0, 0, false))
        return true;
    // A failed post clears the mark so the next notification tries again.
    m_wakeOutstanding.store(false, std::memory_order_release);
    return false;
}

void Engine::Rewake()
{
    if (State() != kConnected || !m_settings.Flag(kFlagQueueMode))
        return;
    // With the queue empty there is nothing to wake for, and the mark is cleared; only the queue
    // is checked, not the coalesced clock, solo or raw flags.
    if (m_queue.Empty()) {
        m_wakeOutstanding.store(false, std::memory_order_release);
        return;
    }
    // With no wake-up outstanding, the next notification's Deliver posts one.
    if (!m_wakeOutstanding.load(std::memory_order_acquire))
        return;
    int64_t now = NowUs();
    // A wake-up is reposted only after 100 ms unanswered: posted at 1,000,000 µs, a call at
    // 1,050,000 does nothing, and one at 1,120,000 reposts and restarts the wait.
    if (now - m_wakeTimeUs.load(std::memory_order_acquire) < 100000)
        return;
    m_wakeTimeUs.store(now, std::memory_order_release);
    PostToWindow(Window(), ML_QUEUE_READY, 0, 0, false);
}

void Engine::SetWorkHandler(int kind, WorkHandler handler)
{
    // Kinds outside 0 to kWorkKinds-1 are ignored.
    if (kind >= 0 && kind < kWorkKinds)
        m_work[kind].store(handler, std::memory_order_release);
}

void Engine::Perform(const Notification& n)
{
    // The work kind travels in wParam and the handler's argument in lParam; unknown kinds, and
    // kinds without a handler, are dropped.
    if (n.wParam < 0 || n.wParam >= kWorkKinds)
        return;
    WorkHandler handler = m_work[n.wParam].load(std::memory_order_acquire);
    if (handler)
        handler(n.lParam);
}

void Engine::PerformWork()
{
    // At most kSlots work items are taken per call, into this local array, and they run only after
    // the taking.
    Notification work[NotifyQueue::kSlots];
    int n = m_queue.TakeWork(work, NotifyQueue::kSlots);
    for (int i = 0; i < n; ++i)
        Perform(work[i]);
}

void Engine::DrainQueue()
{
    // Work runs before the rest is discarded: queued messages other than ML_ENGINE_WORK are
    // dropped, along with the pending flags and the wake mark.
    PerformWork();
    Notification n;
    while (m_queue.Take(&n))
        if (n.message == ML_ENGINE_WORK)
            Perform(n);
    m_clockPending.store(false, std::memory_order_release);
    m_soloPending.store(false, std::memory_order_release);
    m_rawPending.store(false, std::memory_order_release);
    m_wakeOutstanding.store(false, std::memory_order_release);
}

int32_t Engine::GetMessage(MidiLibMessage* out)
{
    if (!RequireConnected())
        return 0;
    // Only the queue-mode reader can use this; a null destination is refused with the same error.
    if (!m_settings.Flag(kFlagQueueMode) || out == nullptr) {
        SetError(kErrInvalidRequest);
        return 0;
    }
    PerformWork();
    Notification n;
    for (;;) {
        while (m_queue.Take(&n)) {
            // Work items run in place and are never handed to the window.
            if (n.message == ML_ENGINE_WORK) {
                Perform(n);
                continue;
            }
            *out = {Window(), n.message, n.wParam, static_cast<int32_t>(n.lParam)};
            return 1;
        }
        m_wakeOutstanding.store(false, std::memory_order_seq_cst);
        // A notification appended after the queue was found empty but before
        // the mark was cleared found the mark set and posted no wake-up:
        // it is taken now rather than left for the next one.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // A non-empty queue after the fence means a notification slipped in, and the loop goes
        // back to take it.
        if (m_queue.Empty())
            break;
    }
    // Once the queue is empty, raw data comes before the host's own pending check, and solo comes
    // before clock.
    if (m_rawPending.exchange(false, std::memory_order_acq_rel)) {
        *out = {Window(), ML_RAW_DATA, 0, 0};
        return 1;
    }
    uint32_t window = Window();
    for (WindowSlot& slot : m_windows) {
        if (window == 0 || slot.id.load(std::memory_order_acquire) != window)
            continue;
        auto pending = slot.pending.load(std::memory_order_relaxed);
        // While the host reports messages of its own pending, solo and clock wait for a later
        // call.
        if (pending && pending(slot.context.load(std::memory_order_relaxed), window))
            return 0;
    }
    if (m_soloPending.exchange(false, std::memory_order_acq_rel)) {
        *out = {window, ML_SOLO_EVENT, m_run.soloIndex.load(std::memory_order_acquire), 0};
        return 1;
    }
    if (m_clockPending.exchange(false, std::memory_order_acq_rel)) {
        *out = {window, ML_CLOCK, 0, m_clockPosition.load(std::memory_order_relaxed)};
        return 1;
    }
    return 0;
}

// --- window timers

void Engine::WindowTimerFired(void* context, int, int64_t)
{
    auto* timer = static_cast<WindowTimer*>(context);
    Engine& engine = Get();
    uint32_t window = timer->window.load(std::memory_order_acquire);
    int32_t value = timer->value.load(std::memory_order_acquire);
    // Swapping the slot for -1 stops CancelWindowTimers from disarming or releasing it a second
    // time.
    int slot = timer->slot.exchange(-1, std::memory_order_acq_rel);
    engine.m_timers.Release(slot);
    // Free the slot before posting: the window may set a new timer at once.
    timer->busy.store(0, std::memory_order_release);
    // The timer is one-shot: the window gets the configured timer message with the value, and
    // nothing rearms it.
    engine.PostToWindow(window, engine.m_settings.timerMessage.load(std::memory_order_acquire), 0, value,
                        false);
}

int32_t Engine::SetWindowTimer(uint32_t window, uint32_t ms, int32_t value)
{
    // Timers exist only for registered windows.
    if (!IsWindow(window)) {
        SetError(kErrInvalidRequest);
        return 0;
    }
    for (WindowTimer& timer : m_windowTimers) {
        int expected = 0;
        // A timer record is taken by flipping busy from 0 to 1, so two callers never share one.
        if (!timer.busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            continue;
        int slot = m_timers.Claim(&Engine::WindowTimerFired, &timer);
        // With no free timer slot, the record is given back and the call fails as too many timers.
        if (slot < 0) {
            timer.busy.store(0, std::memory_order_release);
            break;
        }
        timer.window.store(window, std::memory_order_relaxed);
        timer.value.store(value, std::memory_order_relaxed);
        // Window and value are stored before the slot's release, so WindowTimerFired, which takes
        // the slot with acquire, sees both.
        timer.slot.store(slot, std::memory_order_release);
        // 0 ms is raised to 1 ms; a 250 ms timer falls due at NowUs() + 250,000 µs.
        int64_t period = ms == 0 ? 1 : ms;
        m_timers.Arm(slot, NowUs() + period * 1000);
        KickTimers();
        return 1;
    }
    // Reached when every record is busy or no slot could be claimed.
    SetError(kErrTooManyTimers);
    return 0;
}

void Engine::CancelWindowTimers()
{
    for (WindowTimer& timer : m_windowTimers) {
        // Only a record that still holds a slot disarms and releases it; busy is cleared either
        // way.
        int slot = timer.slot.exchange(-1, std::memory_order_acq_rel);
        if (slot >= 0) {
            m_timers.Disarm(slot);
            m_timers.Release(slot);
        }
        timer.busy.store(0, std::memory_order_release);
    }
}

// --- lifecycle

void Engine::EndConnection()
{
    // The run and its tracks go first, while the outputs can still take the
    // note-offs of what sounds.
    Player::Get().Reset();
    Recorder::Get().ReleaseStreams();
    m_run.rawCapture.store(false, std::memory_order_release);
    Recorder::Get().EndRawCapture();
    m_run.stopRequested.store(true, std::memory_order_release);
    m_run.stopped.store(true, std::memory_order_release);
    m_run.started.store(false, std::memory_order_release);
    m_run.tracksAllocated.store(false, std::memory_order_release);
    // Notify sends nothing unless the state is connected, so the state is set to connected for the
    // synchronous ML_DISCONNECTED and then dropped to idle.
    SetState(kConnected);
    Notify(ML_DISCONNECTED, 0, 0, true);
    // Drained before the window is cleared, so queued work still runs and nothing is left over for
    // the next connection.
    DrainQueue();
    SetWindow(0);
    SetState(kIdle);
    // Echo flags and the intercept count do not carry over into the next connection.
    for (int code : {kFlagEchoInput, kFlagEchoIntercepted, kFlagEchoSent})
        m_settings.SetFlag(code, false);
    m_settings.interceptCount.store(0, std::memory_order_release);
}

void Engine::Shutdown()
{
    if (State() != kIdle)
        EndConnection();
    Player::Get().Reset();
    PatchCache::Get().Free();
    // Timers are cancelled before the thread that fires them stops, and devices close only after
    // the player has been reset.
    CancelWindowTimers();
    CloseDevices();
    m_config.Clear();
    m_timerThread.Stop();
}

void Engine::ResetForTests()
{
    Shutdown();
    UseClock(nullptr);
    // Dropping the back-ends and clearing the flag makes the next BuildDeviceLists rebuild the
    // default set, reading KVMIDI_BACKENDS again.
    m_backends.clear();
    m_backendsChosen = false;
    m_lists = DeviceLists();
    for (WindowSlot& slot : m_windows)
        slot.id.store(0, std::memory_order_release);
    LoadDefaults();
    SetError(0);
}

}  // namespace kv::engine
