/*
 * Prepares and draws a score print, and writes it to a PDF with no running GUI. Prepare loads the
 * music font, fits the margins to the device, sizes the music from the total staves, measures with
 * a painter on an inactive QPainter and plans the pages. DrawPage then redraws any planned page on
 * a given painter, SystemsRect gives the area a page's systems cover, and PrintPages feeds every
 * page to a paged device. WriteScorePdf ties these together on a 600 dpi PDF writer.
 */
#include "score/scorepdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "score/engraving.h"
#include "score/glyphs.h"
#include "score/scoredrawing.h"
#include "score/ui/qtscorepainter.h"
#include "score/ui/scoreprint.h"
#include "song/song.h"

namespace kv {

namespace {

// A command-line caller has no application object: fonts need one, and
// without a display it runs on the offscreen platform. It lives until exit.
void EnsureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    // A platform already chosen in QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must outlive it; the object is
    // never deleted.
    static int argc = 1;
    static char name[] = "kvtool";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// The engraving defaults of the music font's metadata, read once per file.
Engraving ReadFontEngraving(const QString& file)
{
    // An unreadable file is read as empty text, and that result is cached too.
    static QHash<QString, Engraving> read;
    if (const auto it = read.constFind(file); it != read.constEnd())
        return *it;
    QFile metadata(file);
    const QByteArray text = metadata.open(QIODevice::ReadOnly) ? metadata.readAll() : QByteArray();
    const Engraving e = ReadEngravingDefaults(std::string_view(text.constData(), size_t(text.size())));
    read.insert(file, e);
    return e;
}

}  // namespace

ScorePrintJob::ScorePrintJob(const Song& song, const ScorePdfRequest& request)
    : m_song(song), m_request(request), m_settings(request.settings)
{
}

ScorePrintJob::~ScorePrintJob() = default;

bool ScorePrintJob::Prepare(const PageDevice& device, PrintProgress* progress)
{
    // Every result is reset from the request, so a job can be prepared again for another device.
    m_messages.clear();
    m_plan = PrintPlan();
    m_settings = m_request.settings;
    m_family = LoadMusicFont(QFile::decodeName(m_request.musicFont.c_str()));
    if (m_family.isEmpty()) {
        m_messages.push_back(343);
        return false;
    }
    m_plan.tracks = m_request.tracks;
    m_plan.clefModes = m_request.clefModes;
    // Tracks given no clef mode default to a grand staff, and surplus modes are dropped.
    m_plan.clefModes.resize(m_plan.tracks.size(), kGrandStaff);
    m_plan.device = device;
    // A true return means FitMarginsToDevice moved the margins.
    if (FitMarginsToDevice(m_settings, m_plan.device))
        m_messages.push_back(346);
    int staves = 0;
    for (int mode : m_plan.clefModes)
        staves += StavesOf(mode);
    // The staff count is summed over every printed track's clef mode. The ascent is half the print
    // font height, but never below 8 device units.
    m_plan.ascent = std::max(PrintFontHeight(m_settings, m_plan.device, staves) / 2, 8);
    // endLimit becomes the length of the longest printed track.
    for (int t : m_plan.tracks)
        m_plan.endLimit = std::max(m_plan.endLimit, m_song.tracks[t].length);
    // Measuring needs a painter with fonts but no output. It stays alive, and DrawPage uses it to
    // tell that the job was prepared.
    m_measure = std::make_unique<QtScorePainter>(m_idle, m_family, m_plan.ascent, device.dpi);
    m_metrics = MeasureMetrics(*m_measure, m_plan.ascent);
    m_metrics.engraving = ReadFontEngraving(QFile::decodeName(m_request.fontMetadata.c_str()));
    const ScoreDrawer measuring(*m_measure, m_metrics, m_settings, m_song);
    PlanPages(m_plan, m_song, m_settings, m_metrics, measuring, m_request.firstMeasure, m_request.measures,
              progress);
    return !m_plan.pages.empty();
}

void ScorePrintJob::DrawPage(QPainter& painter, int page)
{
    // m_measure exists only once the font has loaded, so an unprepared or failed job draws
    // nothing, and so does an out-of-range page.
    if (!m_measure || page < 0 || page >= Pages())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // A fresh painter is built for each page; its destructor flushes the last queued glyphs before
    // this returns.
    QtScorePainter qp(painter, m_family, m_plan.ascent, m_plan.device.dpi);
    ScoreDrawer drawer(qp, m_metrics, m_settings, m_song);
    kv::DrawPage(m_plan, page, m_song, m_settings, m_request.texts, m_metrics, drawer, qp);
}

QRect ScorePrintJob::SystemsRect(int page) const
{
    if (page < 0 || page >= Pages() || m_plan.pages[size_t(page)].empty())
        return {};
    const int32_t A = m_plan.ascent;
    int32_t bottom = 0;
    // A slice's bottom is its y plus its tracks' heights plus one ascent: y 300, two tracks of 200
    // each and A 50 give 750. The lowest bottom wins, capped at the plan's bottom.
    for (const PageSlice& slice : m_plan.pages[size_t(page)]) {
        int32_t y = slice.y;
        for (int k = slice.firstTrack; k < slice.endTrack; ++k)
            y += TrackHeight(m_plan.clefModes[size_t(k)], A);
        bottom = std::max(bottom, y + A);
    }
    const int32_t top = m_plan.pages[size_t(page)].front().y;
    return QRect(m_plan.left, top, m_plan.right - m_plan.left, std::min(bottom, m_plan.bottom) - top);
}

void PrintPages(ScorePrintJob& job, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return;
    for (int n = 0; n < job.Pages(); ++n) {
        // The device starts on its first page, so new pages are opened only between pages.
        if (n > 0)
            device.newPage();
        job.DrawPage(painter, n);
    }
    painter.end();
}

ScorePdfResult WriteScorePdf(const Song& song, const ScorePdfRequest& request, const std::string& path)
{
    EnsureGuiApplication();
    constexpr int kDpi = 600;
    QPdfWriter writer(QFile::decodeName(path.c_str()));
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(request.letter ? QPageSize::Letter : QPageSize::A4));
    // Zero margins make the writer's width and height the whole sheet, matching drawing from its
    // corner.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Kelvane Professional"));
    writer.setTitle(QString::fromUtf8(request.texts.title1.c_str()));
    ScorePrintJob job(song, request);
    PageDevice device;
    device.dpi = kDpi;
    device.width = writer.width();
    device.height = writer.height();
    ScorePdfResult result;
    // Only a missing font stops the write. Other messages, such as moved margins, are returned
    // alongside the PDF.
    job.Prepare(device, nullptr);
    result.messages = job.Messages();
    if (std::find(result.messages.begin(), result.messages.end(), 343) != result.messages.end())
        return result;
    PrintPages(job, writer);
    result.pages = job.Pages();
    // written is set once the font has loaded, even when the plan holds no pages.
    result.written = true;
    return result;
}

}  // namespace kv
