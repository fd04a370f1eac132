/*
 * Connects the librarian to the engine through the program's binding. LibrarianBlock allocates and
 * locks an engine block for the librarian's buffer and frees it again on destruction.
 * BoundLibrarianEngine forwards port, capture and send calls to the bound library and turns a
 * failed call into an error code. Each call first asks the binding for its library and either does
 * nothing or returns kErrNotOpened when there is none.
 */
#include "sysex/boundlibrarian.h"

#include "platform/messages.h"
#include "sysex/sysexrequests.h"

namespace kv {

LibrarianBlock::~LibrarianBlock()
{
    const MidiLibrary* lib = m_binding.Lib();
    if (lib == nullptr || m_handle == 0)
        return;
    // The block is unlocked before it is freed, the reverse of Open's allocate-then-lock order.
    lib->UnlockBlock(m_handle);
    lib->FreeBlock(m_handle);
}

bool LibrarianBlock::Open(int32_t sizeK, Messages& messages)
{
    const MidiLibrary* lib = m_binding.Lib();
    if (lib != nullptr && sizeK >= SysExSettings::kMinSizeK && sizeK <= SysExSettings::kMaxSizeK) {
        m_handle = lib->AllocBlock(uint32_t(sizeK) * 1024);
        if (m_handle != 0)
            m_data = static_cast<uint8_t*>(lib->LockBlock(m_handle));
        if (m_data != nullptr) {
            m_size = size_t(sizeK) * 1024;
            return true;
        }
        // A block that was allocated but could not be locked is given back, and the handle is
        // reset to 0 so the destructor skips it.
        if (m_handle != 0)
            lib->FreeBlock(m_handle);
        m_handle = 0;
    }
    messages.ShowInfo(289, int(sizeK));
    return false;
}

bool BoundLibrarianEngine::Attach()
{
    return m_binding.Connect(kConnectRenew, this);
}

void BoundLibrarianEngine::Detach()
{
    m_binding.Connect(kConnectRenew, nullptr);
}

void BoundLibrarianEngine::SelectPort(int port)
{
    if (const MidiLibrary* lib = m_binding.Lib())
        lib->SetOption(kOptSysExPort, port);
}

int32_t BoundLibrarianEngine::Error(std::string* text)
{
    const int32_t code = m_binding.GetError(text);
    // A code of zero or below from the binding would read as success to callers that test for
    // nonzero, so it becomes kErrInvalidRequest.
    return code > 0 ? code : kErrInvalidRequest;
}

int32_t BoundLibrarianEngine::BeginCapture(bool intoBuffer)
{
    const MidiLibrary* lib = m_binding.Lib();
    if (lib == nullptr)
        return kErrNotOpened;
    return lib->BeginRawCapture(intoBuffer ? m_block : 0) ? 0 : Error(nullptr);
}

int32_t BoundLibrarianEngine::EndCapture(std::string* text)
{
    const MidiLibrary* lib = m_binding.Lib();
    if (lib == nullptr)
        return kErrNotOpened;
    return lib->EndRawCapture() ? 0 : Error(text);
}

size_t BoundLibrarianEngine::CapturedCount()
{
    const MidiLibrary* lib = m_binding.Lib();
    const int32_t n = lib ? lib->GetRecordedCount(0) : 0;
    return n > 0 ? size_t(n) : 0;
}

int32_t BoundLibrarianEngine::Send(const uint8_t* data, size_t count, std::string* text)
{
    const MidiLibrary* lib = m_binding.Lib();
    if (lib == nullptr)
        return kErrNotOpened;
    return lib->SendSysEx(data, uint32_t(count)) ? 0 : Error(text);
}

}  // namespace kv
