#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/devices/virtualports.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/exports.h"

namespace kv::engine::testing {

// A back-end whose device names a test chooses; opening can be made to fail.
class FakeBackend final : public Backend {
public:
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    OpenResult failWith = OpenResult::Ok;
    int opened = 0;
    // What every open output answers to Ready: an audio stream that has not
    // started yet stands here as false.
    std::atomic<bool> outputsReady{true};
    // Patch caching: the outputs report it, play the channels of the mask
    // and load every request on those channels only.
    bool caches = false;
    uint16_t channelMask = 0xFFFF;
    // A device that was unplugged: it takes system exclusive messages and
    // never finishes with them.
    std::atomic<bool> vanished{false};
    // What the outputs were handed, with the due time each came with (-1:
    // at once); refuseSends refuses that many sends first, as a full device
    // does.
    struct Handed {
        uint32_t message;
        int64_t dueUs;
        bool refused;
    };
    std::vector<Handed> HandedOver() const;
    void Hand(const uint8_t* bytes, size_t length, int64_t dueUs, bool refused);
    std::atomic<int> refuseSends{0};

    const char* Name() const override { return "fake"; }
    bool OutputCaches(int) const override { return caches; }
    void Refresh() override {}
    int OutputCount() const override { return static_cast<int>(outputs.size()); }
    int InputCount() const override { return static_cast<int>(inputs.size()); }
    const char* OutputName(int i) const override { return outputs[i].c_str(); }
    const char* InputName(int i) const override { return inputs[i].c_str(); }
    MidiOut* OpenOutput(int, OpenResult* result) override;
    MidiIn* OpenInput(int, InputCallback, void*, OpenResult* result) override;

private:
    mutable std::mutex m_handedMutex;
    std::vector<Handed> m_handed;
};

// Stands in for the program's window: records what the engine posts. A sync
// ML_QUEUE_READY is answered as the program does, by taking notifications
// until none is left.
class FakeWindow {
public:
    struct Posted {
        uint32_t message;
        int32_t wParam;
        int32_t lParam;
        bool sync;
    };
    explicit FakeWindow(uint32_t id, bool drainOnSync = false);
    ~FakeWindow();
    uint32_t Id() const { return m_id; }
    std::vector<Posted> TakePosted();
    std::vector<MidiLibMessage> Drained() const { return m_drained; }
    size_t CountPosted(uint32_t message);
    bool refuse = false;
    bool otherMessagesWaiting = false;

private:
    static int32_t Post(void* context, uint32_t window, uint32_t message, int32_t w, int32_t l, int32_t sync);
    static int32_t Pending(void* context, uint32_t window);
    uint32_t m_id;
    bool m_drainOnSync;
    std::mutex m_mutex;
    std::vector<Posted> m_posted;
    std::vector<MidiLibMessage> m_drained;
};

// Each test starts from a freshly loaded engine with the virtual ports and a
// fake back-end, no real devices.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Configures with the given string and connects to the window.
    void ConfigureAndConnect(const char* config);
    std::vector<MidiLibMessage> TakeAll();

    Engine& engine = Engine::Get();
    FakeBackend* fake = nullptr;
    std::unique_ptr<FakeWindow> window;
    std::string loopOut, capture, loopIn;  // keys as decimal text
};

std::string KeyText(const char* name);

}  // namespace kv::engine::testing
