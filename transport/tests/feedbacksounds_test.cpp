#include "transport/feedbacksounds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "files/tests/wavebuilder.h"
#include "platform/virtualwaveoutput.h"

namespace kv {
namespace {

// Feedback sounds play one at a time on the wave output, a new one cutting
// off the last; a missing or unplayable file, or no output, is silence; a
// sound played before its command is waited for.
TEST(FeedbackSounds, PlayOneAtATimeAndAreSilentWhenTheyCannot)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kv_feedback_test";
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "KVProPlay.wav").string();
    const std::string bad = (folder / "KVProStop.wav").string();
    auto write = [](const std::string& path, const test::WaveBytes& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    write(good, test::PcmWave(8000, 8, 1, 800));  // a tenth of a second
    write(bad, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});

    int64_t now = 0;
    // Each look at the clock is 20 ms on: waiting ends without sleeping long.
    VirtualWaveOutput output([&] { return now += 20000; }, false);
    WaveOutputDevice* device = &output;
    FeedbackSounds sounds([&] { return device; });

    sounds.PlayWave(good, false);
    sounds.PlayWave(good, false);  // cuts the first off
    ASSERT_EQ(output.played().size(), 2u);
    EXPECT_GE(output.played()[0].stopUs, 0) << "the first sound was not cut off";
    EXPECT_EQ(output.played()[1].stopUs, -1);

    sounds.PlayWave(good, true);  // waited for to its end
    ASSERT_EQ(output.played().size(), 3u);
    EXPECT_GE(output.played()[2].stopUs, 0);
    EXPECT_FALSE(sounds.Sounding());

    sounds.PlayWave(bad, true);
    sounds.PlayWave((folder / "KVProMissing.wav").string(), true);
    device = nullptr;
    sounds.PlayWave(good, true);
    EXPECT_EQ(output.played().size(), 3u);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kv
