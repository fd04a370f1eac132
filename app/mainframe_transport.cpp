// The main window's side of the transport: what the transport shows in the
// window. Its commands are the command table's (CMainFrame::RunCommand).
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

#include "app/mainframe.h"
#include "app/mainremote.h"
#include "controls/ui/kvspinbutton.h"
#include "eventdialogs/eventeditor.h"
#include "platform/qt/qtclipboard.h"
#include "song/mapbuild.h"
#include "song/timemaps.h"
#include "transport/feedbacksounds.h"
#include "transport/programtransport.h"
#include "transport/recordoptions.h"
#include "transport/ui/qtrecordoptionshost.h"

namespace kv {

void CMainFrame::AttachTransport(ProgramTransport* transport)
{
    m_transport = transport;
    if (m_eventEditor)
        m_eventEditor->SetWaveSupport(m_clipboard.get(), m_transport ? &m_transport->Waves() : nullptr);
    if (m_transport) {
        m_recordEngine = std::make_unique<BindingOptionsEngine>(m_transport->Engine());
        m_recordHost =
            std::make_unique<QtRecordOptionsHost>(this, [this] { return TimeParamsOf(m_doc.song()); });
        m_recordOptions = std::make_unique<RecordOptions>(m_settings, m_doc, *m_recordEngine, *m_recordHost);
        m_remote = std::make_unique<MainRemote>(m_settings, m_doc, *m_transport);
        ReadRemoteAssignments(m_store, m_remote->Remote().Assignments());
        // The feedback sounds: the user's own first, then those shipped.
        m_remote->Remote().SetSoundFolders({m_programFolder, m_shareFolder + "/sounds", m_shareFolder});
        m_feedback = std::make_unique<FeedbackSounds>(
            [this] { return m_transport != nullptr ? m_transport->Waves().Device() : nullptr; });
        m_remote->Remote().SetSoundPlayer(m_feedback.get());
        // A new connection pushes the thru port of the settings: the remap
        // that follows the current track goes over it, and remote control's
        // intercept list is set up again (the engine empties it when it
        // disconnects).
        m_transport->Engine().connected = [this] { Connected(); };
    }
    RefreshCommands();
}

void CMainFrame::TransportPlayingChanged(bool playing)
{
    RefreshCommands();
    if (!m_idleRefresh) {
        m_idleRefresh = new QTimer(this);
        m_idleRefresh->setTimerType(Qt::PreciseTimer);
        connect(m_idleRefresh, &QTimer::timeout, this, [this] {
            if (!m_transport || !m_transport->OnIdle())
                m_idleRefresh->stop();
        });
    }
    if (playing && m_transport && m_transport->RefreshesContinuously()) {
        // "Continuously" is every "UpdateTimer" milliseconds, at least one:
        // a timer of 0 would keep a core busy for a display that cannot
        // show more anyway.
        m_idleRefresh->start(std::max(m_settings.updateTimer, 1));
    } else {
        m_idleRefresh->stop();
    }
}

bool CMainFrame::IdleRefreshActive() const
{
    return m_idleRefresh && m_idleRefresh->isActive();
}

void CMainFrame::ShowPlayTime(const std::string& text)
{
    if (m_timePane)
        m_timePane->setText(QString::fromStdString(text));
}

void CMainFrame::ShowRunMessage(const std::string& text)
{
    statusBar()->showMessage(QString::fromStdString(text));
}

void CMainFrame::ShowTempo(int32_t beatsPerMinute)
{
    if (!m_tempo)
        return;
    m_tempo->SetValue(beatsPerMinute);
    if (m_tempo->Edit() && !m_tempo->Edit()->hasFocus())
        m_tempo->Edit()->setText(QString::number(m_tempo->StoredValue()));
}

void CMainFrame::RefreshTempo()
{
    // While a run lasts the engine reports the tempo it plays.
    if (m_doc.IsPlaying())
        return;
    const TempoMap& map = m_doc.song().tempoMap;
    const int32_t at = FindTempo(map, m_doc.NowTime());
    const uint32_t us = at >= 0 && size_t(at) < map.entries.size() ? map.entries[size_t(at)].usPerQuarter : 0;
    ShowTempo(us ? int32_t((60000000ull + us / 2) / us) : 120);
}

void CMainFrame::FocusNowField()
{
    if (m_now)
        m_now->setFocus();
}

}  // namespace kv
