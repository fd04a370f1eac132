#pragma once

namespace kv::tool {

// kvtool track's operations of selection and sections (split, merge,
// replicate, clear, filter-channel, filter-events, fill, thin, select,
// info); RunTrack hands them over.
bool IsTrackEditOp(const char* op);
const char* TrackEditUsage();
int RunTrackEdit(int argc, char** argv);

}  // namespace kv::tool
