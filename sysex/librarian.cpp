/*
 * Runs the system exclusive librarian as a state machine that is Idle, Receiving or Sending.
 * Receive opens a raw capture into the buffer, and a progress timer shows the engine's count until
 * StopReceive takes it over. Send sends one message per kNextMessage timer tick, spaced by the
 * configured delay, until EndSend. Filter, Copy, Paste, Load and Save act only while the librarian
 * is idle. The engine is attached only for a transfer and is detached, with its busy flag cleared,
 * when the transfer ends.
 */
#include "sysex/librarian.h"

#include <cstdio>

#include "engine/midilib.h"
#include "platform/messages.h"
#include "sysex/sysexscan.h"

namespace kv {

namespace {

// The form must use at most two unsigned long conversions, and the result is cut to 95 characters.
std::string Format(const char* form, unsigned long a, unsigned long b = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, form, a, b);
    return text;
}

}  // namespace

Librarian::Librarian(SysExBuffer& buffer, LibrarianEngine& engine, LibrarianTimer& timer, Messages& messages,
                     const SysExSettings& settings, std::vector<SysExRequest> requests)
    : m_buffer(buffer),
      m_engine(engine),
      m_timer(timer),
      m_messages(messages),
      m_settings(settings),
      m_requests(std::move(requests))
{
    ShowCount();
}

std::vector<std::string> Librarian::RequestChoices() const
{
    std::vector<std::string> out{"<Front Panel>"};
    for (const SysExRequest& r : m_requests)
        out.push_back(r.title);
    return out;
}

void Librarian::ShowCount()
{
    m_status = Format("%lu bytes in buffer", m_buffer.Count());
}

bool Librarian::Receive(int choice)
{
    if (!Idle())
        return false;
    // Choice 0 is the "<Front Panel>" entry of RequestChoices and sends no request; 1 picks
    // m_requests[0]; an out-of-range choice also sends none.
    const SysExRequest* request =
        choice >= 1 && size_t(choice) <= m_requests.size() ? &m_requests[size_t(choice - 1)] : nullptr;
    // The buffer is emptied first, so the shown count starts at 0.
    m_buffer.SetCount(0);
    ShowCount();
    if (!m_timer.Start(LibrarianTimer::kProgress, kProgressMs)) {
        m_messages.ShowInfo(280);
        return false;
    }
    // Every failure after the timer has started kills it again, and every failure after Attach
    // also detaches, so an aborted receive leaves nothing running.
    if (!m_engine.Attach()) {
        m_timer.Kill(LibrarianTimer::kProgress);
        return false;
    }
    m_engine.SelectPort(m_settings.port);
    if (int32_t error = m_engine.BeginCapture(true)) {
        m_timer.Kill(LibrarianTimer::kProgress);
        m_engine.Detach();
        // A missing input gets its own message, 281; any other code is shown with message 282.
        if (error == kErrNeedsInput)
            m_messages.ShowInfo(281);
        else
            m_messages.ShowInfo(282, int(error));
        return false;
    }
    m_engine.SetBusy(true);
    m_state = State::Receiving;
    // The request goes out once the capture listens, so that the start of
    // the answer cannot be missed.
    if (request != nullptr) {
        std::string text;
        if (m_engine.Send(request->bytes.data(), request->bytes.size(), &text) != 0)
            m_messages.ShowErrorText("%s", text);
    }
    return true;
}

void Librarian::StopReceive()
{
    if (m_state != State::Receiving)
        return;
    // A timer that cannot be killed is reported, but the capture is still ended and the engine
    // released.
    if (!m_timer.Kill(LibrarianTimer::kProgress))
        m_messages.ShowInfo(283);
    std::string text;
    m_engine.EndCapture(&text);
    m_engine.SetBusy(false);
    // The engine counts the captured bytes, and the buffer only takes over that count here.
    m_buffer.SetCount(m_engine.CapturedCount());
    ShowCount();
    m_engine.Detach();
    m_state = State::Idle;
}

