#include <QGuiApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "score/tests/scorefixture.h"
#include "score/ui/pagecopy.h"
#include "score/ui/scoreprint.h"
#include "windows/icons.h"

namespace kv {
namespace {

const std::string kShare = KV_SHARE_DIR;

// Fonts need an application object. It lives until the process ends, as
// kvtool's does: destroyed at exit it would go before the font caches.
void App()
{
    static int argc = 1;
    static char name[] = "kv_score_ui_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// A4 at 300 dots per inch with a 6.35 mm border the printer cannot reach.
PageDevice BorderedA4()
{
    PageDevice d;
    d.dpi = 300;
    d.width = 2480;
    d.height = 3508;
    for (int32_t& b : d.border)
        b = 75;
    return d;
}

struct JobFixture : test::ScoreFixture {
    ScorePdfRequest request;
    JobFixture()
    {
        App();
        for (int32_t t = 0; t < 4 * 480; t += 480)
            Note(t, 67 + t / 480, 479);
        song->tracks[1].length = 4 * 480;
        request.tracks = {1};
        request.clefModes = {kTrebleOnly};
        request.measures = 1;
        request.musicFont = kShare + "/" + kMusicFontFile;
        request.fontMetadata = kShare + "/" + kMusicFontMetadata;
        request.settings.left = 0;
    }
};

TEST(ScorePrintJob, MarginsMoveOutOfTheBorderAndTheFontMustExist)
{
    JobFixture f;
    ScorePrintJob job(*f.song, f.request);
    ASSERT_TRUE(job.Prepare(BorderedA4(), nullptr));
    EXPECT_EQ(job.Messages(), std::vector<int>{346});
    EXPECT_EQ(job.Settings().left, 635);
    EXPECT_EQ(job.Pages(), 1);

    f.request.musicFont = kShare + "/fonts/none.otf";
    ScorePrintJob missing(*f.song, f.request);
    EXPECT_FALSE(missing.Prepare(BorderedA4(), nullptr));
    EXPECT_EQ(missing.Messages(), std::vector<int>{343});
    EXPECT_EQ(missing.Pages(), 0);
}

// A copied page is the printable width and the systems' height, in real
// units, with ink on a transparent ground.
TEST(ScorePrintJob, ACopiedPageIsThePrintableWidthOnATransparentGround)
{
    JobFixture f;
    ScorePrintJob job(*f.song, f.request);
    ASSERT_TRUE(job.Prepare(BorderedA4(), nullptr));
    const PageCopy copy = CopyPage(job, 0);
    // 210 mm less the 6.35 mm border on the left and 12.7 mm on the right.
    const QRegularExpressionMatch width =
        QRegularExpression(QStringLiteral("width=\"([0-9.]+)mm\"")).match(QString::fromUtf8(copy.svg));
    ASSERT_TRUE(width.hasMatch()) << copy.svg.left(400).toStdString();
    EXPECT_NEAR(width.captured(1).toDouble(), 190.95, 0.5);
    ASSERT_FALSE(copy.png.isNull());
    EXPECT_NEAR(copy.png.width(), 190.95 / 25.4 * kPageCopyPngDpi, 2);
    EXPECT_LT(copy.png.height(), copy.png.width());  // one system, not the page
    EXPECT_EQ(qAlpha(copy.png.pixel(0, 0)), 0);
    int inked = 0;
    for (int y = 0; y < copy.png.height(); ++y)
        for (int x = 0; x < copy.png.width(); ++x)
            inked += qAlpha(copy.png.pixel(x, y)) > 128;
    EXPECT_GT(inked, 1000);
    EXPECT_TRUE(CopyPage(job, 1).svg.isEmpty());  // no such page
}

}  // namespace
}  // namespace kv
