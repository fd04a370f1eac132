#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/autosave.h"
#include "document/mididoc.h"
#include "platform/fakemessages.h"
#include "settings/settings.h"
#include "windows/songwindow.h"

namespace kv::test {

class WindowClock : public AutoSaveClock {
public:
    int64_t NowMs() const override { return 1000; }
};

class WindowTimer : public AutoSaveTimer {
public:
    bool Start(int) override { return true; }
    void Stop() override {}
};

// A document with a new, empty song (conductor track only), over fakes,
// with its files in a temporary folder of its own.
struct WindowDocFixture {
    std::filesystem::path folder;
    FakeMessages messages;
    Settings settings;
    WindowClock clock;
    WindowTimer timer;
    std::unique_ptr<CMidiDoc> doc;

    WindowDocFixture()
    {
        static int serial = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            std::filesystem::temp_directory_path() / ("kvwin-" + std::string(info->test_suite_name()) + "-" +
                                                      info->name() + "-" + std::to_string(++serial));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        settings.autoSaveFile = File("KVP$Auto.sav");
        doc = std::make_unique<CMidiDoc>(messages, settings, clock, timer);
        doc->SetDefaultSongFile(File("missing.mid"));
        doc->OnNewDocument();
    }
    ~WindowDocFixture()
    {
        doc.reset();
        std::filesystem::remove_all(folder);
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }
};

// A song window of any kind that records the hints it is passed.
class StandInWindow : public SongWindow {
public:
    StandInWindow(CMidiDoc& doc, int viewType, std::vector<int> tracks = {}) : SongWindow(doc, viewType)
    {
        SetTracks(tracks);
    }
    std::vector<int> kinds;

protected:
    void OnHint(const CNotify& hint) override { kinds.push_back(hint.kind); }
};

// A window that shows no tracks and names itself.
class NamedWindow : public StandInWindow {
public:
    NamedWindow(CMidiDoc& doc, int viewType, std::string subject)
        : StandInWindow(doc, viewType), m_subject(subject)
    {
    }
    std::string Subject() const override { return m_subject; }

private:
    std::string m_subject;
};

}  // namespace kv::test
