/*
 * Draws score elements on a QPainter for the screen, a printer or a PDF. Glyphs at natural size
 * are queued by glyph index and position, and Flush draws them together as one glyph run. Every
 * other drawing call, a colour change and the destructor flush first, so queued glyphs land
 * beneath later drawing in call order. Glyph indexes and advances are cached per code point, and
 * LoadMusicFont caches each font file's family.
 */
#include "score/ui/qtscorepainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>

namespace kv {

namespace {

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString CodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

}  // namespace

QString LoadMusicFont(const QString& file)
{
    // A failure is cached as an empty family too, so a file that holds no font is not added again.
    static QHash<QString, QString> loaded;
    if (loaded.contains(file))
        return loaded.value(file);
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    const QString family = families.isEmpty() ? QString() : families.first();
    loaded.insert(file, family);
    return family;
}

QtScorePainter::QtScorePainter(QPainter& painter, const QString& musicFamily, int32_t ascent, int32_t dpi)
    : m_painter(painter)
{
    // The font's em is four staff spaces; a staff space is 5/28 of the ascent.
    m_music = QFont(musicFamily);
    // Integer steps: an ascent of 56 gives 56 × 5 / 28 = 10 and an em of 40 pixels. Below an
    // ascent of 6 the staff space rounds to 0, and the size falls back to 1.
    m_music.setPixelSize(std::max(1, 4 * (ascent * 5 / 28)));
    m_music.setHintingPreference(QFont::PreferNoHinting);
    m_raw = QRawFont::fromFont(m_music);
    const int32_t pointPixels = std::max(dpi, 1);
    auto words = [&](int pixels, bool bold) {
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(std::max(pixels, 1));
        f.setBold(bold);
        return f;
    };
    m_words[int(Words::Normal)] = words(ascent / 3, false);
    // Title and footer sizes are points turned into pixels: at 600 dpi, 14 × 600 / 72 = 116
    // pixels.
    m_words[int(Words::Title)] = words(14 * pointPixels / 72, true);
    m_words[int(Words::Subtitle)] = words(10 * pointPixels / 72, false);
    m_words[int(Words::Footer)] = words(10 * pointPixels / 72, false);
}

const QFont& QtScorePainter::WordsFont(Words style) const
{
    return m_words[int(style)];
}

QtScorePainter::~QtScorePainter()
{
    Flush();
}

quint32 QtScorePainter::GlyphIndex(char32_t codePoint) const
{
    const auto it = m_indexes.constFind(codePoint);
    if (it != m_indexes.constEnd())
        return *it;
    const QList<quint32> indexes = m_raw.glyphIndexesForString(CodePoint(codePoint));
    // A code point that maps to anything but exactly one glyph gets index 0, the font's
    // missing-glyph slot.
    const quint32 index = indexes.size() == 1 ? indexes.front() : 0;
    m_indexes.insert(codePoint, index);
    return index;
}

void QtScorePainter::Flush()
{
    if (m_runGlyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(m_runGlyphs);
    run.setPositions(m_runPositions);
    // The colour at flush time is the one the glyphs were queued with, since SetColour flushes
    // before changing it.
    m_painter.setPen(m_colour);
    // Positions are absolute, so the run is drawn from the origin.
    m_painter.drawGlyphRun(QPointF(0, 0), run);
    m_runGlyphs.clear();
    m_runPositions.clear();
}

void QtScorePainter::Glyph(char32_t codePoint, int32_t x, int32_t y, double scale)
{
    // Only natural-size glyphs with a valid raw font are batched. Scaled glyphs and the fallback
    // use text drawing with a scaled transform anchored at x, y.
    if (scale == 1.0 && m_raw.isValid()) {
        m_runGlyphs.push_back(GlyphIndex(codePoint));
        m_runPositions.push_back(QPointF(x, y));
        return;
    }
    Flush();
    m_painter.save();
    m_painter.setPen(m_colour);
    m_painter.setFont(m_music);
    m_painter.translate(x, y);
    m_painter.scale(scale, scale);
    m_painter.drawText(QPointF(0, 0), CodePoint(codePoint));
    m_painter.restore();
}

int32_t QtScorePainter::GlyphAdvance(char32_t codePoint) const
{
    const auto it = m_advances.constFind(codePoint);
    if (it != m_advances.constEnd())
        return *it;
    // Measured with the shaped QFont and rounded to the nearest unit.
    const int32_t advance = int32_t(QFontMetricsF(m_music).horizontalAdvance(CodePoint(codePoint)) + 0.5);
    m_advances.insert(codePoint, advance);
    return advance;
}

void QtScorePainter::Text(std::string_view utf8, int32_t x, int32_t y, Words style)
{
    Flush();
    m_painter.setPen(m_colour);
    m_painter.setFont(WordsFont(style));
    m_painter.drawText(QPointF(x, y), FromUtf8(utf8));
}

int32_t QtScorePainter::TextWidthIn(std::string_view utf8, Words style) const
{
    return int32_t(QFontMetricsF(WordsFont(style)).horizontalAdvance(FromUtf8(utf8)) + 0.5);
}

void QtScorePainter::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness)
{
    Flush();
    QPen pen(m_colour);
    pen.setWidth(std::max(thickness, 1));
    // Flat caps end the line exactly at its endpoints rather than extending it by half its width.
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    m_painter.drawLine(x1, y1, x2, y2);
}

void QtScorePainter::Beam(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness)
{
    Flush();
    // A parallelogram with vertical ends: the given line is its top edge, and the shape reaches
    // thickness units below it.
    QPainterPath band;
    band.moveTo(x1, y1);
    band.lineTo(x2, y2);
    band.lineTo(x2, y2 + thickness);
    band.lineTo(x1, y1 + thickness);
    band.closeSubpath();
    m_painter.fillPath(band, m_colour);
}

void QtScorePainter::Tie(int32_t x1, int32_t x2, int32_t y, int32_t height)
{
    Flush();
    // A crescent: two curves, the inner one a little flatter.
    QPainterPath tie;
    // thick carries the sign of height, so the inner curve sits between the outer one and y. A
    // height of 20 puts the outer controls at y + 26 and the inner ones at y + 21; a height of −20
    // mirrors that upward. Its size is at least 1.
    const double thick = std::max(std::abs(height) / 4.0, 1.0) * (height < 0 ? -1 : 1);
    tie.moveTo(x1, y);
    tie.cubicTo(x1 + (x2 - x1) / 4.0, y + height * 1.3, x2 - (x2 - x1) / 4.0, y + height * 1.3, x2, y);
    tie.cubicTo(x2 - (x2 - x1) / 4.0, y + height * 1.3 - thick, x1 + (x2 - x1) / 4.0,
                y + height * 1.3 - thick, x1, y);
    m_painter.fillPath(tie, m_colour);
}

void QtScorePainter::SetColour(uint32_t rgb)
{
    Flush();
    // Red is the low byte, green the next, and blue bits 16 to 23, so 0x0000FF is pure red.
    m_colour = QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

}  // namespace kv
