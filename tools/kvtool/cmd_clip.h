#pragma once

#include <memory>

#include "document/mididoc.h"
#include "platform/consolemessages.h"
#include "platform/simulatedtime.h"
#include "settings/settings.h"

namespace kv::tool {

// kvtool clip SUBCOMMAND ...: copy, paste and clipboard files (.kvc) on the
// program's own document and clipboard code.
int RunClip(int argc, char** argv);

// The song document as the program holds it, with its messages on the
// terminal. Nothing of the user's is touched: no automatic save file, no
// backups, no timers that run.
struct ToolDoc {
    ConsoleMessages messages;
    Settings settings;
    SimulatedTime time;
    SimulatedTimer timer{time};
    std::unique_ptr<CMidiDoc> doc;

    ToolDoc()
    {
        settings.useBAK = false;
        settings.autoSaveOn = false;
        settings.autoSaveFile.clear();
        doc = std::make_unique<CMidiDoc>(messages, settings, time, timer);
    }
    Song& song() { return doc->song(); }
};

}  // namespace kv::tool
