#pragma once

#include "transport/enginebinding.h"
#include "transport/notificationdispatcher.h"
#include "transport/remotecontrol.h"

namespace kv {

class CMidiDoc;
class ProgramTransport;
struct Settings;

// Remote control in the program: the main window's side of the remote
// commands (the transport, Undo, the note entry, the desktop's beep) and the
// receiver of the engine's echoed and intercepted messages.
class MainRemote : public RemoteHost, public EngineNotificationSink {
public:
    MainRemote(Settings& settings, CMidiDoc& doc, ProgramTransport& transport);

    RemoteControl& Remote() { return m_remote; }

    // RemoteHost.
    bool RunTransportCommand(int32_t id) override;
    bool IsPlaying() const override;
    bool EngineBusy() const override;
    bool CanUndo() const override;
    void Undo() override;
    void NoteEntryChanged() override;
    void Beep() override;

    // EngineNotificationSink: ML_SHORT_ECHO.
    void OnEngineNotification(const MidiLibMessage& message) override;

private:
    CMidiDoc& m_doc;
    ProgramTransport& m_transport;
    RemoteControl m_remote;
    NotificationSubscription m_subscription;
};

}  // namespace kv
