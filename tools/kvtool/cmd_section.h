#pragma once

namespace kv::tool {

// kvtool section OP ...: the song view's section edits (cut, copy, paste,
// clear, delete and New Measures) on a song file.
int RunSection(int argc, char** argv);
// kvtool measures SONG [--tracks LIST --from TICK --to TICK]: the song
// view's cells as text.
int RunMeasures(int argc, char** argv);

}  // namespace kv::tool
