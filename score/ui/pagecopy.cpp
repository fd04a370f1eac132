/*
 * Renders the systems area of one prepared page twice, first as SVG into the copy's byte array and
 * then into a transparent image at kPageCopyPngDpi. It then offers both to the clipboard.
 */
#include "score/ui/pagecopy.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include "score/ui/scoreprint.h"

namespace kv {

PageCopy CopyPage(ScorePrintJob& job, int page)
{
    PageCopy copy;
    const QRect area = job.SystemsRect(page);
    const int dpi = job.Plan().device.dpi;
    // An empty area or zero dpi returns an empty copy, which PutPageOnClipboard refuses.
    if (area.isEmpty() || dpi <= 0)
        return copy;

    QBuffer svg(&copy.svg);
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    // Resolution and a size in device pixels let the SVG carry its real size; the translate below
    // moves the area's corner to the view box origin.
    generator.setResolution(dpi);
    generator.setSize(area.size());
    generator.setViewBox(QRect(QPoint(0, 0), area.size()));
    generator.setTitle(QStringLiteral("Score page %1").arg(page + 1));
    QPainter painter;
    if (painter.begin(&generator)) {
        painter.translate(-area.topLeft());
        job.DrawPage(painter, page);
        painter.end();
    }

    // Scales device pixels to the image's resolution: at 600 dpi the factor is 0.25, so a
    // 2400-pixel area becomes 600 pixels.
    const double scale = double(kPageCopyPngDpi) / dpi;
    copy.png = QImage(std::max(int(area.width() * scale + 0.5), 1),
                      std::max(int(area.height() * scale + 0.5), 1), QImage::Format_ARGB32_Premultiplied);
    copy.png.fill(Qt::transparent);
    // 150 / 0.0254 ≈ 5905.5 dots per metre, rounded to 5906.
    copy.png.setDotsPerMeterX(int(kPageCopyPngDpi / 0.0254 + 0.5));
    copy.png.setDotsPerMeterY(int(kPageCopyPngDpi / 0.0254 + 0.5));
    if (painter.begin(&copy.png)) {
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        job.DrawPage(painter, page);
        painter.end();
    }
    return copy;
}

bool PutPageOnClipboard(const PageCopy& copy)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || copy.svg.isEmpty())
        return false;
    // The clipboard takes ownership of the mime data.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), copy.svg);
    data->setImageData(copy.png);
    clipboard->setMimeData(data);
    return true;
}

}  // namespace kv
