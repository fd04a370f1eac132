/*
 * Loads the built engine library with dlopen, fetches its one exported entry function and resolves
 * the other functions through it by ordinal number, the way the program binds. SetUp opens the
 * library and finds the entry, each test checks which ordinals resolve or runs a short session on
 * the virtual ports, and TearDown calls the engine's shutdown through the entry before closing the
 * library.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/midilib.h"

namespace kv {
namespace {

// Loads the library by file name and binds it exactly as the program does.
class EngineBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set before dlopen and removed only after dlclose, so it is in place for
        // the whole life of the loaded library.
        setenv("KVMIDI_BACKENDS", "virtual", 1);
        std::string path = std::string(KV_BIN_DIR) + "/" + kMidiLibFileName;
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails the assert
        // below instead of a later call.
        m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_entry = reinterpret_cast<KVMidiEntryFn>(dlsym(m_library, kMidiLibEntryName));
        ASSERT_NE(m_entry, nullptr);
    }
    void TearDown() override
    {
        if (m_library) {
            // Shutdown is bound and run before dlclose, so the engine is stopped while its code is
            // still loaded.
            if (auto shutdown = Bind<MidiLibShutdownFn>(kOrdShutdown))
                shutdown();
            dlclose(m_library);
        }
        unsetenv("KVMIDI_BACKENDS");
    }
    template <class F>
    F Bind(uint32_t ordinal)
    {
        // The entry returns an untyped address for an ordinal, or null for an unknown one; the
        // caller chooses the function type.
        return reinterpret_cast<F>(m_entry(ordinal));
    }
    void* m_library = nullptr;
    KVMidiEntryFn m_entry = nullptr;
};

TEST_F(EngineBindingTest, EveryOrdinalTheProgramBindsResolves)
{
    EXPECT_EQ(std::size(kProgramOrdinals), 48u);
    for (uint32_t ordinal : kProgramOrdinals)
        EXPECT_NE(m_entry(ordinal), nullptr) << ordinal;
    // Eight ordinals outside the program's list must resolve as well.
    for (uint32_t ordinal : {63u, 67u, 90u, 91u, 92u, 93u, 94u, 95u})
        EXPECT_NE(m_entry(ordinal), nullptr) << ordinal;
}

TEST_F(EngineBindingTest, UnknownOrdinalsGiveNull)
{
    for (uint32_t ordinal : {0u, 1u, 2u, 5u, 99u, 199u, 0xFFFFFFFFu})
        EXPECT_EQ(m_entry(ordinal), nullptr) << ordinal;
}

TEST_F(EngineBindingTest, OnlyTheEntryIsExportedByName)
{
    EXPECT_EQ(dlsym(m_library, "MidiLibInit"), nullptr);
    EXPECT_EQ(dlsym(m_library, "_ZN2kv6engine11MidiLibInitEPKc"), nullptr);
}

TEST_F(EngineBindingTest, ABoundSessionRunsThroughTheVirtualPorts)
{
    auto getInfo = Bind<MidiLibGetInfoFn>(kOrdGetInfo);
    auto init = Bind<MidiLibInitFn>(kOrdInit);
    auto connect = Bind<MidiLibConnectFn>(kOrdConnect);
    auto getMessage = Bind<MidiLibGetMessageFn>(kOrdGetMessage);
    auto getError = Bind<MidiLibGetErrorFn>(kOrdGetError);
    auto disconnect = Bind<MidiLibDisconnectFn>(kOrdDisconnect);
    auto sendToPort = Bind<MidiLibSendShortToPortFn>(kOrdSendShortToPort);
    auto captureCount = Bind<MidiLibCaptureCountFn>(kOrdCaptureCount);
    ASSERT_TRUE(getInfo && init && connect && getMessage && getError && disconnect);
    uint8_t info[200];
    EXPECT_EQ(getInfo(info, sizeof info), kMidiLibVersion);
    EXPECT_EQ(getError(nullptr, 0), kErrFilesMissing);
    // "Kelvane Capture": the key is the byte sum of the name.
    int32_t key = 0;
    for (const char* p = "Kelvane Capture"; *p; ++p)
        key += *p;
    // The configuration text is "D0," followed by the key in decimal, which selects that one
    // output; init answers 1 on success.
    ASSERT_EQ(init(("D0," + std::to_string(key)).c_str()), 1);
    ASSERT_EQ(connect(0), 1);
    MidiLibMessage m;
    ASSERT_EQ(getMessage(&m), 1);
    EXPECT_EQ(m.message, ML_CONNECTED);
    EXPECT_EQ(getMessage(&m), 0);
    uint32_t before = captureCount();
    EXPECT_EQ(sendToPort(0, 0x90, 60, 100), 1);
    EXPECT_EQ(captureCount(), before + 1);
    EXPECT_EQ(disconnect(), 1);
}

}  // namespace
}  // namespace kv
