#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class Clipboard;
class Messages;
class WavePlayer;
struct Song;

// The clipboard format of a wave: a RIFF WAVE file.
inline constexpr const char* kMimeWave = "audio/wav";

// The rules of the "Wave" event dialog: the list of the song's waves with
// the rows that load a file or paste the clipboard, the line describing the
// chosen wave, and Listen, Copy and Save. Loading and pasting add to the
// song's wave table at once, as the dialog always has; the name typed and
// the wave chosen reach the event and the table on OK.
class WaveForm {
public:
    // clipboard, player: null when the program has none (no paste row, no
    // Copy; Listen finds no output).
    WaveForm(Song& song, int32_t wave, Messages& messages, Clipboard* clipboard, WavePlayer* player);

    enum class RowKind { kWave, kLoad, kPaste };
    // "Available &WAVE Sounds:": the waves by name, "<Load a new WAV file>"
    // and, while the clipboard holds a wave, "<Paste from Clipboard>".
    std::vector<std::string> Rows() const;
    RowKind KindOf(int row) const;
    int Row() const { return m_row; }
    // Chooses a row; the load and paste rows only show their line, and the
    // skin then asks for a file (LoadFile) or calls Paste.
    void ChooseRow(int row);

    // The dialog's line: "%ld.%02ld seconds, %lu bytes" for a wave.
    std::string Line() const;
    // A wave is chosen: Listen, Copy, Save and OK can be used.
    bool WaveChosen() const;
    // "&Name:" of the chosen wave (at most 59 bytes).
    std::string Name() const;
    void SetName(const std::string& name);

    // "Open New Wave": LoadWave, then AddWave; the new wave is chosen.
    bool LoadFile(const std::string& path);
    // "<Paste from Clipboard>": message 215 when the clipboard holds no
    // wave; else LoadWave from it and AddWave.
    bool Paste();
    // "&Listen": 216, 217, 218, 219 or 223 as the wave's playback goes.
    void Listen();
    // "&Copy": the wave on the clipboard as audio/wav.
    bool Copy();
    // "S&ave...": the name the save dialog proposes, and the save.
    std::string ProposedFileName() const;
    bool Save(const std::string& path);

    // OK: the chosen wave's new name goes into the table; the wave number
    // for the event.
    int32_t Accept();

private:
    int32_t ChosenWave() const;
    bool Add(struct WaveEntry&& wave);

    Song& m_song;
    Messages& m_messages;
    Clipboard* m_clipboard;
    WavePlayer* m_player;
    int m_row = 0;
    std::vector<std::string> m_names;  // as typed, one per wave
};

}  // namespace kv
