#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class Messages;
class RecordTake;
struct Song;

// The Record dialog's answer.
enum class RecordChoice { Ok, Retry, Cancel };

// The values of the Record dialog (the record result after a take).
struct RecordResultForm {
    // "%lu events were recorded, starting at %s and ending at %s".
    std::string summary;
    int32_t count = 0;
    int32_t firstTime = 0;
    int32_t length = 0;
    // The kept range is trimBefore <= time < trimAfter; both within
    // 0..trimMax, the last tick of measure 9999.
    int32_t trimBefore = 0;
    int32_t trimAfter = 0;
    int32_t trimMax = 0;
    bool noTrim = false;  // "Don't trim any events"
    // "%2d: %s" for every track, then "%2d: <New Track>" when there is room.
    std::vector<std::string> destinations;
    int32_t destination = 1;  // a track index; trackCount is the new track
    bool merge = false;       // "Merge into Track"
};

// The dialog's values for a take: trims from the song's From and To,
// destination the current track (1 for track zero), the two check boxes as
// last used.
RecordResultForm MakeRecordResultForm(const Song& song, const RecordTake& take, bool merge, bool noTrim);

// OK's check: message 335 when the trim times are out of order.
bool CheckRecordResult(const RecordResultForm& form, Messages& messages);

// OK: trims the take, then puts it into a new track ("Record to new
// track", counted as a change but not undoable) or into an existing one
// ("Record into track", undoable; its Events between the trim times go
// first unless merging). The destination becomes the current track. False
// after message 337, with the song as it was.
bool ApplyRecordResult(Song& song, RecordTake& take, const RecordResultForm& form);

// The undo steps of the record result.
inline constexpr const char* kRecordStep = "Record";
inline constexpr const char* kRecordToNewTrackStep = "Record to new track";
inline constexpr const char* kRecordIntoTrackStep = "Record into track";

}  // namespace kv
