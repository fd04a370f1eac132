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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kvtool";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// The engraving defaults of the music font's metadata, read once per file.
Engraving ReadFontEngraving(const QString& file)
{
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

ScorePdfResult WriteScorePdf(const Song& song, const ScorePdfRequest& request, const std::string& path)
{
    EnsureGuiApplication();
    constexpr int kDpi = 600;
    QPdfWriter writer(QFile::decodeName(path.c_str()));
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(request.letter ? QPageSize::Letter : QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Kelvane Professional"));
    writer.setTitle(QString::fromUtf8(request.texts.title1.c_str()));
    const int32_t border[4] = {0, 0, 0, 0};
    return PrintScore(writer, kDpi, border, song, request);
}

ScorePdfResult PrintScore(QPagedPaintDevice& device, int32_t dpi, const int32_t border[4], const Song& song,
                          const ScorePdfRequest& request)
{
    ScorePdfResult result;
    const QString family = LoadMusicFont(QFile::decodeName(request.musicFont.c_str()));
    if (family.isEmpty()) {
        result.messages.push_back(343);
        return result;
    }
    PrintPlan plan;
    plan.tracks = request.tracks;
    plan.clefModes = request.clefModes;
    plan.clefModes.resize(plan.tracks.size(), kGrandStaff);
    plan.device.dpi = dpi;
    plan.device.width = device.width();
    plan.device.height = device.height();
    std::copy(border, border + 4, plan.device.border);
    ScoreSettings settings = request.settings;
    if (FitMarginsToDevice(settings, plan.device))
        result.messages.push_back(346);
    int staves = 0;
    for (int mode : plan.clefModes)
        staves += StavesOf(mode);
    plan.ascent = std::max(PrintFontHeight(settings, plan.device, staves) / 2, 8);
    for (int t : plan.tracks)
        plan.endLimit = std::max(plan.endLimit, song.tracks[t].length);

    QPainter painter;
    if (!painter.begin(&device))
        return result;
    painter.setRenderHint(QPainter::Antialiasing);
    QtScorePainter qp(painter, family, plan.ascent, dpi);
    ScoreMetrics metrics = MeasureMetrics(qp, plan.ascent);
    metrics.engraving = ReadFontEngraving(QFile::decodeName(request.fontMetadata.c_str()));
    ScoreDrawer drawer(qp, metrics, settings, song);
    PlanPages(plan, song, settings, metrics, drawer, request.firstMeasure, request.measures, nullptr);
    for (int n = 0; n < int(plan.pages.size()); ++n) {
        if (n > 0)
            device.newPage();
        DrawPage(plan, n, song, settings, request.texts, metrics, drawer, qp);
    }
    painter.end();
    result.pages = int(plan.pages.size());
    result.written = true;
    return result;
}

}  // namespace kv
