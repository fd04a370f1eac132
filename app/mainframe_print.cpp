// File Print: the song's tracks as staff notation on a printer, laid out
// and drawn as kvtool score draws a PDF.
#include <QMarginsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include "app/mainframe.h"
#include "platform/qt/qtmessages.h"
#include "score/scoretracks.h"
#include "score/ui/scoreprint.h"
#include "settings/programfolder.h"
#include "song/song.h"
#include "transport/midilibrary.h"
#include "transport/programtransport.h"
#include "windows/icons.h"

namespace kv {

void CMainFrame::FilePrint()
{
    if (m_transport && m_transport->IsPlaying())
        return;
    const Song& song = m_doc.song();
    ScorePdfRequest request;
    request.tracks = TracksWithNotes(song);
    if (request.tracks.empty()) {
        m_messages.ShowInfo(347);
        return;
    }
    request.measures = MeasuresUpTo(song, 0, LargestLength(song, request.tracks));
    request.musicFont = ShareFolder(ProgramDirectory()) + "/" + kMusicFontFile;
    request.fontMetadata = ShareFolder(ProgramDirectory()) + "/" + kMusicFontMetadata;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The painter draws from the sheet's corner; the printer's minimum
    // margins are the border it cannot print.
    printer.setFullPage(true);
    const int dpi = printer.resolution();
    const QMarginsF least = printer.pageLayout().minimumMargins();
    const double toDots = printer.pageLayout().units() == QPageLayout::Millimeter ? dpi / 25.4 : dpi / 72.0;
    const int32_t border[4] = {int32_t(least.left() * toDots + 0.5), int32_t(least.top() * toDots + 0.5),
                               int32_t(least.right() * toDots + 0.5), int32_t(least.bottom() * toDots + 0.5)};
    const ScorePdfResult result = PrintScore(printer, dpi, border, song, request);
    for (int message : result.messages)
        m_messages.ShowInfo(message);
}

}  // namespace kv
