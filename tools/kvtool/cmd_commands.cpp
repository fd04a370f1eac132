/*
 * Prints the program's command table as tab-separated rows under one header line: id, menu path,
 * shown key and prompt. Any argument is refused with the usage exit code.
 */
#include "tools/kvtool/cmd_commands.h"

#include <cstdio>
#include <string>

#include "tools/kvtool/command.h"
#include "windows/commandtable.h"

namespace kv::tool {

int RunCommands(int argc, char** argv)
{
    if (argc > 1) {
        std::fprintf(stderr, "kvtool commands: unexpected argument '%s'\n", argv[1]);
        return kExitUsage;
    }
    std::printf("id\tmenu\tkey\tprompt\n");
    // A command with a null prompt prints an empty last column, so every row keeps four columns.
    for (const CommandInfo& c : CommandTable())
        std::printf("%d\t%s\t%s\t%s\n", int(c.id), CommandMenuPath(c).c_str(), CommandShownKey(c).c_str(),
                    c.prompt ? c.prompt : "");
    return kExitOk;
}

}  // namespace kv::tool
