/*
 * A song window joins its document's views on construction and leaves them, and its registry if it
 * has one, on destruction. Document hints reach OnHint only for kinds set in a 32-bit subscription
 * mask. The window keeps its tracks, scroll and zoom values clamped to valid ranges, and builds
 * its TimeGrid from them and the song.
 */
#include "windows/songwindow.h"

#include <algorithm>

#include "document/viewtypes.h"
#include "song/mapbuild.h"
#include "windows/activecontext.h"
#include "windows/windowregistry.h"

namespace kv {

namespace {

// Shifting 1u by 32 or more is undefined, so every mask operation checks kind against this bound
// first.
constexpr int kHintKinds = 32;  // the subscription mask's width; hint kinds run 0..19

}  // namespace

SongWindow::SongWindow(CMidiDoc& doc, int viewType) : m_doc(doc), m_viewType(viewType)
{
    m_doc.AddView(this);
}

SongWindow::~SongWindow()
{
    if (m_registry)
        m_registry->Remove(*this);
    m_doc.RemoveView(this);
}

// Kinds outside 0..31 are ignored silently, and IsSubscribed then reports them as not subscribed.
void SongWindow::Subscribe(int kind)
{
    if (kind >= 0 && kind < kHintKinds)
        m_subscribed |= 1u << kind;
}

bool SongWindow::IsSubscribed(int kind) const
{
    return kind >= 0 && kind < kHintKinds && (m_subscribed & (1u << kind)) != 0;
}

void SongWindow::OnUpdate(const CNotify& hint)
{
    if (IsSubscribed(hint.kind))
        OnHint(hint);
}

// Tracks outside 0..255 and repeats are dropped, and first order is kept: {3, 3, 300, 1} becomes
// {3, 1}.
void SongWindow::SetTracks(const std::vector<int>& tracks)
{
    m_tracks.clear();
    for (int t : tracks) {
        if (t < 0 || t > 255 || std::find(m_tracks.begin(), m_tracks.end(), t) != m_tracks.end())
            continue;
        m_tracks.push_back(t);
    }
    // The subject, and with it the title, may have changed.
    if (m_registry)
        m_registry->WindowChanged();
}

void SongWindow::SetPixelsPerQuarter(int32_t pixels)
{
    m_pixelsPerQuarter = std::max<int32_t>(pixels, 1);
}

void SongWindow::SetLeftTick(int32_t tick)
{
    m_leftTick = std::max<int32_t>(tick, 0);
}

void SongWindow::SetWidthPixels(int32_t width)
{
    m_widthPixels = std::max<int32_t>(width, 0);
}

void SongWindow::SetTopRow(int32_t row)
{
    m_topRow = std::max<int32_t>(row, 0);
}

TimeGrid SongWindow::Grid() const
{
    return TimeGrid(TimeParamsOf(m_doc.song()), m_pixelsPerQuarter, m_widthPixels, m_leftTick);
}

// An entry saved for another kind of window is refused, as is any entry for a kNoView window; only
// the placement is taken.
bool SongWindow::RestoreLayout(const LayoutEntry& entry)
{
    if (ViewTypeOfClass(entry.className) != m_viewType || m_viewType == kNoView)
        return false;
    m_placement = entry.placement;
    return true;
}

// A single track gives "Track 3"; no tracks or several give "Multi-Track".
std::string SongWindow::Subject() const
{
    if (m_tracks.size() == 1)
        return "Track " + std::to_string(m_tracks.front());
    return "Multi-Track";
}

std::optional<CommandState> SongWindow::QueryCommand(int32_t id)
{
    (void)id;
    return std::nullopt;
}

void SongWindow::RunCommand(int32_t id)
{
    (void)id;
}

void SongWindow::OfferContext(ActiveContext& context) const
{
    context.selectedTracks.clear();
    // The first track stands as the current one, and -1 means none.
    context.currentTrack = m_tracks.empty() ? -1 : m_tracks.front();
    context.editTarget = EditTarget::kNone;
    context.events = nullptr;
}

// For example, "Song", "Track 3", titleFirst true and number 2 give "Song - Track 3:2". A number
// of 0 or less adds no suffix.
std::string WindowTitle(const std::string& songTitle, const std::string& subject, bool titleFirst, int number)
{
    std::string title = titleFirst ? songTitle + " - " + subject : subject + " - " + songTitle;
    if (number > 0)
        title += ":" + std::to_string(number);
    return title;
}

}  // namespace kv
