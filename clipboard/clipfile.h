#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kv {

class Clipboard;
class FileOps;
class Messages;

// Clipboard files (".kvc"), written by Edit Save Clipboard and read by Edit
// Load Clipboard.
//
// Layout: one clipboard format, its bytes exactly as they were on the
// clipboard, with nothing around them. The first four bytes say which:
//
//   "MThd"  Standard MIDI File data ("audio/midi"): a whole song file, so a
//           clipboard file of copied tracks is also a MIDI file any program
//           reads
//   "KV4H"  "Kelvane Section" data (its layout: clipboard/sectiondata.h)
//
// A file is loaded only when its data is whole: the MIDI header chunk and
// the first track chunk after it within the file, or the section header and
// every block it announces. Anything else is refused before the clipboard
// changes. Bytes after the data are kept and ignored by the pastes.

inline constexpr const char* kClipboardFileExtension = ".kvc";
inline constexpr const char* kSaveClipboardTitle = "Edit Save Clipboard";
inline constexpr const char* kLoadClipboardTitle = "Edit Load Clipboard";
inline constexpr const char* kClipboardFileFilter = "Kelvane Clipboard Files (*.kvc)";

// The largest clipboard file read: section data counts its lengths in 31 bits.
inline constexpr uint64_t kMostClipboardFileBytes = 0x7FFFFFFF;

enum class ClipboardData {
    None,     // neither form, or not whole
    Midi,     // Standard MIDI File data
    Section,  // "Kelvane Section" data
};

// Which form data holds, checked as a load checks it.
ClipboardData ClassifyClipboardData(std::span<const uint8_t> data);

// Edit Save Clipboard is available: the clipboard holds either format.
bool CanSaveClipboard(const Clipboard& clipboard);

// Edit Save Clipboard: the section data when the clipboard has it, else the
// MIDI data (message 294 when it has neither), written to path through the
// atomic file writer. Any failure to write shows message 296 and leaves a
// file already at path as it was. ops: the file system (null: the real one).
bool SaveClipboardFile(const std::string& path, const Clipboard& clipboard, Messages& messages,
                       FileOps* ops = nullptr);

// Edit Load Clipboard: reads path whole (message 373 when it cannot be
// opened or read, 290 when there is no memory for it) and puts it on the
// clipboard in the format it holds, replacing what was there; message 374
// when it holds neither form, or not whole. The clipboard is left as it was
// on any failure (290 too when the clipboard refuses the data).
bool LoadClipboardFile(const std::string& path, Clipboard& clipboard, Messages& messages);
// The checks and the clipboard part of LoadClipboardFile on bytes in memory.
bool LoadClipboardBytes(std::span<const uint8_t> data, Clipboard& clipboard, Messages& messages);

}  // namespace kv
