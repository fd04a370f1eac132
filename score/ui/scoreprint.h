#pragma once

#include <QPagedPaintDevice>
#include <QPainter>

#include <memory>

#include "score/glyphs.h"
#include "score/printplan.h"
#include "score/printprepare.h"
#include "score/scorepdf.h"
#include "score/ui/qtscorepainter.h"

namespace kv {

// One score print: prepared once for a device's page (fonts, layout, page
// breaks), then any page drawn on any painter whose units are the device's:
// the printer, the preview, or a copy of one page.
class ScorePrintJob {
public:
    ScorePrintJob(const Song& song, const ScorePdfRequest& request);
    ~ScorePrintJob();

    // device: the sheet in its units with its unprintable border (left, top,
    // right, bottom). Raises 343 (no music font) or 346 (margins moved, see
    // Settings()); false when nothing can be printed. progress may cancel,
    // leaving no pages.
    bool Prepare(const PageDevice& device, PrintProgress* progress);
    int Pages() const { return int(m_prepared.plan.pages.size()); }
    void DrawPage(QPainter& painter, int page);
    // The area a copy of a page takes: the printable width, from the top of
    // the first system down to the bottom of the last, in device units.
    QRect SystemsRect(int page) const;

    const std::vector<int>& Messages() const { return m_prepared.messages; }
    // The settings printed with: margins moved out of the border.
    const ScoreSettings& Settings() const { return m_prepared.settings; }
    const PrintPlan& Plan() const { return m_prepared.plan; }

private:
    const Song& m_song;
    ScorePdfRequest m_request;
    PreparedPrint m_prepared;
    QString m_family;
    QPainter m_idle;  // the measuring painter draws nothing
    std::unique_ptr<QtScorePainter> m_measure;
};

// Prints every page of a prepared job on a paged device whose painter
// draws from the sheet's top-left corner (the PDF writer, a printer in
// full-page mode, a preview).
void PrintPages(ScorePrintJob& job, QPagedPaintDevice& device);

}  // namespace kv
