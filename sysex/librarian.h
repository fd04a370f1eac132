#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sysex/sysexbuffer.h"
#include "sysex/sysexrequests.h"

namespace kv {

class FileOps;
class Messages;

// What the librarian asks of the MIDI engine: the program's binding, kvtool's
// and the tests' fakes.
class LibrarianEngine {
public:
    virtual ~LibrarianEngine() = default;
    // The engine reports to the librarian while it transfers; false when no
    // engine is available.
    virtual bool Attach() = 0;
    // The main window takes the engine's reports again.
    virtual void Detach() = 0;
    // The recording-busy flag, which disables the song's engine commands.
    virtual void SetBusy(bool busy) = 0;
    virtual void SelectPort(int port) = 0;
    // Raw capture of MIDI input into the buffer's block, or, without it, the
    // transfer mode of a send. 0 or the engine's error code.
    virtual int32_t BeginCapture(bool intoBuffer) = 0;
    // 0, or the engine's error code with its text.
    virtual int32_t EndCapture(std::string* text) = 0;
    // Bytes captured so far.
    virtual size_t CapturedCount() = 0;
    // One message on the system exclusive port, back once it is out. 0, or
    // the engine's error code with its text.
    virtual int32_t Send(const uint8_t* data, size_t count, std::string* text) = 0;
};

// The librarian's two timers: the progress line while receiving (repeats)
// and the pause before the next message while sending (fires once).
class LibrarianTimer {
public:
    enum Id { kProgress = 1, kNextMessage = 2 };
    virtual ~LibrarianTimer() = default;
    virtual bool Start(Id id, uint32_t ms) = 0;
    virtual bool Kill(Id id) = 0;
};

// The rules of the "MIDI System Exclusive" window: receiving into the buffer
// (after an optional dump request), sending it message by message, and the
// buffer's Filter, Copy, Paste, Load and Save, which only an idle librarian
// does. Failures show their numbered message and leave the librarian idle
// with the buffer as it was.
class Librarian {
public:
    enum class State { Idle, Receiving, Sending };
    static constexpr uint32_t kProgressMs = 500;

    Librarian(SysExBuffer& buffer, LibrarianEngine& engine, LibrarianTimer& timer, Messages& messages,
              const SysExSettings& settings, std::vector<SysExRequest> requests);

    State GetState() const { return m_state; }
    bool Idle() const { return m_state == State::Idle; }
    // Done and closing the window: only when idle.
    bool CanClose() const { return Idle(); }
    // The line under the request box.
    const std::string& Status() const { return m_status; }
    // "<Front Panel>" and then every request's title.
    std::vector<std::string> RequestChoices() const;
    const SysExBuffer& Buffer() const { return m_buffer; }

    // Receive with choice 0 (no request) or request choice - 1; Stop.
    bool Receive(int choice);
    void StopReceive();
    // Send the buffer; Stop.
    bool Send();
    void StopSend();
    void OnTimer(LibrarianTimer::Id id);

    void Filter();
    // The clipboard's text; empty after message 285 for an empty buffer.
    std::string Copy();
    // hasText false: the clipboard holds no text (287).
    bool Paste(bool hasText, const std::string& text);
    bool Load(const std::string& path);
    bool Save(FileOps& ops, const std::string& path);

private:
    void ShowCount();
    void SendNext();
    void EndSend();

    SysExBuffer& m_buffer;
    LibrarianEngine& m_engine;
    LibrarianTimer& m_timer;
    Messages& m_messages;
    SysExSettings m_settings;
    std::vector<SysExRequest> m_requests;
    State m_state = State::Idle;
    std::string m_status;
    size_t m_sendPos = 0;
};

}  // namespace kv
