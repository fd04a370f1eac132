/*
 * Turns names from the icon table into QIcons: the theme's icon when the theme has one, else an
 * engine that draws a bundled SVG or glyphs of the music font. Both engines derive from
 * TintedIconEngine, which renders the subclass's shape as an alpha mask and fills it with a colour
 * picked per mode from the current application palette, or with the entry's fixed rgb when that is
 * nonzero. Finished pixmaps are cached by size and colour, so a palette change produces new keys
 * instead of stale pictures. Each shape is prepared on first draw: the SVG renderer, the glyph
 * outline, and the music font, loaded once per file and kept until the process ends.
 */
#include "app/commandicons.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QRawFont>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>

#include "windows/icons.h"

namespace kv {
namespace {

// What every bundled picture shares: its shape is an alpha mask, painted in
// the colour of the mode it is drawn in, looked up afresh on each paint.
class TintedIconEngine : public QIconEngine {
public:
    explicit TintedIconEngine(uint32_t rgb) : m_rgb(rgb) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawing is done in device pixels: a 16×16 rect on a device with ratio 2 renders a 32×32
        // image, tagged with ratio 2 so it fills 16×16 logical pixels again.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        (void)state;
        if (size.isEmpty())
            return {};
        const QColor colour = Colour(mode);
        // The key holds the resolved colour rather than the mode, so modes that resolve to the
        // same colour share one pixmap; state plays no part.
        const QString key =
            QStringLiteral("%1x%2:%3").arg(size.width()).arg(size.height()).arg(colour.rgba());
        auto cached = m_cache.constFind(key);
        if (cached != m_cache.constEnd())
            return *cached;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            DrawMask(painter, QRectF(QPointF(0, 0), QSizeF(size)));
            // The mask may have left a transform; resetting it lets the fill cover the whole
            // image.
            painter.resetTransform();
            // SourceIn keeps the fill only where the mask has alpha, so the mask's own colour
            // never shows and its antialiased edges keep their partial coverage.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), colour);
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(scale);
        // A handful of sizes and modes are ever asked for; a palette change
        // adds a set.
        if (m_cache.size() > 64)
            m_cache.clear();
        m_cache.insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

protected:
    // Draws the shape into the rectangle in any opaque colour.
    virtual void DrawMask(QPainter& painter, const QRectF& rect) const = 0;
    uint32_t Rgb() const { return m_rgb; }

private:
    QColor Colour(QIcon::Mode mode) const
    {
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
            case QIcon::Disabled:
                return palette.color(QPalette::Disabled, QPalette::ButtonText);
            case QIcon::Selected:
                // A nonzero rgb fixes the colour in every mode except Disabled; zero follows the
                // palette.
                return m_rgb ? QColor(QRgb(m_rgb))
                             : palette.color(QPalette::Active, QPalette::HighlightedText);
            default:
                return m_rgb ? QColor(QRgb(m_rgb)) : palette.color(QPalette::Active, QPalette::ButtonText);
        }
    }