bool Librarian::Send()
{
    if (!Idle())
        return false;
    if (!m_engine.Attach())
        return false;
    m_engine.SelectPort(m_settings.port);
    // Sending also opens a capture, without the buffer (false), before the first message goes out.
    if (int32_t error = m_engine.BeginCapture(false)) {
        m_engine.Detach();
        m_messages.ShowInfo(282, int(error));
        return false;
    }
    m_engine.SetBusy(true);
    m_state = State::Sending;
    m_sendPos = 0;
    m_status = "0 bytes sent";
    SendNext();
    return true;
}

void Librarian::SendNext()
{
    const uint8_t* bytes = m_buffer.Data();
    const size_t count = m_buffer.Count();
    // Bytes before a message's F0 are no system exclusive message; the
    // engine would refuse them, and they are passed over.
    while (m_sendPos < count && bytes[m_sendPos] != 0xF0)
        ++m_sendPos;
    if (m_sendPos < count) {
        // NextSysExEnd gives the end of the message that starts at m_sendPos, and one message is
        // sent per call.
        const size_t end = NextSysExEnd(bytes, count, m_sendPos);
        std::string text;
        if (m_engine.Send(bytes + m_sendPos, end - m_sendPos, &text) != 0) {
            m_messages.ShowErrorText("%s", text);
            EndSend();
            return;
        }
        m_sendPos = end;
    } else {
        m_sendPos = count;
    }
    // For example, after a 4096-byte first message of a 10000-byte buffer, the status reads "4096
    // of 10000 bytes sent".
    m_status = Format("%lu of %lu bytes sent", m_sendPos, count);
    if (m_sendPos >= count) {
        EndSend();
        return;
    }
    // The next message waits for this timer, whose tick makes OnTimer call SendNext again.
    if (!m_timer.Start(LibrarianTimer::kNextMessage, uint32_t(m_settings.delayMs))) {
        m_messages.ShowInfo(284);
        EndSend();
    }
}

void Librarian::EndSend()
{
    std::string text;
    if (m_engine.EndCapture(&text) != 0)
        m_messages.ShowErrorText("%s", text);
    m_engine.SetBusy(false);
    m_engine.Detach();
    m_state = State::Idle;
}

void Librarian::StopSend()
{
    if (m_state != State::Sending)
        return;
    m_timer.Kill(LibrarianTimer::kNextMessage);
    EndSend();
}

void Librarian::OnTimer(LibrarianTimer::Id id)
{
    if (id == LibrarianTimer::kProgress && m_state == State::Receiving) {
        const size_t n = m_engine.CapturedCount();
        // During a receive only the status changes; the buffer's count is set once, in
        // StopReceive.
        m_status = n >= m_buffer.Capacity() ? "Buffer Full!" : Format("%lu bytes in buffer", n);
    } else if (id == LibrarianTimer::kNextMessage && m_state == State::Sending) {
        SendNext();
    }
}

void Librarian::Filter()
{
    if (!Idle())
        return;
    m_buffer.Filter();
    ShowCount();
}

std::string Librarian::Copy()
{
    if (!Idle())
        return {};
    if (m_buffer.Count() == 0) {
        m_messages.ShowInfo(285);
        return {};
    }
    return m_buffer.CopyText();
}

bool Librarian::Paste(bool hasText, const std::string& text)
{
    if (!Idle())
        return false;
    if (!hasText) {
        m_messages.ShowInfo(287);
        return false;
    }
    // Paste returns 0 on success or the number of the message to show.
    if (int number = m_buffer.Paste(text)) {
        m_messages.ShowInfo(number);
        return false;
    }
    ShowCount();
    return true;
}

bool Librarian::Load(const std::string& path)
{
    if (!Idle())
        return false;
    if (int number = m_buffer.Load(path)) {
        m_messages.ShowInfo(number, path);
        return false;
    }
    ShowCount();
    return true;
}

bool Librarian::Save(FileOps& ops, const std::string& path)
{
    if (!Idle())
        return false;
    if (int number = m_buffer.Save(ops, path)) {
        m_messages.ShowInfo(number, path);
        return false;
    }
    return true;
}

}  // namespace kv
