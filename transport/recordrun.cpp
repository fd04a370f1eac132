/*
 * Drives the engine side of a recording take with two blocks used in turn. SetUp allocates both
 * and starts the record stream on the first, and Started queues the second. Each OnBuffer appends
 * a filled block's bytes to m_bytes, queues that block again and marks the other one active.
 * Finish appends the bytes that OnEnded reported for the active block before freeing both, and
 * TakeBytes then hands over the gathered buffer.
 */
#include "transport/recordrun.h"

#include <new>
#include <string>

#include "platform/messages.h"
#include "settings/settings.h"
#include "transport/enginebinding.h"
#include "transport/recordfilter.h"

namespace kv {

RecordRun::RecordRun(EngineBinding& engine, Settings& settings, Messages& messages)
    : m_engine(engine), m_settings(settings), m_messages(messages)
{
}

bool RecordRun::SetUp()
{
    Reset();
    const MidiLibrary* lib = m_engine.Lib();
    if (lib == nullptr)
        return false;
    m_blocks[0] = lib->AllocBlock(kBlockSize);
    m_blocks[1] = lib->AllocBlock(kBlockSize);
    // If either allocation fails, whichever block did succeed is freed, so nothing is kept.
    if (m_blocks[0] == 0 || m_blocks[1] == 0) {
        FreeBlocks();
        m_messages.ShowInfo(329);
        return false;
    }
    const int32_t filter = EffectiveRecordFilter(m_settings.recFltr);
    lib->SetOption(kOptFilterLow, filter & 0xFF);
    lib->SetOption(kOptRecordFilter, 0);
    lib->SetOption(kOptFilterLow, 0);
    lib->SetFlag(kFlagRecordSysEx, m_settings.sysExcl ? 1 : 0);
    if (!lib->StartRecordStream(m_blocks[0], kInputStream)) {
        // The error is fetched before Reset frees the blocks.
        const int32_t code = m_engine.GetError();
        Reset();
        if (code == kErrNotConfigured)
            m_messages.ShowInfo(330);
        else
            m_messages.ShowInfo(331, code);
        return false;
    }
    m_active = 0;
    return true;
}

void RecordRun::Started()
{
    const MidiLibrary* lib = m_engine.Lib();
    if (lib == nullptr || !Recording())
        return;
    if (!lib->QueueBuffer(m_blocks[1], kInputStream, 0)) {
        std::string text;
        m_engine.GetError(&text);
        m_messages.ShowInfoText("%s", text);
    }
}

bool RecordRun::Append(uint32_t block, int32_t count)
{
    const MidiLibrary* lib = m_engine.Lib();
    // An empty block appends nothing and counts as success; a count above the 8 KB block size is
    // refused.
    if (count <= 0)
        return true;
    if (lib == nullptr || uint32_t(count) > kBlockSize)
        return false;
    const size_t old = m_bytes.size();
    try {
        m_bytes.resize(old + size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A block the engine could not read leaves nothing behind.
    if (!lib->ReadBlock(m_bytes.data() + old, block, uint32_t(count))) {
        m_bytes.resize(old);
        return false;
    }
    return true;
}

bool RecordRun::OnBuffer(uint32_t block, int32_t count)
{
    // Only our own blocks: a report left from another take names none.
    const int which = block != 0 && block == m_blocks[0] ? 0 : (block != 0 && block == m_blocks[1] ? 1 : -1);
    // A block that is neither of ours is ignored and does not stop the run.
    if (which < 0)
        return true;
    if (!Append(block, count)) {
        m_messages.ShowInfo(323);
        return false;
    }
    if (const MidiLibrary* lib = m_engine.Lib(); lib && !lib->QueueBuffer(block, kInputStream, 0)) {
        std::string text;
        m_engine.GetError(&text);
        m_messages.ShowInfoText("%s", text);
    }
    // Filling block 1 makes block 0 active again: which = 1 gives m_active = 0.
    m_active = 1 - which;
    return true;
}

bool RecordRun::Finish()
{
    if (!Recording())
        return false;
    // The last partial block must be read before FreeBlocks releases it; its size comes from
    // OnEnded.
    const bool ok = Append(m_blocks[m_active], m_activeBytes);
    m_activeBytes = 0;
    FreeBlocks();
    if (!ok) {
        m_bytes.clear();
        m_messages.ShowInfo(323);
    }
    return ok;
}

std::vector<uint8_t> RecordRun::TakeBytes()
{
    std::vector<uint8_t> out;
    // Swapping leaves m_bytes empty, so a second call returns nothing.
    out.swap(m_bytes);
    return out;
}

void RecordRun::FreeBlocks()
{
    const MidiLibrary* lib = m_engine.Lib();
    for (uint32_t& b : m_blocks) {
        // Without a library the handles are only zeroed, which still makes Recording() false.
        if (b != 0 && lib != nullptr)
            lib->FreeBlock(b);
        b = 0;
    }
    m_active = 0;
}

void RecordRun::Reset()
{
    FreeBlocks();
    m_activeBytes = 0;
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

}  // namespace kv
