// File Export Audio: the song is handed to kvtool render, which plays it
// through the program's transport into the built-in synthesiser on a clock
// of its own. The MIDI engine is one per process and the program's stays
// connected to the user's devices, so the render runs in a process of its
// own; the song goes to it as a Standard MIDI File in a temporary folder.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "app/exportaudiodialog.h"
#include "app/mainframe.h"
#include "files/bytesink.h"
#include "files/writesmf.h"
#include "platform/qt/qtmessages.h"
#include "settings/programfolder.h"
#include "song/pack.h"
#include "song/song.h"
#include "transport/midilibrary.h"

namespace kv {

namespace {

constexpr const char* kAudioFilter = "WAVE File (*.wav *.WAV);;FLAC File (*.flac *.FLAC)";
constexpr const char* kProgressPrefix = "progress ";
constexpr const char* kToolPrefix = "kvtool: ";
constexpr const char* kMessagePrefix = "message ";

// What kvtool said of a failure, without its name and the message number's
// prefix ("kvtool: message 221: Couldn't ..." gives "Couldn't ...").
QString FailureText(const QString& errors)
{
    QStringList said;
    for (QString line : errors.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(kProgressPrefix))
            continue;
        if (line.startsWith(kToolPrefix))
            line.remove(0, int(strlen(kToolPrefix)));
        if (line.startsWith(kMessagePrefix) && line.indexOf(": ") > 0)
            line.remove(0, line.indexOf(": ") + 2);
        said << line;
    }
    return said.join('\n');
}

}  // namespace

void CMainFrame::ExportAudio()
{
    Song& song = m_doc.song();
    // First beside the song's own file, else in the song folder.
    if (m_exportForm.path.empty()) {
        const std::string songFolder = std::filesystem::path(m_doc.PathName()).parent_path().string();
        m_exportForm.path = DefaultExportPath(
            m_doc.PathName(), !songFolder.empty()
                                  ? songFolder
                                  : DialogFolder(m_settings.folders[kSongFolder], m_programFolder,
                                                 QDir::homePath().toStdString()));
    }
    bool accepted = false;
    if (exportAudioForm) {
        accepted = exportAudioForm(m_exportForm);
    } else {
        ExportAudioDialog dialog(
            m_exportForm, QString::fromStdString(m_doc.FormatTimeField(song.from)),
            QString::fromStdString(m_doc.FormatTimeField(song.to)),
            [this] {
                return ChooseFileIn(
                    {tr("Export Audio"), "exportAudioFileDialog", kAudioFilter, ".wav", kSongFolder}, true);
            },
            this);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted || !m_exportForm.CanAccept())
        return;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        m_messages.ShowInfo(339);
        return;
    }
    for (int i = 0; i < song.trackCount; ++i)
        Pack(song, i, true);
    std::vector<int> tracks(size_t(song.trackCount));
    std::iota(tracks.begin(), tracks.end(), 0);
    std::vector<uint8_t> bytes;
    VectorSink sink(bytes);
    const std::string songFile = folder.filePath("song.mid").toStdString();
    std::ofstream out(songFile, std::ios::binary);
    if (!WriteSmf(sink, song, tracks, nullptr) ||
        !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) ||
        !out.flush()) {
        m_messages.ShowInfo(275, songFile);
        return;
    }
    out.close();
    RunRender(m_exportForm.RenderArguments(song, songFile, m_settings.soundFont), m_exportForm.Target());
}

bool CMainFrame::RunRender(const std::vector<std::string>& arguments, const std::string& target)
{
    const QString program = QString::fromStdString(ProgramDirectory() + "kvtool");
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        m_messages.ShowInfoText("The renderer %s could not be started.", program.toStdString());
        return false;
    }
    const QString name = QFileInfo(QString::fromStdString(target)).fileName();
    QProgressDialog progress(tr("Exporting %1...").arg(name), tr("Cancel"), 0, 1000, this);
    progress.setWindowTitle(tr("Export Audio"));
    progress.setObjectName("exportAudioProgress");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QString errors, pending;
    bool cancelled = false;
    // The progress lines come on standard error as the render goes; a
    // twentieth of a second between looks keeps the bar and Cancel alive.
    auto take = [&] {
        pending += QString::fromLocal8Bit(process.readAllStandardError());
        int end;
        while ((end = int(pending.indexOf('\n'))) >= 0) {
            const QString line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith(kProgressPrefix))
                progress.setValue(line.mid(int(strlen(kProgressPrefix))).toInt());
            else
                errors += line + '\n';
        }
    };
    while (!process.waitForFinished(50)) {
        take();
        QApplication::processEvents();
        if (progress.wasCanceled() && !cancelled) {
            // The renderer removes its unfinished file when told to end.
            cancelled = true;
            process.terminate();
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    take();
    errors += pending;
    progress.reset();
    if (cancelled) {
        statusBar()->showMessage(tr("Export of %1 cancelled").arg(name));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString text = FailureText(errors);
        m_messages.ShowInfoText(
            "%s", (text.isEmpty() ? tr("The song could not be exported.") : text).toStdString());
        return false;
    }
    // "rendered	SECONDS	OUT"
    const QStringList fields = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().split('\t');
    const QString seconds = fields.size() >= 2 ? fields[1] : QString();
    statusBar()->showMessage(tr("Exported %1 (%2 seconds)").arg(QString::fromStdString(target), seconds));
    return true;
}

}  // namespace kv
