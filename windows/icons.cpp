/*
 * Holds a constant table of every toolbar picture, built by three constexpr helpers that each fix
 * the source and leave empty the fields that source does not use: theme and drawn entries get no
 * glyphs, and music entries get no file. IconTable and FindIcon read the table in declaration
 * order, FindIcon by a linear scan of names. ViewTypeIcon turns a song window kind into one of the
 * table's names. IconFilePath resolves an entry's bundled file under a share folder and gives an
 * empty string for music icons, which carry no file.
 */
#include "windows/icons.h"

#include "document/viewtypes.h"

namespace kv {
namespace {

using S = IconSource;
using F = GlyphFont;

// A theme icon or a drawn one: a file and no glyphs.
constexpr IconInfo Theme(const char* name, const char* file, uint32_t rgb = 0)
{
    // The optional colour defaults to 0, which means the palette's text colour; any other value is
    // taken as 0xRRGGBB, as media-record's red is below.
    return {name, S::kTheme, file, {}, rgb};
}
// Drawn pictures are always tinted with the palette's text colour: rgb is fixed at 0, and both
// glyph layers stay empty with null text.
constexpr IconInfo Drawn(const char* name, const char* file)
{
    return {name, S::kDrawn, file, {}, 0};
}
// A music icon has no file, so IconFilePath returns an empty string for it. The second layer
// defaults to a GlyphLayer with null text, meaning no second layer. A layer written with only its
// text, as most entries below are, takes the other defaults: the music font, at the origin, size 1
// em.
constexpr IconInfo Music(const char* name, GlyphLayer first, GlyphLayer second = {})
{
    // Positions are in music-font ems with y growing downwards. In kv-note-dotted, the dot's y of
    // -0.125 em, at four staff spaces to the em, lifts it half a staff space. Its x of 0.42 em
    // puts it 1.68 staff spaces to the right of the note's origin.
    return {name, S::kMusic, nullptr, {first, second}, 0};
}

// Names must be unique, because FindIcon returns the first entry whose name matches, so a later
// duplicate could never be found. The order here is the order IconTable hands out.
const IconInfo kIcons[] = {
    // General commands: the user's theme first.
    Theme("document-new", "actions/document-new.svg"),
    Theme("document-open", "actions/document-open.svg"),
    Theme("document-save", "actions/document-save.svg"),
    Theme("document-print", "actions/document-print.svg"),
    Theme("document-print-preview", "actions/document-print-preview.svg"),
    Theme("document-page-setup", "actions/document-page-setup.svg"),
    Theme("edit-cut", "actions/edit-cut.svg"),
    Theme("edit-copy", "actions/edit-copy.svg"),
    Theme("edit-paste", "actions/edit-paste.svg"),
    Theme("edit-undo", "actions/edit-undo.svg"),
    Theme("edit-find", "actions/edit-find.svg"),
    Theme("media-playback-start", "actions/media-playback-start.svg"),
    Theme("media-playback-stop", "actions/media-playback-stop.svg"),
    // Red on any palette, as recording is everywhere.
    Theme("media-record", "actions/media-record.svg", 0xD01C1C),
    Theme("media-skip-backward", "actions/media-skip-backward.svg"),
    Theme("media-seek-forward", "actions/media-seek-forward.svg"),
    Theme("help-contents", "actions/help-contents.svg"),
    Theme("help-whatsthis", "kelvane/help-whatsthis.svg"),
    Theme("go-previous", "actions/go-previous.svg"),
    Theme("go-next", "actions/go-next.svg"),
    Theme("go-home", "actions/go-home.svg"),
    Theme("go-jump", "actions/go-jump.svg"),
    Theme("document-save-as", "actions/document-save-as.svg"),
    Theme("application-exit", "actions/application-exit.svg"),
    Theme("edit-clear", "actions/edit-clear.svg"),
    Theme("edit-delete", "actions/edit-delete.svg"),
    Theme("preferences-system", "actions/preferences-system.svg"),
    Theme("window-close", "actions/window-close.svg"),
    Theme("dialog-information", "actions/dialog-information.svg"),
    Theme("help-about", "actions/help-about.svg"),
    // The kinds of song window.
    Drawn("kv-track-list", "kelvane/kv-track-list.svg"),
    Drawn("kv-event-list", "kelvane/kv-event-list.svg"),
    Drawn("kv-piano-roll", "kelvane/kv-piano-roll.svg"),
    Drawn("kv-score", "kelvane/kv-score.svg"),
    Drawn("kv-print-tracks", "kelvane/kv-print-tracks.svg"),
    Drawn("kv-controller-view", "kelvane/kv-controller-view.svg"),
    Drawn("kv-drum-view", "kelvane/kv-drum-view.svg"),
    Drawn("kv-song-view", "kelvane/kv-song-view.svg"),
    Drawn("kv-keyboard", "kelvane/kv-keyboard.svg"),
    Drawn("kv-step-record", "kelvane/kv-step-record.svg"),
    Drawn("kv-mixer", "kelvane/kv-mixer.svg"),
    // The Edit menu's track and clipboard commands.
    // The Event menu.
    Drawn("kv-event-edit", "kelvane/kv-event-edit.svg"),
    Drawn("kv-event-insert", "kelvane/kv-event-insert.svg"),
    Drawn("kv-event-next-selected", "kelvane/kv-event-next-selected.svg"),
    Drawn("kv-event-previous-selected", "kelvane/kv-event-previous-selected.svg"),
    Drawn("kv-event-slide", "kelvane/kv-event-slide.svg"),
    Drawn("kv-event-chord", "kelvane/kv-event-chord.svg"),
    Drawn("kv-event-arpeggio", "kelvane/kv-event-arpeggio.svg"),
    Drawn("kv-event-tie", "kelvane/kv-event-tie.svg"),
    Drawn("kv-set-from", "kelvane/kv-set-from.svg"),
    Drawn("kv-set-to", "kelvane/kv-set-to.svg"),
    Drawn("kv-select-tracks", "kelvane/kv-select-tracks.svg"),
    Drawn("kv-event-list-properties", "kelvane/kv-event-list-properties.svg"),
    Drawn("kv-new-track", "kelvane/kv-new-track.svg"),
    Drawn("kv-solo", "kelvane/kv-solo.svg"),
    Drawn("kv-mute", "kelvane/kv-mute.svg"),
    Drawn("kv-clipboard-save", "kelvane/kv-clipboard-save.svg"),
    Drawn("kv-export-audio", "kelvane/kv-export-audio.svg"),
    Drawn("kv-clipboard-load", "kelvane/kv-clipboard-load.svg"),
    Drawn("kv-import-rol", "kelvane/kv-import-rol.svg"),
    // The Song menu.
    Drawn("kv-song-timebase", "kelvane/kv-song-timebase.svg"),
    Drawn("kv-song-fit", "kelvane/kv-song-fit.svg"),
    Drawn("kv-wave-prep", "kelvane/kv-wave-prep.svg"),
    Drawn("kv-authoring-mark", "kelvane/kv-authoring-mark.svg"),
    // The Track menu.
    Drawn("kv-track-adjustments", "kelvane/kv-track-adjustments.svg"),
    Drawn("kv-track-change", "kelvane/kv-track-change.svg"),
    Drawn("kv-track-clear-section", "kelvane/kv-track-clear-section.svg"),
    Drawn("kv-track-controller-fill", "kelvane/kv-track-controller-fill.svg"),
    Drawn("kv-track-controller-thin", "kelvane/kv-track-controller-thin.svg"),
    Drawn("kv-track-filter-channel", "kelvane/kv-track-filter-channel.svg"),
    Drawn("kv-track-filter-events", "kelvane/kv-track-filter-events.svg"),
    Drawn("kv-track-humanize", "kelvane/kv-track-humanize.svg"),
    Drawn("kv-track-information", "kelvane/kv-track-information.svg"),
    Drawn("kv-track-merge", "kelvane/kv-track-merge.svg"),
    Drawn("kv-track-patterns", "kelvane/kv-track-patterns.svg"),
    Drawn("kv-track-quantize", "kelvane/kv-track-quantize.svg"),
    Drawn("kv-track-replicate", "kelvane/kv-track-replicate.svg"),
    Drawn("kv-track-select", "kelvane/kv-track-select.svg"),
    Drawn("kv-track-slide", "kelvane/kv-track-slide.svg"),
    Drawn("kv-track-split", "kelvane/kv-track-split.svg"),
    Drawn("kv-track-swing", "kelvane/kv-track-swing.svg"),
    Drawn("kv-track-transform", "kelvane/kv-track-transform.svg"),
    Drawn("kv-track-transpose", "kelvane/kv-track-transpose.svg"),
    // The Options menu.
    Drawn("kv-patch-names", "kelvane/kv-patch-names.svg"),
    Drawn("kv-sysex-librarian", "kelvane/kv-sysex-librarian.svg"),
    Drawn("kv-sysex-customize", "kelvane/kv-sysex-customize.svg"),
    Drawn("kv-sysex-import", "kelvane/kv-sysex-import.svg"),
    // The transport's keys and switches.
    Drawn("kv-play-stop", "kelvane/kv-play-stop.svg"),
    Drawn("kv-jump-from", "kelvane/kv-jump-from.svg"),
    Drawn("kv-jump-to", "kelvane/kv-jump-to.svg"),
    Drawn("kv-reset", "kelvane/kv-reset.svg"),
    Drawn("kv-midi-configure", "kelvane/kv-midi-configure.svg"),
    Drawn("kv-midi-options", "kelvane/kv-midi-options.svg"),
    Drawn("kv-remote-control", "kelvane/kv-remote-control.svg"),
    Drawn("kv-remote-setup", "kelvane/kv-remote-setup.svg"),
    Drawn("kv-auto-reset", "kelvane/kv-auto-reset.svg"),
    Drawn("kv-auto-rewind", "kelvane/kv-auto-rewind.svg"),
    Drawn("kv-thru", "kelvane/kv-thru.svg"),
    Drawn("kv-record-filter", "kelvane/kv-record-filter.svg"),
    Drawn("kv-input-remap", "kelvane/kv-input-remap.svg"),
    Drawn("kv-metronome", "kelvane/kv-metronome.svg"),
    Drawn("kv-punch-in", "kelvane/kv-punch-in.svg"),
    Drawn("kv-quick-play", "kelvane/kv-quick-play.svg"),
    Drawn("kv-patch-cache", "kelvane/kv-patch-cache.svg"),
    // The Window menu's arrangements and saved places.
    Drawn("kv-window-cascade", "kelvane/kv-window-cascade.svg"),
    Drawn("kv-window-tile", "kelvane/kv-window-tile.svg"),
    Drawn("kv-window-arrange", "kelvane/kv-window-arrange.svg"),
    Drawn("kv-positions-save", "kelvane/kv-positions-save.svg"),
    Drawn("kv-positions-restore", "kelvane/kv-positions-restore.svg"),
    Drawn("kv-positions-always", "kelvane/kv-positions-always.svg"),
    // The clock sources.
    Drawn("kv-sync-internal", "kelvane/kv-sync-internal.svg"),
    Drawn("kv-sync-midi", "kelvane/kv-sync-midi.svg"),
    Drawn("kv-sync-smpte", "kelvane/kv-sync-smpte.svg"),
    Drawn("kv-sync-software", "kelvane/kv-sync-software.svg"),
    // The editors' tools.
    Drawn("kv-tool-select", "kelvane/kv-tool-select.svg"),
    Drawn("kv-tool-erase", "kelvane/kv-tool-erase.svg"),
    Drawn("kv-tool-draw", "kelvane/kv-tool-draw.svg"),
    Drawn("kv-tool-line", "kelvane/kv-tool-line.svg"),
    // Snapping, Paste Here and the piano roll's properties.
    Drawn("kv-snap", "kelvane/kv-snap.svg"),
    Drawn("kv-snap-auto", "kelvane/kv-snap-auto.svg"),
    Drawn("kv-paste-here", "kelvane/kv-paste-here.svg"),
    Drawn("kv-piano-properties", "kelvane/kv-piano-properties.svg"),
    // Letters of the text font with SMuFL's lyrics elision and chord
    // symbol triangle.
    Music("kv-tool-lyric", {"la", F::kTextItalic, 0, 0, 0.9f}, {"\uE551", F::kMusic, 0.04f, 0.12f, 1}),
    Music("kv-tool-chord", {"C", F::kText, 0, 0, 0.9f}, {"\uE873", F::kMusic, 0.56f, -0.36f, 0.8f}),
    // Note values (stems up), the dot and the triplet, a rest, a tie and the
    // accidentals, by their SMuFL code points.
    Music("kv-note-whole", {"\uE1D2"}),
    Music("kv-note-half", {"\uE1D3"}),
    Music("kv-note-quarter", {"\uE1D5"}),
    Music("kv-note-eighth", {"\uE1D7"}),
    Music("kv-note-16th", {"\uE1D9"}),
    Music("kv-note-32nd", {"\uE1DB"}),
    Music("kv-note-64th", {"\uE1DD"}),
    // The augmentation dot sits in the space above the notehead's line.
    Music("kv-note-dotted", {"\uE1D5"}, {"\uE1E7", F::kMusic, 0.42f, -0.125f, 1}),
    Music("kv-note-triplet", {"\uE883"}),
    Music("kv-rest", {"\uE4E5"}),
    // The snap intervals: the note value starting on a barline.
    Music("kv-snap-whole", {"\uE030"}, {"\uE1D2", F::kMusic, 0.12f, 0, 1}),
    Music("kv-snap-half", {"\uE030"}, {"\uE1D3", F::kMusic, 0.12f, 0, 1}),
    Music("kv-snap-quarter", {"\uE030"}, {"\uE1D5", F::kMusic, 0.12f, 0, 1}),
    Music("kv-snap-eighth", {"\uE030"}, {"\uE1D7", F::kMusic, 0.12f, 0, 1}),
    Music("kv-snap-16th", {"\uE030"}, {"\uE1D9", F::kMusic, 0.12f, 0, 1}),
    Music("kv-snap-32nd", {"\uE030"}, {"\uE1DB", F::kMusic, 0.12f, 0, 1}),
    Music("kv-snap-64th", {"\uE030"}, {"\uE1DD", F::kMusic, 0.12f, 0, 1}),
    // Two text-sized notes with the tie between them.
    Music("kv-tie", {"\uE1F0\uE1FD\uE1F0"}),
    Music("kv-natural", {"\uE261"}),
    Music("kv-accidental", {"\uE262"}, {"\uE260", F::kMusic, 0.3f, 0, 1}),
};

}  // namespace

// The span covers the whole array in declaration order. It stays valid for the program's life
// because kIcons has static storage.
std::span<const IconInfo> IconTable()
{
    return kIcons;
}

// Each table name is compared as a string_view, so the match is exact and case-sensitive. The
// result points into the static table and so never dangles; null means no entry has the name.
const IconInfo* FindIcon(std::string_view name)
{
    for (const IconInfo& icon : kIcons)
        if (name == icon.name)
            return &icon;
    return nullptr;
}

// Each name returned here is a kDrawn entry of kIcons, so looking it up with FindIcon finds it.
const char* ViewTypeIcon(int viewType)
{
    switch (viewType) {
        case kTrkList:
            return "kv-track-list";
        case kEvtList:
            return "kv-event-list";
        case kPiano:
            return "kv-piano-roll";
        case kKeyboard:
            return "kv-keyboard";
        case kSongView:
            return "kv-song-view";
        case kScore:
            return "kv-score";
        case kStepRecord:
            return "kv-step-record";
        case kController:
            return "kv-controller-view";
        case kMixer:
            return "kv-mixer";
        case kDrumView:
            return "kv-drum-view";
        // Any view type not listed above has no picture. Callers must check for null before
        // building a string from the result.
        default:
            return nullptr;
    }
}

// The result is the share folder, then "/icons/", then the entry's file. For example, a folder
// "share" with the file "actions/edit-cut.svg" gives "share/icons/actions/edit-cut.svg". A share
// folder ending in a slash gives a doubled slash.
std::string IconFilePath(const std::string& shareFolder, const IconInfo& icon)
{
    // Only music icons have a null file; the empty result tells the caller to draw glyphs instead.
    if (icon.file == nullptr)
        return {};
    return shareFolder + "/icons/" + icon.file;
}

}  // namespace kv
