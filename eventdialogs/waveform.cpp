/*
 * Holds the state behind the Wave dialog: a copy of the song's wave names that typing edits, and
 * the index of the current row. The row list is those names, then a load row, then a paste row
 * while the clipboard holds a wave. Loading and pasting add to the song's wave table at once and
 * make the new wave current, while edited names reach the table only through Accept. Listen, Copy
 * and Save act on the chosen wave and report problems as numbered messages.
 */
#include "eventdialogs/waveform.h"

#include "files/wavefile.h"
#include "platform/clipboard.h"
#include "platform/messages.h"
#include "song/song.h"
#include "transport/waveplayer.h"

namespace kv {
namespace {

constexpr const char* kLoadRow = "<Load a new WAV file>";
constexpr const char* kPasteRow = "<Paste from Clipboard>";

}  // namespace

WaveForm::WaveForm(Song& song, int32_t wave, Messages& messages, Clipboard* clipboard, WavePlayer* player)
    : m_song(song), m_messages(messages), m_clipboard(clipboard), m_player(player)
{
    for (const WaveEntry& w : song.waves.waves)
        m_names.push_back(w.name);
    // Any other value, including -1, picks row 0, which is the load row when the song has no
    // waves.
    m_row = wave >= 0 && wave < song.waves.Count() ? wave : 0;
}

std::vector<std::string> WaveForm::Rows() const
{
    std::vector<std::string> rows = m_names;
    rows.push_back(kLoadRow);
    if (m_clipboard && m_clipboard->Has(kMimeWave))
        rows.push_back(kPasteRow);
    return rows;
}

WaveForm::RowKind WaveForm::KindOf(int row) const
{
    const int waves = int(m_names.size());
    // With two waves, rows 0 and 1 are waves, row 2 loads and row 3 pastes.
    return row < waves ? RowKind::kWave : row == waves ? RowKind::kLoad : RowKind::kPaste;
}

void WaveForm::ChooseRow(int row)
{
    // Out-of-range rows are ignored; the paste row is valid only while the clipboard holds a wave.
    if (row >= 0 && row < int(Rows().size()))
        m_row = row;
}

int32_t WaveForm::ChosenWave() const
{
    // This is -1 on the load or paste row, which is what disables the wave actions.
    return m_row >= 0 && m_row < int(m_names.size()) ? m_row : -1;
}

bool WaveForm::WaveChosen() const
{
    return ChosenWave() >= 0;
}

std::string WaveForm::Line() const
{
    const int32_t n = ChosenWave();
    if (n >= 0)
        return WaveDescription(m_song.waves.waves[size_t(n)]);
    return KindOf(m_row) == RowKind::kLoad ? "Add a new WAVE file" : "Paste a WAVE from the clipboard";
}

std::string WaveForm::Name() const
{
    const int32_t n = ChosenWave();
    return n >= 0 ? m_names[size_t(n)] : std::string();
}

void WaveForm::SetName(const std::string& name)
{
    const int32_t n = ChosenWave();
    // Only the copy changes, and only on a wave row; it holds WaveNameOf(name), not the raw text.
    if (n >= 0)
        m_names[size_t(n)] = WaveNameOf(name);
}

bool WaveForm::Add(WaveEntry&& wave)
{
    // The name is copied first because the entry is moved into AddWave.
    const std::string name = wave.name;
    if (!AddWave(m_song.waves, std::move(wave), m_messages))
        return false;
    m_names.push_back(name);
    // The new name is last in m_names, so choosing that row makes the new wave current.
    m_row = int(m_names.size()) - 1;
    return true;
}

bool WaveForm::LoadFile(const std::string& path)
{
    WaveEntry wave;
    // Add runs only when LoadWave succeeds.
    return LoadWave(path, wave, m_messages) && Add(std::move(wave));
}

bool WaveForm::Paste()
{
    std::vector<uint8_t> bytes;
    if (!m_clipboard || !m_clipboard->Get(kMimeWave, bytes)) {
        m_messages.ShowInfo(215);
        return false;
    }
    WaveEntry wave;
    return LoadWave(bytes, wave, m_messages) && Add(std::move(wave));
}

void WaveForm::Listen()
{
    const int32_t n = ChosenWave();
    if (n < 0 || !m_player) {
        m_messages.ShowInfo(216);
        return;
    }
    const int32_t state = m_player->State(n);
    // A wave already prepared or playing is refused with 217.
    if (state == WavePlayer::kPrepared || state == WavePlayer::kPlaying) {
        m_messages.ShowInfo(217);
        return;
    }
    m_player->PrepareWave(n);
    switch (m_player->State(n)) {
        case WavePlayer::kPrepared:
            // Play is attempted only after preparation reaches kPrepared; 219 if it then isn't
            // playing.
            m_player->PlayWave(n, true, false);
            if (m_player->State(n) != WavePlayer::kPlaying)
                m_messages.ShowInfo(219);
            return;
        case WavePlayer::kUnplayable:
            m_messages.ShowInfo(223);
            return;
        default:
            m_messages.ShowInfo(218);
    }
}

bool WaveForm::Copy()
{
    const int32_t n = ChosenWave();
    if (n < 0 || !m_clipboard)
        return false;
    std::vector<uint8_t> bytes;
    // The wave is serialized to bytes first; no message comes from here when there is no wave or
    // no clipboard.
    if (!SaveWave(bytes, m_song.waves.waves[size_t(n)], m_messages))
        return false;
    if (!m_clipboard->Put(kMimeWave, std::move(bytes))) {
        m_messages.ShowInfo(220);
        return false;
    }
    return true;
}

std::string WaveForm::ProposedFileName() const
{
    return Name();
}

bool WaveForm::Save(const std::string& path)
{
    const int32_t n = ChosenWave();
    return n >= 0 && SaveWave(path, m_song.waves.waves[size_t(n)], m_messages);
}

int32_t WaveForm::Accept()
{
    // Every edited name is written, not only the chosen one; the loop stops at the shorter of the
    // two lists.
    for (size_t i = 0; i < m_names.size() && i < m_song.waves.waves.size(); ++i)
        m_song.waves.waves[i].name = m_names[i];
    // This is -1 when the load or paste row is current.
    return ChosenWave();
}

}  // namespace kv
