/*
 * The print job with its planning handed to PreparePrint. Prepare loads the music font and gives
 * PreparePrint a factory that builds the measuring painter at whatever ascent it chooses.
 * Everything planned lands in m_prepared, which drawing, the systems' area and printing to a paged
 * device then read.
 */
#include "score/ui/scoreprint.h"

#include <QFile>
#include <QPainter>

#include "score/glyphs.h"
#include "score/scoredrawing.h"
#include "score/ui/qtscorepainter.h"
#include "song/song.h"

namespace kv {

ScorePrintJob::ScorePrintJob(const Song& song, const ScorePdfRequest& request)
    : m_song(song), m_request(request)
{
}

ScorePrintJob::~ScorePrintJob() = default;

bool ScorePrintJob::Prepare(const PageDevice& device, PrintProgress* progress)
{
    // The reset means a failed or repeated Prepare leaves no earlier pages or messages behind.
    m_prepared = PreparedPrint();
    m_prepared.settings = m_request.settings;
    m_family = LoadMusicFont(QFile::decodeName(m_request.musicFont.c_str()));
    if (m_family.isEmpty()) {
        m_prepared.messages.push_back(343);
        return false;
    }
    // Each call replaces the measuring painter, so a reference returned by an earlier call is no
    // longer valid. The last painter stays, and DrawPage requires it.
    const auto measuring = [&](int32_t ascent) -> ScorePainter& {
        m_measure = std::make_unique<QtScorePainter>(m_idle, m_family, ascent, device.dpi);
        return *m_measure;
    };
    return PreparePrint(m_song, m_request, device, measuring, progress, m_prepared);
}

void ScorePrintJob::DrawPage(QPainter& painter, int page)
{
    if (!m_measure || page < 0 || page >= Pages())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn at the ascent and resolution the plan was made with, whatever the painter's device.
    QtScorePainter qp(painter, m_family, m_prepared.plan.ascent, m_prepared.plan.device.dpi);
    ScoreDrawer drawer(qp, m_prepared.metrics, m_prepared.settings, m_song);
    kv::DrawPage(m_prepared.plan, page, m_song, m_prepared.settings, m_request.texts, m_prepared.metrics,
                 drawer, qp);
}

QRect ScorePrintJob::SystemsRect(int page) const
{
    const PrintPlan& plan = m_prepared.plan;
    if (page < 0 || page >= Pages() || plan.pages[size_t(page)].empty())
        return {};
    const int32_t A = plan.ascent;
    int32_t bottom = 0;
    // The rectangle spans the margins across, from the first slice's y down to the lowest slice
    // bottom, capped at plan.bottom.
    for (const PageSlice& slice : plan.pages[size_t(page)]) {
        int32_t y = slice.y;
        for (int k = slice.firstTrack; k < slice.endTrack; ++k)
            y += TrackHeight(plan.clefModes[size_t(k)], A);
        bottom = std::max(bottom, y + A);
    }
    const int32_t top = plan.pages[size_t(page)].front().y;
    return QRect(plan.left, top, plan.right - plan.left, std::min(bottom, plan.bottom) - top);
}

void PrintPages(ScorePrintJob& job, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return;
    for (int n = 0; n < job.Pages(); ++n) {
        // newPage is called only between pages, since the device opens on the first.
        if (n > 0)
            device.newPage();
        job.DrawPage(painter, n);
    }
    painter.end();
}

}  // namespace kv
