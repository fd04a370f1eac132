#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class EngineBinding;
class Messages;
struct Settings;

// The engine side of a take: the two 8 KB blocks the engine writes in turn,
// and the record buffer the program gathers the filled blocks into, in the
// order they were filled. The bytes are a Standard MIDI File track body that
// ends with the end-of-track event once the run has ended.
class RecordRun {
public:
    static constexpr uint32_t kBlockSize = 8192;
    static constexpr int32_t kInputStream = 65535;

    RecordRun(EngineBinding& engine, Settings& settings, Messages& messages);
    ~RecordRun() { Reset(); }
    RecordRun(const RecordRun&) = delete;
    RecordRun& operator=(const RecordRun&) = delete;

    // Before the run starts: the blocks, the record filter and the record
    // stream. False after message 329, 330 or 331, with nothing kept.
    bool SetUp();
    // After the engine started the run: the second block goes to the engine.
    void Started();
    // A block the engine filled (ML_RECORD_BUFFER). False when the run must
    // stop: its bytes did not fit (message 323 shown).
    bool OnBuffer(uint32_t block, int32_t count);
    // The engine's count of bytes in the block it was writing at the end.
    void OnEnded(int32_t count) { m_activeBytes = count < 0 ? 0 : count; }
    // After the run: takes in the active block's bytes and frees both
    // blocks. False after message 323.
    bool Finish();
    // Frees the blocks and drops every recorded byte.
    void Reset();

    bool Recording() const { return m_blocks[0] != 0 || m_blocks[1] != 0; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t> TakeBytes();
    // The block the engine writes now.
    uint32_t ActiveBlock() const { return m_blocks[m_active]; }

private:
    bool Append(uint32_t block, int32_t count);
    void FreeBlocks();

    EngineBinding& m_engine;
    Settings& m_settings;
    Messages& m_messages;
    uint32_t m_blocks[2] = {0, 0};
    int m_active = 0;
    int32_t m_activeBytes = 0;
    std::vector<uint8_t> m_bytes;
};

}  // namespace kv
