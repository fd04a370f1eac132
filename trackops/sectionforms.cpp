/*
 * Holds the state of the Split, Merge, Replicate and Clear Section dialogs. Each constructor fills
 * its fields from the song's From and To, its tracks, or the last split settings. The setters
 * change those fields as the user edits them. Split and Merge then turn them into parameters with
 * Params.
 */
#include "trackops/sectionforms.h"

#include <algorithm>

#include "song/song.h"
#include "strings/formattext.h"

namespace kv {
namespace {

constexpr const char* kModeTexts[SplitForm::kModeCount] = {"&Channel", "&Event Type:", "Individual &Note",
                                                           "&At Note:"};

std::string Format(std::string_view format, std::initializer_list<MsgArg> args)
{
    return FormatText(format, std::span<const MsgArg>(args.begin(), args.size())).text;
}

}  // namespace

SplitForm::SplitForm(const TrackMenuState& state, const TimeParams& p) : m_p(p), m_mode(state.split.mode)
{
    m_key.SetRange(0, 127);
    m_key.Set(state.split.key);
    // Sets the key field's enabled state from the remembered mode.
    SetMode(m_mode);
}

std::string_view SplitForm::ModeText(int mode)
{
    return mode >= 0 && mode < kModeCount ? kModeTexts[mode] : "";
}

void SplitForm::SetMode(SplitMode mode)
{
    if (int(mode) < 0 || int(mode) >= kModeCount)
        return;
    m_mode = mode;
    // Only the "&At Note:" mode uses the key, so the field is enabled for that mode alone.
    m_key.enabled = mode == SplitMode::kBelowNote;
}

bool SplitForm::SetKeyText(std::string_view text)
{
    // Unreadable text leaves the key as it was and returns false.
    const std::optional<int64_t> key = ParseNoteText(m_p, text);
    if (key)
        m_key.Set(*key);
    return key.has_value();
}

MergeForm::MergeForm(const Song& song)
{
    // At most kMaxTracks tracks are listed, and none for a negative count.
    const int count = std::clamp(song.trackCount, 0, kMaxTracks);
    for (int i = 0; i < count; ++i) {
        m_tracks.push_back(Format("%2d: %s", {i, song.tracks[i].name}));
        m_chosen.push_back(song.tracks[i].trackSelected != 0);
    }
    m_into = m_tracks;
    // The new-track row is added only while the song has room for another track: with three
    // tracks, the into list ends in " 3: <New Track>".
    if (count < kMaxTracks)
        m_into.push_back(Format("%2d: <New Track>", {count}));
    SetInto(song.currentTrack);
}

bool MergeForm::Chosen(int track) const
{
    return track >= 0 && track < int(m_chosen.size()) && m_chosen[size_t(track)];
}

void MergeForm::SetChosen(int track, bool on)
{
    if (track >= 0 && track < int(m_chosen.size()))
        m_chosen[size_t(track)] = on;
}

void MergeForm::SetInto(int entry)
{
    // The entry is clamped into the list, so a value past the end chooses the last entry.
    if (!m_into.empty())
        m_intoTrack = std::clamp(entry, 0, int(m_into.size()) - 1);
}

MergeParams MergeForm::Params() const
{
    MergeParams p;
    // Sources come out in ascending track order.
    for (int i = 0; i < int(m_chosen.size()); ++i)
        if (m_chosen[size_t(i)])
            p.sources.push_back(i);
    p.into = m_intoTrack;
    p.deleteSources = m_delete;
    return p;
}

ReplicateForm::ReplicateForm(const Song& song, const TimeParams& p) : m_p(p)
{
    OpenTimeField(m_p, m_time[kFrom], song.from);
    OpenTimeField(m_p, m_time[kTo], song.to);
    const int32_t to = m_time[kTo].value;
    // The starting time is To + 1, or To itself when To already sits at the field's maximum, so it
    // stays inside the field's range.
    OpenTimeField(m_p, m_time[kStart], to < m_time[kTo].max ? int64_t(to) + 1 : to);
    m_copies.SetRange(1, 99);
    m_copies.Set(1);
}

ClearSectionForm::ClearSectionForm(const Song& song, const TimeParams& p) : m_p(p)
{
    OpenTimeField(m_p, m_time[kFrom], song.from);
    OpenTimeField(m_p, m_time[kTo], song.to);
}

}  // namespace kv
