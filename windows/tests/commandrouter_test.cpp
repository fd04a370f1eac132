#include "windows/commandrouter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kv {
namespace {

// A stand-in for a song window, the document or the main window: it takes
// the commands it was given, each with its state, and logs what it runs.
class StandIn : public CommandHandler {
public:
    StandIn(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    StandIn& Takes(int32_t id, bool enabled, bool checked = false)
    {
        m_takes[id] = {enabled, checked};
        return *this;
    }
    std::optional<CommandState> QueryCommand(int32_t id) override
    {
        const auto it = m_takes.find(id);
        return it == m_takes.end() ? std::nullopt : std::optional<CommandState>(it->second);
    }
    void RunCommand(int32_t id) override { m_log.push_back(m_name + ":" + std::to_string(id)); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    std::map<int32_t, CommandState> m_takes;
};

// The active window first, then the document, then the main window; the
// first to take a command decides, even when it disables it.
TEST(CommandRouter, ActiveWindowThenDocumentThenFrame)
{
    std::vector<std::string> log;
    StandIn window("window", log), document("document", log), frame("frame", log);
    window.Takes(1, true).Takes(4, false);
    document.Takes(1, true).Takes(2, true, true).Takes(4, true);
    frame.Takes(1, true).Takes(2, true).Takes(3, true);

    const struct {
        int32_t id;
        bool withWindow;
        bool enabled;
        bool checked;
        const char* ranBy;  // empty: nobody runs it
    } cases[] = {
        {1, true, true, false, "window:1"},     // the window takes it before the others
        {1, false, true, false, "document:1"},  // no window: the document
        {2, true, true, true, "document:2"},    // the window passes it on
        {3, true, true, false, "frame:3"},      // only the frame takes it
        {4, true, false, false, ""},            // the window disables it: the document never sees it
        {4, false, true, false, "document:4"}, {5, true, false, false, ""},  // nobody takes it: disabled
    };
    for (const auto& c : cases) {
        CommandRouter router;
        router.SetDocument(&document);
        router.SetFrame(&frame);
        router.SetActiveWindow(c.withWindow ? &window : nullptr);
        log.clear();
        const CommandState state = router.State(c.id);
        EXPECT_EQ(state.enabled, c.enabled) << c.id;
        EXPECT_EQ(state.checked, c.checked) << c.id;
        EXPECT_EQ(router.Run(c.id), *c.ranBy != 0) << c.id;
        EXPECT_EQ(log, *c.ranBy ? std::vector<std::string>{c.ranBy} : std::vector<std::string>{}) << c.id;
    }
}

TEST(CommandRouter, ChainSkipsMissingHandlers)
{
    std::vector<std::string> log;
    StandIn window("window", log), frame("frame", log);
    CommandRouter router;
    EXPECT_TRUE(router.Chain().empty());
    router.SetFrame(&frame);
    router.SetActiveWindow(&window);
    EXPECT_EQ(router.Chain(), (std::vector<CommandHandler*>{&window, &frame}));
}

}  // namespace
}  // namespace kv
