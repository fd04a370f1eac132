/*
 * MainRemote answers the remote control's requests by passing each one to the transport or the
 * document, and passes the engine's short echo messages on to its RemoteControl. The constructor
 * subscribes only to ML_SHORT_ECHO and keeps the subscription as a member, so OnEngineNotification
 * checks the message kind before forwarding it.
 */
#include "app/mainremote.h"

#include <QApplication>

#include "document/mididoc.h"
#include "song/notify.h"
#include "transport/programtransport.h"

namespace kv {

MainRemote::MainRemote(Settings& settings, CMidiDoc& doc, ProgramTransport& transport)
    : m_doc(doc), m_transport(transport), m_remote(settings, *this)
{
    m_subscription = NotificationSubscription(transport.Notifications(),
                                              transport.Notifications().Subscribe(*this, {ML_SHORT_ECHO}));
}

bool MainRemote::RunTransportCommand(int32_t id)
{
    return m_transport.OnCommand(id);
}

bool MainRemote::IsPlaying() const
{
    return m_transport.IsPlaying();
}

bool MainRemote::EngineBusy() const
{
    return m_transport.EngineBusy();
}

bool MainRemote::CanUndo() const
{
    return m_doc.journal().CanUndo(m_doc.IsPlaying(), false);
}

void MainRemote::Undo()
{
    // The document hears that its song was replaced only when the journal reports that an undo
    // took place; a refused undo changes nothing.
    if (m_doc.journal().EditUndo(m_doc.song(), m_doc.IsPlaying(), false))
        m_doc.SongReplaced(false);
}

void MainRemote::NoteEntryChanged()
{
    m_doc.Notify(kNotifyNoteEntry);
}

void MainRemote::Beep()
{
    QApplication::beep();
}

void MainRemote::OnEngineNotification(const MidiLibMessage& message)
{
    if (message.message == ML_SHORT_ECHO)
        m_remote.OnShortEcho(message.wParam, message.lParam);
}

}  // namespace kv
