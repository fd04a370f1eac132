#pragma once

#include <memory>
#include <string>

#include "document/mididoc.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttimer.h"
#include "platform/settingsstore.h"
#include "platform/waveoutput.h"
#include "settings/settings.h"

class QTimer;

namespace kv {

class CMainFrame;
class ProgramTransport;

// The whole program: settings, document and main window, in the order the
// start-up sequence needs them. main() makes one; tests make their own over
// a settings store of their choosing.
class Program {
public:
    struct Options {
        std::string commandLineFile;
        std::string programFolder;  // ends in '/'
        std::string shareFolder;
    };
    Program(SettingsStore& store, Options options);
    ~Program();

    // Runs the start-up sequence. False when the program must end.
    bool StartUp();

    QtMessages& messages() { return m_messages; }
    Settings& settings() { return m_settings; }
    CMidiDoc& doc() { return *m_doc; }
    CMainFrame& frame() { return *m_frame; }
    ProgramTransport& transport() { return *m_transport; }

private:
    class Host;
    // The external software's socket: listened on once the clock source is
    // Software, then read without waiting at every turn of the timer; the
    // song position moved while stopped is told to the partner.
    void PartnerTurn();

    SettingsStore& m_store;
    Options m_options;
    QtMessages m_messages;
    Settings m_settings;
    SteadyClockMs m_clock;
    std::unique_ptr<QtTimer> m_timer;  // the automatic save's
    std::unique_ptr<CMidiDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<Host> m_host;
    // The waves' output: it outlives the transport, whose wave player
    // closes every wave on the way out.
    std::unique_ptr<WaveOutputDevice> m_waveOutput;
    std::unique_ptr<ProgramTransport> m_transport;
    std::unique_ptr<QTimer> m_partnerTimer;
    bool m_listening = false;
    int32_t m_toldPosition = -1;
};

}  // namespace kv
