/*
 * Implements the test fixture's fake back-end, its fake window and the EngineTest set-up.
 * FakeBackend hands out NullOut and NullIn devices that drive no hardware; each output records
 * what it is sent in the back-end and follows the back-end's switches for refusing, readiness,
 * patch caching and an unplugged device. FakeWindow registers itself with the engine under an id
 * and records each notification posted to it. EngineTest installs the virtual ports and a fake
 * back-end in a reset engine and drains every pending message, post and error after connecting.
 */
#include "engine/tests/enginefixture.h"

namespace kv::engine::testing {

namespace {

class NullOut final : public MidiOut {
public:
    explicit NullOut(FakeBackend& backend) : m_backend(backend) {}
    bool Send(const uint8_t* bytes, size_t length) override { return SendAt(bytes, length, -1); }
    bool SendAt(const uint8_t* bytes, size_t length, int64_t dueUs) override
    {
        int left = m_backend.refuseSends.load();
        // The compare-exchange takes one refusal from the counter, so two concurrent sends cannot
        // both use up the last refusal; if another thread changed the counter in between, this
        // send goes through.
        const bool refuse = left > 0 && m_backend.refuseSends.compare_exchange_strong(left, left - 1);
        // Refused sends are recorded too, marked as refused, so a test can see the retries.
        m_backend.Hand(bytes, length, dueUs, refuse);
        return !refuse;
    }
    bool Ready() const override { return m_backend.outputsReady.load(std::memory_order_acquire); }
    bool SendLong(const uint8_t* bytes, size_t length, LongDone done, void* context) override
    {
        // An unplugged device accepts the message and returns without ever calling done.
        if (m_backend.vanished.load(std::memory_order_acquire))
            return true;
        return MidiOut::SendLong(bytes, length, done, context);
    }
    bool CachePatches(uint16_t* masks, bool) override
    {
        if (!m_backend.caches)
            return false;
        // Each of the 128 entries keeps only the channels the fake device plays.
        for (int i = 0; i < 128; ++i)
            masks[i] &= m_backend.channelMask;
        return true;
    }
    uint16_t ChannelMask() const override { return m_backend.channelMask; }

private:
    FakeBackend& m_backend;
};

class NullIn final : public MidiIn {
public:
    bool Start() override { return true; }
    void Stop() override {}
};

}  // namespace

std::vector<FakeBackend::Handed> FakeBackend::HandedOver() const
{
    std::lock_guard<std::mutex> lock(m_handedMutex);
    return m_handed;
}

void FakeBackend::Hand(const uint8_t* bytes, size_t length, int64_t dueUs, bool refused)
{
    uint32_t message = 0;
    // Up to three bytes are packed with the first byte lowest: 0x90, 60, 100 give 0x643C90.
    for (size_t i = 0; i < std::min<size_t>(length, 3); ++i)
        message |= uint32_t{bytes[i]} << (8 * i);
    std::lock_guard<std::mutex> lock(m_handedMutex);
    m_handed.push_back({message, dueUs, refused});
}

MidiOut* FakeBackend::OpenOutput(int, OpenResult* result)
{
    *result = failWith;
    if (failWith != OpenResult::Ok)
        return nullptr;
    // opened counts only successful opens of either kind.
    ++opened;
    return new NullOut(*this);
}

MidiIn* FakeBackend::OpenInput(int, InputCallback, void*, OpenResult* result)
{
    *result = failWith;
    if (failWith != OpenResult::Ok)
        return nullptr;
    ++opened;
    return new NullIn;
}

FakeWindow::FakeWindow(uint32_t id, bool drainOnSync) : m_id(id), m_drainOnSync(drainOnSync)
{
    // The window's own pointer is the context passed back to Post and Pending.
    MidiLibWindowHost host{&FakeWindow::Post, &FakeWindow::Pending, this};
    MidiLibRegisterWindow(id, &host);
}

FakeWindow::~FakeWindow()
{
    // Registering a null host removes the window, so the engine posts nothing to a destroyed
    // object.
    MidiLibRegisterWindow(m_id, nullptr);
}

int32_t FakeWindow::Post(void* context, uint32_t, uint32_t message, int32_t w, int32_t l, int32_t sync)
{
    auto* self = static_cast<FakeWindow*>(context);
    if (self->refuse)
        return 0;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_posted.push_back({message, w, l, sync != 0});
    }
    // Only a sync queue-ready post drains the queue, and only when the window was made with
    // drainOnSync.
    if (sync && message == ML_QUEUE_READY && self->m_drainOnSync) {
        MidiLibMessage m;
        while (MidiLibGetMessage(&m))
            self->m_drained.push_back(m);
    }
    return 1;
}

int32_t FakeWindow::Pending(void* context, uint32_t)
{
    return static_cast<FakeWindow*>(context)->otherMessagesWaiting ? 1 : 0;
}

std::vector<FakeWindow::Posted> FakeWindow::TakePosted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_posted, {});
}

size_t FakeWindow::CountPosted(uint32_t message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const Posted& p : m_posted)
        n += p.message == message;
    return n;
}

std::string KeyText(const char* name)
{
    // The key is shown as unsigned, the form the configuration text uses: a key of -148 becomes
    // 4294967148.
    return std::to_string(static_cast<uint32_t>(DeviceKey(name)));
}

void EngineTest::SetUp()
{
    engine.ResetForTests();
    auto fakeBackend = std::make_unique<FakeBackend>();
    fake = fakeBackend.get();
    fake->outputs = {"Fake Synth A", "Fake Synth B"};
    fake->inputs = {"Fake Keys", "Fake Clock"};
    std::vector<std::unique_ptr<Backend>> backends;
    // The virtual back-end is installed first, then the fake one.
    backends.push_back(std::make_unique<VirtualBackend>(engine.Now()));
    backends.push_back(std::move(fakeBackend));
    engine.SetBackends(std::move(backends));
    window = std::make_unique<FakeWindow>(7);
    loopOut = KeyText(kLoopbackOutName);
    capture = KeyText(kCaptureName);
    loopIn = KeyText(kLoopbackInName);
}

void EngineTest::TearDown()
{
    // The devices close first: an input callback still running may post to
    // the window until then.
    engine.ResetForTests();
    window.reset();
}

void EngineTest::ConfigureAndConnect(const char* config)
{
    ASSERT_EQ(MidiLibInit(config), 1) << "error " << PeekError();
    ASSERT_EQ(MidiLibConnect(window->Id()), 1) << "error " << PeekError();
    // Connection messages, posts and errors are discarded, so each test sees only what it caused
    // itself.
    TakeAll();
    window->TakePosted();
    TakeError();
}

std::vector<MidiLibMessage> EngineTest::TakeAll()
{
    std::vector<MidiLibMessage> all;
    MidiLibMessage m;
    while (MidiLibGetMessage(&m))
        all.push_back(m);
    return all;
}

}  // namespace kv::engine::testing