    uint32_t m_rgb;
    QHash<QString, QPixmap> m_cache;
};

// A bundled SVG file, read when it is first drawn.
class SvgIconEngine : public TintedIconEngine {
public:
    SvgIconEngine(const QString& file, uint32_t rgb) : TintedIconEngine(rgb), m_file(file) {}
    QIconEngine* clone() const override { return new SvgIconEngine(m_file, Rgb()); }
    QString key() const override { return QStringLiteral("KvSvgIcon"); }

protected:
    void DrawMask(QPainter& painter, const QRectF& rect) const override
    {
        // The renderer is made on first draw and kept; mutable because DrawMask is const. A
        // missing or invalid file returns here with nothing drawn, leaving a fully transparent
        // icon.
        if (!m_renderer)
            m_renderer = std::make_shared<QSvgRenderer>(m_file);
        if (!m_renderer->isValid())
            return;
        QSizeF picture = m_renderer->defaultSize();
        // The picture keeps its aspect ratio and is centred: a 24×12 default size in a 32×32 rect
        // becomes 32×16, placed 8 pixels down.
        picture.scale(rect.size(), Qt::KeepAspectRatio);
        m_renderer->render(&painter,
                           QRectF(rect.center() - QPointF(picture.width(), picture.height()) / 2, picture));
    }

private:
    QString m_file;
    mutable std::shared_ptr<QSvgRenderer> m_renderer;
};

// The music font, loaded once on the first music icon drawn.
const QRawFont& MusicFont(const QString& file)
{
    // Never destroyed: a font engine released after the application's font
    // database has gone crashes at exit.
    static auto& fonts = *new QHash<QString, QRawFont>;
    auto it = fonts.find(file);
    if (it == fonts.end()) {
        QFile in(file);
        // An unreadable file gives empty data and an invalid QRawFont, which is cached too;
        // MusicRun then returns an empty path and music icons stay blank.
        const QByteArray data = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        // Glyph outlines in units of a hundredth of an em.
        it = fonts.insert(file, QRawFont(data, 100));
    }
    return *it;
}

// Glyphs of the music font and letters of the text font.
class GlyphIconEngine : public TintedIconEngine {
public:
    GlyphIconEngine(const IconInfo& icon, const QString& fontFile)
        : TintedIconEngine(icon.rgb), m_icon(icon), m_fontFile(fontFile)
    {
    }
    QIconEngine* clone() const override { return new GlyphIconEngine(m_icon, m_fontFile); }
    QString key() const override { return QStringLiteral("KvGlyphIcon"); }

protected:
    void DrawMask(QPainter& painter, const QRectF& rect) const override
    {
        // The outline is built once; one that comes out empty is rebuilt on every draw, since
        // isEmpty stays true.
        if (m_path.isEmpty())
            m_path = Outline();
        const QRectF bounds = m_path.boundingRect();
        if (bounds.isEmpty())
            return;
        // A margin of a sixteenth on each side, as the drawn pictures keep.
        const QRectF room =
            rect.adjusted(rect.width() / 16, rect.height() / 16, -rect.width() / 16, -rect.height() / 16);
        // natural is the scale at which kMusicIconEms ems span the room's height, outline units
        // being hundredths of an em. The smallest of the width fit, height fit and natural times
        // kMusicIconMaxZoom wins, so a small glyph is enlarged no further than that zoom.
        const qreal natural = room.height() / (kMusicIconEms * 100);
        const qreal scale = std::min(
            {room.width() / bounds.width(), room.height() / bounds.height(), natural * kMusicIconMaxZoom});
        // Read from the bottom up: the outline's centre moves to the origin, is scaled, then lands
        // on the room's centre.
        painter.translate(room.center());
        painter.scale(scale, scale);
        painter.translate(-bounds.center());
        painter.fillPath(m_path, Qt::black);
    }

private:
    QPainterPath Outline() const
    {
        QPainterPath outline;
        // Glyphs may overlap (a tie over its notes): overlaps stay filled.
        outline.setFillRule(Qt::WindingFill);
        for (const GlyphLayer& layer : m_icon.glyphs) {
            if (layer.text == nullptr)
                continue;
            const QString text = QString::fromUtf8(layer.text);
            // Layer positions and sizes are in ems; times 100 gives the same units as the fonts,
            // which are sized at 100.
            const QPointF at(layer.x * 100, layer.y * 100);
            if (layer.font == GlyphFont::kMusic) {
                outline.addPath(MusicRun(text, at, layer.size));
            } else {
                QFont font(QStringLiteral("Liberation Serif"));
                font.setStyleHint(QFont::Serif);
                // At least one pixel, so a layer whose size rounds to zero still gets a usable
                // font.
                font.setPixelSize(std::max(1, int(layer.size * 100)));
                font.setItalic(layer.font == GlyphFont::kTextItalic);
                outline.addText(at, font, text);
            }
        }
        return outline;
    }

    QPainterPath MusicRun(const QString& text, QPointF at, float size) const
    {
        QPainterPath run;
        const QRawFont& font = MusicFont(m_fontFile);
        if (!font.isValid())
            return run;
        const QList<quint32> glyphs = font.glyphIndexesForString(text);
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        QPointF pen(0, 0);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            QTransform place;
            place.translate(at.x(), at.y());
            // The pen offset is applied after the scale, so advances in font units shrink with the
            // glyphs: at size 0.5 an advance of 40 places the next glyph 20 units right of the
            // layer's origin.
            place.scale(size, size);
            place.translate(pen.x(), pen.y());
            run.addPath(place.map(font.pathForGlyph(glyphs[i])));
            // Guards against fewer advances than glyphs.
            if (i < advances.size())
                pen += advances[i];
        }
        return run;
    }

    IconInfo m_icon;
    QString m_fontFile;
    mutable QPainterPath m_path;
};

}  // namespace

QIcon ProgramIcon(std::string_view name, const std::string& shareFolder)
{
    const IconInfo* icon = FindIcon(name);
    if (icon == nullptr)
        return {};
    switch (icon->source) {
        case IconSource::kTheme: {
            const QString themeName = QString::fromLatin1(icon->name);
            if (QIcon::hasThemeIcon(themeName))
                return QIcon::fromTheme(themeName);
            // A theme name the user's theme lacks falls through to the entry's bundled file.
            [[fallthrough]];
        }
        case IconSource::kDrawn:
            return QIcon(
                new SvgIconEngine(QFile::decodeName(IconFilePath(shareFolder, *icon).c_str()), icon->rgb));
        case IconSource::kMusic:
            return QIcon(
                new GlyphIconEngine(*icon, QFile::decodeName((shareFolder + "/" + kMusicFontFile).c_str())));
    }
    // Reached only for a source value outside the three handled cases.
    return {};
}

}  // namespace kv
