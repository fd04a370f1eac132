#include "app/program.h"

#include "app/mainframe.h"
#include "document/startup.h"
#include "files/filesettings.h"
#include "platform/alsawaveoutput.h"
#include "platform/syncsocket.h"
#include "transport/programtransport.h"
#include "transport/transporthost.h"
#include "transport/ui/recordresultdialog.h"

#include <time.h>

#include <QMetaObject>
#include <QTimer>

namespace kv {

// What the transport shows and asks of the document and the main window.
class Program::Host : public TransportHost {
public:
    Host(CMidiDoc& doc, CMainFrame& frame, Messages& messages)
        : m_doc(doc), m_frame(frame), m_messages(messages)
    {
    }
    int32_t SongPosition() const override { return m_doc.NowTime(); }
    void GoToTime(int32_t tick, bool select) override
    {
        m_doc.SetNowTime(tick);
        m_doc.GoToTime(select, tick);
    }
    void PlayPosition(int32_t value) override { m_doc.PlayState(value); }
    void TrackEventMark(int track, int32_t index) override { m_frame.TrackEventPlayed(track, index); }
    void StatusTime(const std::string& text) override { m_frame.ShowPlayTime(text); }
    void StatusMessage(const std::string& text) override { m_frame.ShowRunMessage(text); }
    void TempoBox(int32_t beatsPerMinute) override { m_frame.ShowTempo(beatsPerMinute); }
    void PlayingChanged(bool playing) override
    {
        m_doc.SetPlaying(playing);
        m_frame.TransportPlayingChanged(playing);
    }
    void FocusPositionField() override { m_frame.FocusNowField(); }
    RecordChoice RecordResult(RecordResultForm& form) override
    {
        return ShowRecordResult(&m_frame, m_doc.song(), form, m_messages);
    }
    // After the run has ended: Retry records again from the event loop.
    void PostCommand(int32_t id) override
    {
        QTimer::singleShot(0, &m_frame, [this, id] {
            if (transport)
                transport->OnCommand(id);
        });
    }
    ProgramTransport* transport = nullptr;

private:
    CMidiDoc& m_doc;
    CMainFrame& m_frame;
    Messages& m_messages;
};

namespace {

// The wave output's clock: the engine's, so wave and MIDI times compare.
int64_t MonotonicMicroseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

Program::Program(SettingsStore& store, Options options) : m_store(store), m_options(std::move(options))
{
    m_timer = std::make_unique<QtTimer>("autoSaveTimer");
    m_timer->SetFired([this] { m_doc->OnAutoSaveTimer(); });
    m_doc = std::make_unique<CMidiDoc>(m_messages, m_settings, m_clock, *m_timer);
    m_frame = std::make_unique<CMainFrame>(CMainFrame::Parts{m_messages, m_store, m_settings, *m_doc,
                                                             m_options.programFolder, m_options.shareFolder});
    m_host = std::make_unique<Host>(*m_doc, *m_frame, m_messages);
    m_transport = std::make_unique<ProgramTransport>(m_messages, m_settings, m_doc->song(), *m_host);
    m_host->transport = m_transport.get();
    // Waves play on the desktop's default sound output; the PCM is opened
    // only while a wave is prepared or plays.
    m_waveOutput = std::make_unique<AlsaWaveOutput>("default", MonotonicMicroseconds);
    m_transport->Waves().SetDevice(m_waveOutput.get());
    // Engine threads only queue: the notifications are taken on this thread.
    m_transport->SetWake([this] {
        QMetaObject::invokeMethod(
            m_frame.get(), [this] { m_transport->OnWake(); }, Qt::QueuedConnection);
    });
    m_doc->refreshPlaying = [this](const std::vector<int32_t>& dropped) {
        m_transport->RefreshPlaying(dropped);
    };
    m_messages.onFatal = [this] { m_transport->Shutdown(); };
}

Program::~Program()
{
    // The frame is a view of the document and the transport's host: it goes
    // after the engine is shut down and before the document.
    m_transport->Shutdown();
    m_doc->refreshPlaying = nullptr;
    m_frame.reset();
}

namespace {

// "SyncMode" of the external software as the clock source.
constexpr int32_t kSyncSoftware = 3;
// How often the partner's socket is read once it is listened on (it is
// never waited on), and how often the clock source is looked at before.
constexpr int kPartnerTurnMs = 20;
constexpr int kSourceCheckMs = 250;

}  // namespace

void Program::PartnerTurn()
{
    // Another copy of the program may listen already: then this one has no
    // partner, and tries no more.
    if (!m_listening && m_settings.syncMode == kSyncSoftware) {
        m_listening = m_transport->ListenForPartners(SyncSocketPath());
        if (!m_listening)
            m_partnerTimer->stop();
        else
            m_partnerTimer->setInterval(kPartnerTurnMs);
    }
    if (!m_listening)
        return;
    m_transport->PartnerServer().Poll();
    const int32_t now = m_doc->NowTime();
    if (!m_transport->IsPlaying() && now != m_toldPosition) {
        m_toldPosition = now;
        m_transport->Protocol().SongPositionChanged(now);
    }
}

bool Program::StartUp()
{
    // What the store holds before this run changes anything (start-up itself
    // may: the offer of the built-in synthesiser chooses a device). Every
    // later write changes only what differs from it, so a second instance,
    // or a device missing this run, never overwrites what it did not change.
    Settings asStored;
    StartupContext context{m_store,
                           m_settings,
                           *m_doc,
                           m_messages,
                           m_options.programFolder,
                           m_options.shareFolder + "/" + kDefaultSongName,
                           m_options.commandLineFile,
                           &m_transport->Setup(),
                           &asStored};
    const bool started = kv::StartUp(*m_frame, context);
    m_frame->SetStoredSettings(asStored);
    if (!started) {
        m_transport->Shutdown();
        return false;
    }
    m_frame->AttachTransport(m_transport.get());
    m_transport->ConnectAtStartUp();
    m_partnerTimer = std::make_unique<QTimer>();
    m_partnerTimer->setObjectName("partnerTimer");
    QObject::connect(m_partnerTimer.get(), &QTimer::timeout, [this] { PartnerTurn(); });
    m_partnerTimer->start(kSourceCheckMs);
    // A program set to follow the external software listens from the start.
    PartnerTurn();
    m_frame->RefreshCommands();
    // A device chosen at start-up is kept even if this run ends in a crash.
    m_frame->SaveSettings();
    return true;
}

}  // namespace kv
