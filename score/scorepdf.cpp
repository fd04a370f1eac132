/*
 * Writes a song's score to a PDF file. It opens a painter on the document with the requested music
 * font, prepares the print plan with that painter measuring, and draws each planned page between
 * BeginPage and EndPage. Finish is then called on the painter before the document is finished. The
 * result carries the preparation's messages and, only once the file is written, its page count.
 */
#include "score/scorepdf.h"

#include <algorithm>
#include <cmath>

#include "score/pdfdocument.h"
#include "score/pdfscorepainter.h"
#include "score/printprepare.h"
#include "score/scoredrawing.h"

namespace kv {

ScorePdfResult WriteScorePdf(const Song& song, const ScorePdfRequest& request, const std::string& path,
                             PrintProgress* progress)
{
    // Device units of 1/600 inch: the layout's whole units stay finer than
    // any printer's dot.
    constexpr int32_t kDpi = 600;
    // The request's size in points is used first; otherwise the page is US Letter at 612 by 792
    // points or A4 at 595.276 by 841.89 points.
    const double width = request.widthPt > 0 ? request.widthPt : request.letter ? 612 : 595.276;
    const double height = request.heightPt > 0 ? request.heightPt : request.letter ? 792 : 841.89;
    ScorePdfResult result;
    PdfDocument document(path);
    std::unique_ptr<PdfScorePainter> painter = PdfScorePainter::Open(document, request.musicFont, kDpi);
    // Without a painter nothing else runs, and the result holds only message 343.
    if (!painter) {
        result.messages.push_back(343);
        return result;
    }
    PageDevice device;
    device.dpi = kDpi;
    // Converts points to device units at 72 points per inch, so 612 pt becomes 5100.
    device.width = int32_t(std::lround(width * kDpi / 72));
    device.height = int32_t(std::lround(height * kDpi / 72));
    PreparedPrint print;
    // Preparation measures through the same painter that later draws, set to each ascent it asks
    // for.
    const auto measuring = [&](int32_t ascent) -> ScorePainter& {
        painter->SetAscent(ascent);
        return *painter;
    };
    PreparePrint(song, request, device, measuring, progress, print);
    result.messages = print.messages;
    // With no pages or a failed document no page is drawn, but the preparation's messages are
    // still returned.
    if (print.plan.pages.empty() || !document.Good())
        return result;
    ScoreDrawer drawer(*painter, print.metrics, print.settings, song);
    const int pages = int(print.plan.pages.size());
    for (int n = 0; n < pages; ++n) {
        painter->BeginPage(width, height);
        DrawPage(print.plan, n, song, print.settings, request.texts, print.metrics, drawer, *painter);
        painter->EndPage();
    }
    painter->Finish();
    document.SetInfo(request.texts.title1, "Kelvane Professional");
    result.written = document.Finish();
    // The page count is reported only when the document's Finish reports the file written.
    result.pages = result.written ? pages : 0;
    return result;
}

}  // namespace kv
