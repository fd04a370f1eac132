#pragma once

#include <cstdint>
#include <string>

#include "sysex/librarian.h"
#include "transport/enginebinding.h"

namespace kv {

class Messages;

// The librarian's buffer: a block of the engine's, so that a raw capture
// writes into it directly; locked while the librarian is open.
class LibrarianBlock {
public:
    explicit LibrarianBlock(EngineBinding& binding) : m_binding(binding) {}
    ~LibrarianBlock();
    LibrarianBlock(const LibrarianBlock&) = delete;
    LibrarianBlock& operator=(const LibrarianBlock&) = delete;

    // sizeK kilobytes; message 289 with the size when the size is out of
    // range or the block cannot be had.
    bool Open(int32_t sizeK, Messages& messages);
    uint32_t Handle() const { return m_handle; }
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    EngineBinding& m_binding;
    uint32_t m_handle = 0;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// The librarian's engine operations on the program's binding: while it
// transfers, the engine reports to the librarian, not to the main window.
class BoundLibrarianEngine final : public LibrarianEngine, public EngineNotificationSink {
public:
    BoundLibrarianEngine(EngineBinding& binding, uint32_t block) : m_binding(binding), m_block(block) {}

    bool Attach() override;
    void Detach() override;
    void SetBusy(bool busy) override { m_binding.SetEngineBusy(busy); }
    void SelectPort(int port) override;
    int32_t BeginCapture(bool intoBuffer) override;
    int32_t EndCapture(std::string* text) override;
    size_t CapturedCount() override;
    int32_t Send(const uint8_t* data, size_t count, std::string* text) override;
    // The librarian reads the engine's count on its own timer; nothing the
    // engine reports meanwhile needs an answer.
    void OnEngineNotification(const MidiLibMessage&) override {}

private:
    int32_t Error(std::string* text);
    EngineBinding& m_binding;
    uint32_t m_block;
};

}  // namespace kv
