#pragma once

namespace kv::tool {

// kvtool clip SUBCOMMAND ...: copy, paste and clipboard files (.kvc) on the
// program's own document and clipboard code.
int RunClip(int argc, char** argv);

}  // namespace kv::tool
