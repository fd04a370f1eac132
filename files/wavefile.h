#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "song/wavetable.h"

namespace kv {

class FileOps;
class Messages;

// Reading and writing a wave as a RIFF WAVE. Every failure shows its
// numbered message, frees what the call took and leaves wave untouched.

// Reads the file at path; the wave's name is the file name after the last
// "/" (messages 206 to 213).
bool LoadWave(const std::string& path, WaveEntry& wave, Messages& messages);
// Reads clipboard data (audio/wav); the wave is named "Clipboard WAVE"
// (messages 205 and 207 to 213).
bool LoadWave(std::span<const uint8_t> clipboard, WaveEntry& wave, Messages& messages);

// Writes the wave to path through a temporary file renamed over it, so a
// failed save leaves the previous file as it was (messages 221 and 222).
// ops null: the real file system.
bool SaveWave(const std::string& path, const WaveEntry& wave, Messages& messages, FileOps* ops = nullptr);
// Writes the wave as clipboard data into out (message 220).
bool SaveWave(std::vector<uint8_t>& out, const WaveEntry& wave, Messages& messages);

// The file name after the last "/", cut to the 59 bytes a wave name holds
// without splitting a character.
std::string WaveNameOf(const std::string& path);

inline constexpr const char* kClipboardWaveName = "Clipboard WAVE";

}  // namespace kv
