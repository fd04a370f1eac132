// File Print, Print Preview, Page Setup and Print Tracks: the song's tracks
// as staff notation on a printer, laid out and drawn as kvtool score draws
// a PDF.
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>

#include <algorithm>

#include "app/mainframe.h"
#include "platform/qt/qtmessages.h"
#include "platform/settingsstore.h"
#include "score/pagesetupform.h"
#include "score/printtracks.h"
#include "score/scoresettingsio.h"
#include "score/scoretracks.h"
#include "score/ui/printdialogs.h"
#include "score/ui/printpreview.h"
#include "score/ui/scoreprint.h"
#include "settings/programfolder.h"
#include "song/song.h"
#include "transport/midilibrary.h"
#include "transport/programtransport.h"
#include "windows/icons.h"

namespace kv {

// The settings are read from the store on first use only. Later calls return the cached copy by
// reference, so changes to it last for the session, and WriteScoreSettings is what stores them.
ScoreSettings& CMainFrame::PrintSettings()
{
    if (!m_print.settingsRead) {
        m_print.settings = ReadScoreSettings(m_store, kProgramAppKey);
        m_print.settingsRead = true;
    }
    return m_print.settings;
}

// Fills the request for the current song and returns false, after a message, when there is no
// track to print.
bool CMainFrame::PrintRequest(ScorePdfRequest& request)
{
    const Song& song = m_doc.song();
    request.tracks.clear();
    // Until Print Tracks has been accepted, the tracks with notes are printed.
    if (!m_print.tracksChosen) {
        request.tracks = TracksWithNotes(song);
    } else {
        // Tracks chosen for an earlier song that this one lacks drop out.
        for (int t : m_print.tracks)
            if (t > 0 && t < song.trackCount)
                request.tracks.push_back(t);
    }
    // Returning false here stops each caller before any printer dialog opens.
    if (request.tracks.empty()) {
        m_messages.ShowInfo(347);
        return false;
    }
    request.clefModes.clear();
    for (int t : request.tracks) {
        const int mode = song.tracks[t].clefMode;
        // Clef modes up to kBassOnly pass through unchanged; any higher mode prints as
        // kGrandStaff.
        request.clefModes.push_back(mode <= kBassOnly ? mode : kGrandStaff);
    }
    request.firstMeasure = 0;
    // The range runs from measure 0 to the largest length among the chosen tracks.
    request.measures = MeasuresUpTo(song, 0, LargestLength(song, request.tracks));
    request.settings = PrintSettings();
    request.texts = m_print.texts;
    // title1 follows the song's title until Page Setup sets m_print.title1Set.
    if (!m_print.title1Set)
        request.texts.title1 = SongTitle(song);
    request.musicFont = m_shareFolder + "/" + kMusicFontFile;
    request.fontMetadata = m_shareFolder + "/" + kMusicFontMetadata;
    return true;
}

// Shows each message the job raised, in order. For 346 it first takes the job's settings and
// writes them to the store.
void CMainFrame::AfterPrepare(const ScorePrintJob& job)
{
    for (int message : job.Messages()) {
        if (message == 346) {
            // The moved margins are kept, so the message comes once.
            m_print.settings = job.Settings();
            WriteScoreSettings(m_store, kProgramAppKey, m_print.settings);
        }
        m_messages.ShowInfo(message);
    }
}

// Refused while the transport plays.
void CMainFrame::FilePrint()
{
    if (m_transport && m_transport->IsPlaying())
        return;
    ScorePdfRequest request;
    if (!PrintRequest(request))
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A printer set to PDF output with a file name goes through the score's own PDF writer instead
    // of painting pages.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        PrintToPdf(request, printer);
        return;
    }
    ScorePrintJob job(m_doc.song(), request);
    PreparingDialog preparing(this);
    preparing.show();
    job.Prepare(PrinterPage(printer), &preparing);
    preparing.hide();
    AfterPrepare(job);
    // AfterPrepare runs even after Cancel, but pages are printed only when there is at least one
    // and Cancel was not pressed.
    if (job.Pages() > 0 && !preparing.Cancelled())
        PrintPages(job, printer);
}

// Print to a file: the score's own PDF writer, as kvtool score writes one,
// on the sheet chosen; a PDF has no unprintable border.
void CMainFrame::PrintToPdf(ScorePdfRequest& request, QPrinter& printer)
{
    // The whole sheet is measured in points, margins included, and that size goes into the
    // request.
    const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Point);
    request.widthPt = sheet.width();
    request.heightPt = sheet.height();
    const QString file = printer.outputFileName();
    PreparingDialog preparing(this);
    preparing.show();
    const ScorePdfResult result =
        WriteScorePdf(m_doc.song(), request, QFile::encodeName(file).toStdString(), &preparing);
    preparing.hide();
    for (int message : result.messages)
        m_messages.ShowInfo(message);
    // The failure text appears only when no message has explained the failure and the user did not
    // cancel.
    if (result.written)
        statusBar()->showMessage(tr("Printed %1 pages to %2").arg(result.pages).arg(file));
    else if (result.messages.empty() && !preparing.Cancelled())
        m_messages.ShowInfoText("%s", tr("The score could not be written to %1.").arg(file).toStdString());
}

void CMainFrame::FilePrintPreview()
{
    if (m_transport && m_transport->IsPlaying())
        return;
    ScorePdfRequest request;
    if (!PrintRequest(request))
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The preview paints again for every change of page set-up; what it
    // raises is said once.
    bool told = false;
    ScorePreviewDialog preview(
        &printer,
        [&](QPrinter& p) {
            // Each repaint lays out a fresh job on the page the preview passes, and hands the job
            // to the preview.
            auto job = std::make_unique<ScorePrintJob>(m_doc.song(), request);
            job->Prepare(PrinterPage(p), nullptr);
            if (!told) {
                told = true;
                AfterPrepare(*job);
                // request is captured by reference, so refreshing its settings here lets later
                // repaints use any settings AfterPrepare took over.
                request.settings = PrintSettings();
            }
            return job;
        },
        this);
    preview.exec();
}

// The form sees the texts with the song title filled in. m_print.title1Set is set only when Apply
// returns true, while the settings are written to the store on every OK.
void CMainFrame::FilePageSetup()
{
    PrintTexts texts = m_print.texts;
    if (!m_print.title1Set)
        texts.title1 = SongTitle(m_doc.song());
    PageSetupForm form(PrintSettings(), texts);
    PageSetupDialog dialog(form, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (form.Apply(m_print.settings, m_print.texts))
        m_print.title1Set = true;
    WriteScoreSettings(m_store, kProgramAppKey, m_print.settings);
}

// The dialog starts from the remembered choice or from the tracks with notes. After OK, the choice
// replaces the default for every later print.
void CMainFrame::FilePrintTracks()
{
    Song& song = m_doc.song();
    PrintTracksForm form(song, m_print.tracksChosen ? m_print.tracks : TracksWithNotes(song));
    PrintTracksDialog dialog(form, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_print.tracks = form.Apply(song);
    m_print.tracksChosen = true;
}

}  // namespace kv
