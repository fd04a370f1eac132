#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRawFont>

#include "score/scorepainter.h"

namespace kv {

// The score's painter on a QPainter: the screen, a printer or a PDF. The
// music font is loaded from its file; words are in Liberation Serif.
class QtScorePainter : public ScorePainter {
public:
    // musicFamily: the family of the loaded music font; ascent: half the
    // music font's height in device units; dpi: the device's resolution,
    // for the titles' point sizes.
    QtScorePainter(QPainter& painter, const QString& musicFamily, int32_t ascent, int32_t dpi);
    // Draws the glyphs still held.
    ~QtScorePainter() override;

    void Glyph(char32_t codePoint, int32_t x, int32_t y, double scale) override;
    int32_t GlyphAdvance(char32_t codePoint) const override;
    void Text(std::string_view utf8, int32_t x, int32_t y, Words style) override;
    int32_t TextWidthIn(std::string_view utf8, Words style) const override;
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness) override;
    void Beam(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness) override;
    void Tie(int32_t x1, int32_t x2, int32_t y, int32_t height) override;
    void SetColour(uint32_t rgb) override;

    // Draws the glyphs held so far: glyphs in a row go out as one run, in
    // the order drawn, before anything else is drawn over them.
    void Flush();

private:
    const QFont& WordsFont(Words style) const;
    quint32 GlyphIndex(char32_t codePoint) const;

    QPainter& m_painter;
    QFont m_music;
    QRawFont m_raw;  // the music font's glyphs, drawn without text shaping
    mutable QHash<char32_t, quint32> m_indexes;
    mutable QHash<char32_t, int32_t> m_advances;
    QList<quint32> m_runGlyphs;
    QList<QPointF> m_runPositions;
    QFont m_words[4];
    QColor m_colour = Qt::black;
};

// Loads the music font file once; the family name, or empty when the file
// does not hold a font (message 343).
QString LoadMusicFont(const QString& file);

}  // namespace kv
