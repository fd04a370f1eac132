// The system exclusive commands: the librarian, its Customize dialog and
// Import System Exclusive into the current track. The librarian and
// Customize are refused while the song records: the librarian takes the
// engine to itself.
#include <QFileDialog>

#include "app/mainframe.h"
#include "eventdialogs/sysimportform.h"
#include "eventdialogs/ui/sysimportdialog.h"
#include "platform/qt/qtmessages.h"
#include "platform/settingsstore.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "sysex/boundlibrarian.h"
#include "sysex/librarian.h"
#include "sysex/sysexcustomize.h"
#include "sysex/sysexrequests.h"
#include "sysex/sysimport.h"
#include "sysex/ui/sysexcustomizedialog.h"
#include "sysex/ui/sysexlibrariandialog.h"
#include "transport/programtransport.h"

namespace kv {

namespace {

// Builds a filter that matches both cases of the extension; "syx" gives "*.syx *.SYX".
QString SysExFilter(const std::string& extension)
{
    const QString ext = QString::fromStdString(extension);
    return QStringLiteral("System Exclusive (*.%1 *.%2)").arg(ext.toLower(), ext.toUpper());
}

}  // namespace

// There must be a transport, it must not be recording, and its engine must not be busy.
bool CMainFrame::SysExAllowed() const
{
    return m_transport != nullptr && !m_transport->Core().IsRecording() && !m_transport->EngineBusy();
}

void CMainFrame::SysExLibrarian()
{
    if (!SysExAllowed() || !m_transport->Engine().EnsureLoaded())
        return;
    EngineBinding& engine = m_transport->Engine();
    const SysExSettings settings = ReadSysExSettings(m_store);
    // The block is declared before the buffer, librarian and dialog, so it is destroyed after
    // them. Its memory stays in place while they use it.
    LibrarianBlock block(engine);
    // sizeK comes from the stored settings; Open is given m_messages, and a failed Open ends the
    // librarian here.
    if (!block.Open(settings.sizeK, m_messages))
        return;
    SysExBuffer buffer(block.Data(), block.Size());
    BoundLibrarianEngine bound(engine, block.Handle());
    QtLibrarianTimer timer;
    Librarian librarian(buffer, bound, timer, m_messages, settings, ReadSysExRequests(m_store));
    SysExLibrarianDialog dialog(librarian, timer, settings.extension, this);
    dialog.exec();
}

void CMainFrame::SysExCustomize()
{
    if (!SysExAllowed())
        return;
    // The form starts from the stored requests and settings and from the engine's output count.
    kv::SysExCustomize form(ReadSysExRequests(m_store), ReadSysExSettings(m_store),
                            m_transport->Engine().OutputCount());
    SysExCustomizeDialog dialog(form, m_store, this);
    // The dialog works on m_store, which is synced only after OK.
    if (dialog.exec() == QDialog::Accepted)
        m_store.Sync();
}

void CMainFrame::ImportSysEx()
{
    // Only recording blocks the import; with no transport it still goes ahead.
    if (m_transport != nullptr && m_transport->Core().IsRecording())
        return;
    Song& song = m_doc.song();
    const std::string extension = ReadSysExSettings(m_store).extension;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import System Exclusive"),
                                                      QString(), SysExFilter(extension));
    if (path.isEmpty())
        return;
    // The first time and interval are remembered between imports but stored only after OK.
    SysExImportForm form(m_sysExImportTimes, song.timebase, TimeParamsOf(song));
    SysExImportDialog dialog(form, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_sysExImportTimes = form.Times();
    std::vector<uint8_t> bytes;
    if (!ReadSysExFile(song, path.toStdString(), bytes))
        return;
    // The bytes are moved into the song's current track, starting at the chosen time and spaced by
    // the chosen interval.
    kv::ImportSysEx(song, song.currentTrack, std::move(bytes), m_sysExImportTimes.first,
                    m_sysExImportTimes.interval);
}

}  // namespace kv
