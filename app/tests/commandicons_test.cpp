#include "app/commandicons.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRawFont>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidgetAction>

#include "app/mainframe.h"
#include "app/program.h"
#include "app/tests/startedprogram.h"
#include "windows/icons.h"

namespace kv {
namespace {

const std::string kShare = KV_SHARE_DIR;

// The user's theme is asked first; these tests look at the bundled pictures.
class NoIconTheme {
public:
    NoIconTheme() : m_paths(QIcon::themeSearchPaths()), m_name(QIcon::themeName())
    {
        QIcon::setThemeSearchPaths({});
    }
    ~NoIconTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

private:
    QStringList m_paths;
    QString m_name;
};

// A palette's text colours, restored afterwards.
class PaletteSwap {
public:
    PaletteSwap(QColor text, QColor disabledText) : m_saved(QApplication::palette())
    {
        QPalette p = m_saved;
        p.setColor(QPalette::Active, QPalette::ButtonText, text);
        p.setColor(QPalette::Inactive, QPalette::ButtonText, text);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
        QApplication::setPalette(p);
    }
    ~PaletteSwap() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

struct Ink {
    int covered = 0;  // pixels with some opacity
    int total = 0;
    QColor mean;  // the mean colour of the opaque pixels
};

Ink InkOf(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    ink.total = image.width() * image.height();
    long r = 0, g = 0, b = 0, opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 0)
                ++ink.covered;
            if (qAlpha(p) == 255) {
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
                ++opaque;
            }
        }
    }
    if (opaque)
        ink.mean = QColor(int(r / opaque), int(g / opaque), int(b / opaque));
    return ink;
}

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Every picture of the table draws at the toolbar sizes and at double
// scale: something, and not a filled square.
TEST(CommandIcons, EveryPictureDrawsAtEverySize)
{
    NoIconTheme noTheme;
    for (const IconInfo& info : IconTable()) {
        SCOPED_TRACE(info.name);
        const QIcon icon = ProgramIcon(info.name, kShare);
        ASSERT_FALSE(icon.isNull());
        for (const int size : {16, 22, 24, 32}) {
            for (const qreal scale : {1.0, 2.0}) {
                SCOPED_TRACE(size * scale);
                const QPixmap pixmap = icon.pixmap(QSize(size, size), scale);
                ASSERT_EQ(pixmap.width(), int(size * scale));
                const Ink ink = InkOf(pixmap);
                EXPECT_GT(ink.covered, ink.total / 30);
                EXPECT_LT(ink.covered, ink.total * 9 / 10);
            }
        }
    }
    EXPECT_TRUE(ProgramIcon("no-such-picture", kShare).isNull());
}

// The bundled pictures take the palette's text colour, so they read on a
// dark palette as on a light one; disabled ones take the disabled colour;
// the record button stays red.
TEST(CommandIcons, PicturesFollowThePalette)
{
    NoIconTheme noTheme;
    const struct {
        QColor text;
        QColor disabled;
    } palettes[] = {{Qt::black, QColor(160, 160, 160)}, {Qt::white, QColor(100, 100, 100)}};
    for (const auto& p : palettes) {
        PaletteSwap swap(p.text, p.disabled);
        for (const char* name : {"document-open", "kv-piano-roll", "kv-note-eighth", "kv-tool-chord"}) {
            SCOPED_TRACE(name);
            const QIcon icon = ProgramIcon(name, kShare);
            EXPECT_TRUE(Near(InkOf(icon.pixmap(QSize(32, 32))).mean, p.text));
            EXPECT_TRUE(Near(InkOf(icon.pixmap(QSize(32, 32), QIcon::Disabled)).mean, p.disabled));
        }
        EXPECT_TRUE(
            Near(InkOf(ProgramIcon("media-record", kShare).pixmap(QSize(32, 32))).mean, QColor(0xD01C1C)));
    }
}

// An installation without its pictures or its font shows empty buttons,
// and nothing worse.
TEST(CommandIcons, MissingFilesDrawNothing)
{
    NoIconTheme noTheme;
    for (const char* name : {"document-open", "kv-piano-roll", "kv-note-quarter", "kv-tool-lyric"}) {
        SCOPED_TRACE(name);
        const QIcon icon = ProgramIcon(name, "/nonexistent/share");
        ASSERT_FALSE(icon.isNull());
        const Ink ink = InkOf(icon.pixmap(QSize(24, 24)));
        // The lyric's letters come from the text font, which is still there.
        if (std::string(name) != "kv-tool-lyric") {
            EXPECT_EQ(ink.covered, 0);
        }
    }
}

// The user's icon theme comes first for the general commands, never for the
// program's own pictures.
TEST(CommandIcons, ThemeIconsComeFirst)
{
    NoIconTheme restore;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("kvtest/16x16/actions");
    QFile index(dir.path() + "/kvtest/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=kvtest\nDirectories=16x16/actions\n\n"
        "[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n");
    index.close();
    QPixmap square(16, 16);
    square.fill(Qt::green);
    for (const char* name : {"document-new", "kv-piano-roll"})
        ASSERT_TRUE(square.save(dir.path() + "/kvtest/16x16/actions/" + name + ".png"));
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName("kvtest");

    EXPECT_EQ(ProgramIcon("document-new", kShare).name(), "document-new");
    EXPECT_TRUE(Near(InkOf(ProgramIcon("document-new", kShare).pixmap(QSize(16, 16))).mean, Qt::green));
    EXPECT_FALSE(Near(InkOf(ProgramIcon("kv-piano-roll", kShare).pixmap(QSize(16, 16))).mean, Qt::green));
    // A theme without the name: the bundled file.
    EXPECT_TRUE(ProgramIcon("document-open", kShare).name().isEmpty());
}

// The music font has a glyph for every code point the music pictures use.
TEST(CommandIcons, MusicFontHasEveryGlyph)
{
    QFile file(QString::fromStdString(kShare + "/" + kMusicFontFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont font(file.readAll(), 20);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), "Bravura");
    for (const IconInfo& info : IconTable()) {
        for (const GlyphLayer& layer : info.glyphs) {
            if (layer.text == nullptr || layer.font != GlyphFont::kMusic)
                continue;
            for (const uint c : QString::fromUtf8(layer.text).toUcs4())
                EXPECT_TRUE(font.supportsCharacter(c)) << info.name << " U+" << std::hex << c;
        }
    }
}

// No toolbar button is left without a picture.
TEST(CommandIcons, EveryToolbarButtonHasAPicture)
{
    NoIconTheme noTheme;
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    int buttons = 0;
    for (QToolBar* bar : s.frame().findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || qobject_cast<QWidgetAction*>(a))
                continue;
            ++buttons;
            SCOPED_TRACE(a->objectName().toStdString());
            EXPECT_FALSE(a->icon().isNull());
            EXPECT_GT(InkOf(a->icon().pixmap(QSize(24, 24))).covered, 24 * 24 / 30);
        }
    }
    EXPECT_GE(buttons, 40);
}

}  // namespace
}  // namespace kv
