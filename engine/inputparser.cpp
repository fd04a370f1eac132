#include "engine/inputparser.h"

namespace kv::engine {

int DataBytesOf(uint8_t status)
{
    if (status < 0x80)
        return -1;
    if (status < 0xF0)
        return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 1;
        case 0xF2:
            return 2;
        case 0xF0:
        case 0xF6:
        case 0xF7:
        case 0xF8:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFE:
        case 0xFF:
            return 0;
        default:
            return -1;  // F4, F5, F9, FD: undefined
    }
}

void InputParser::Open(size_t sysExSize)
{
    m_size = sysExSize < 2 ? 2 : sysExSize;
    m_buffer.reset(new uint8_t[m_size]);
    Reset();
}

void InputParser::Reset()
{
    m_used = 0;
    m_inSysEx = false;
    m_firstPiece = false;
    m_runningStatus = m_status = 0;
    m_have = m_need = 0;
}

void InputParser::Feed(const uint8_t* bytes, size_t length, InputSink& sink)
{
    if (bytes == nullptr || !m_buffer)
        return;
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        if (b >= 0xF8) {
            // Real-time bytes may come anywhere, even inside a dump, and
            // leave the message around them as it was.
            if (DataBytesOf(b) < 0)
                sink.Invalid();
            else
                sink.Short(b, 0, 0);
        } else if (m_inSysEx) {
            SysExByte(b, sink);
        } else if (b >= 0x80) {
            StatusByte(b, sink);
        } else {
            DataByte(b, sink);
        }
    }
}

void InputParser::SysExByte(uint8_t b, InputSink& sink)
{
    if (b >= 0x80 && b != 0xF7) {
        // Any other status ends the dump before its F7: what is left of it
        // is incomplete and is dropped; the status starts a message.
        DropSysEx(sink);
        StatusByte(b, sink);
        return;
    }
    m_buffer[m_used++] = b;
    bool last = b == 0xF7;
    if (last || m_used == m_size) {
        sink.SysEx(m_buffer.get(), m_used, m_firstPiece, last);
        m_firstPiece = false;
        m_used = 0;
        m_inSysEx = !last;
    }
}

void InputParser::DropSysEx(InputSink& sink)
{
    m_inSysEx = false;
    m_used = 0;
    sink.Invalid();
}

void InputParser::StatusByte(uint8_t b, InputSink& sink)
{
    if (m_have < m_need)
        sink.Invalid();  // the message before was cut off
    m_have = m_need = 0;
    m_status = 0;
    int need = DataBytesOf(b);
    if (b >= 0xF0)
        m_runningStatus = 0;  // system common messages cancel running status
    if (need < 0 || b == 0xF7) {
        sink.Invalid();
        return;
    }
    if (b == 0xF0) {
        m_inSysEx = true;
        m_firstPiece = true;
        m_buffer[0] = b;
        m_used = 1;
        return;
    }
    if (b < 0xF0)
        m_runningStatus = b;
    if (need == 0) {
        sink.Short(b, 0, 0);
        return;
    }
    m_status = b;
    m_need = need;
}

void InputParser::DataByte(uint8_t b, InputSink& sink)
{
    if (m_status == 0) {
        if (m_runningStatus == 0) {
            sink.Invalid();
            return;
        }
        m_status = m_runningStatus;
        m_need = DataBytesOf(m_status);
        m_have = 0;
    }
    m_data[m_have++] = b;
    if (m_have < m_need)
        return;
    sink.Short(m_status, m_data[0], m_need > 1 ? m_data[1] : 0);
    m_status = 0;
    m_have = m_need = 0;
}

}  // namespace kv::engine
