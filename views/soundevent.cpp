/*
 * Sounds one channel event at once on a track's port through the engine's MIDI library. It
 * remembers the single note it started, so that EndNote, called by the timer or by the next Sound,
 * can send the same status and key with velocity 0.
 */
#include "views/soundevent.h"

#include "song/channelset.h"
#include "transport/enginebinding.h"
#include "transport/midilibrary.h"
#include "transport/sendprogram.h"

namespace kv {

EventSounder::EventSounder(EngineBinding& engine, const ChannelSetTable& sets, StartTimer startTimer)
    : m_engine(engine), m_sets(sets), m_startTimer(std::move(startTimer))
{
}

void EventSounder::EndNote()
{
    if (!m_sounding)
        return;
    // Cleared before connecting, so a note whose end cannot be sent is forgotten rather than tried
    // again.
    m_sounding = false;
    if (!m_engine.Connected() && !m_engine.Connect(kConnectEnsure))
        return;
    const MidiLibrary* lib = m_engine.Lib();
    if (lib && lib->SetOption(kOptImmediatePort, m_port))
        lib->SendShort(m_status, m_key, 0);
    m_engine.GetError();
}

void EventSounder::Sound(const Event& e, int port)
{
    if (e.status < 0x90 || e.status >= 0xF0 || m_engine.EngineBusy())
        return;
    if (!m_engine.Connected() && !m_engine.Connect(kConnectEnsure))
        return;
    EndNote();
    if (e.Kind() == EventKind::NoteOn) {
        m_sounding = true;
        m_port = port;
        m_status = e.status;
        m_key = e.data1;
        // Without a timer the note could never be ended, so it is not sent at all.
        if (!m_startTimer || !m_startTimer(kNoteMs)) {
            m_sounding = false;
            return;
        }
    }
    if (e.Kind() == EventKind::PgmChg) {
        SendProgram(m_engine, m_sets, port, e.Channel(), e.data1, e.Bank());
        return;
    }
    const MidiLibrary* lib = m_engine.Lib();
    if (lib && lib->SetOption(kOptImmediatePort, port))
        lib->SendShort(e.status, e.data1, e.data2);
    m_engine.GetError();
}

}  // namespace kv
