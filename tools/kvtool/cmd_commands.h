#pragma once

namespace kv::tool {

// kvtool commands: the program's command table, one command a line.
int RunCommands(int argc, char** argv);

}  // namespace kv::tool
