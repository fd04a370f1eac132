/*
 * Turns one event of a track into the event list's row text. MakeEvtRow fills the fixed columns
 * (track, time, elapsed clock, SMPTE, channel, kind label) and adds up their widths in character
 * units to find detailsX. Details then appends fields that depend on the event's kind, with
 * positions counted from detailsX. Payload texts are read from the track's heap and reduced to a
 * single line. Fields places every column and detail for drawing, and DetailsLine joins the
 * details into plain text.
 */
#include "views/evtlistrows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "song/song.h"
#include "song/songtext.h"
#include "song/timeconvert.h"
#include "song/timetext.h"
#include "trackops/controllernames.h"

namespace kv {
namespace {

// Kind labels longer than this are cut by EvtKindLabel.
constexpr int kLabelChars = 7;

std::string Number(int64_t n)
{
    return std::to_string(n);
}

// A payload as the row shows text: read as the song's texts are, with
// control characters as blanks so that a row stays one line.
std::string PayloadText(const Track& t, const Event& e, bool& hasText)
{
    hasText = false;
    // An event value of 0 means there is no payload, so hasText stays false.
    if (e.value == 0)
        return {};
    const uint8_t* p = t.heap.Payload(e.value);
    const int32_t size = t.heap.PayloadSize(e.value);
    if (!p || size <= 0)
        return {};
    const char* text = reinterpret_cast<const char*>(p);
    hasText = true;
    // strnlen stops at the first NUL or after size bytes, whichever comes first, so a payload
    // without a terminator is read only up to its size.
    return std::string(text, strnlen(text, size_t(size)));
}

std::string OneLine(std::string text)
{
    // Control characters below 0x20 and DEL become blanks, so a CR or LF inside a text cannot
    // break the row.
    for (char& c : text)
        if ((unsigned char)c < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

std::string TextOrEmpty(const Track& t, const Event& e)
{
    bool has = false;
    const std::string text = PayloadText(t, e, has);
    // Gives "Empty" both when there is no payload and when the payload's text is empty.
    return has && !text.empty() ? OneLine(DisplayText(text)) : "Empty";
}

// A key name's two halves: the letter and accidental at x, the octave at x + 3.
void AddKey(std::vector<EvtRowField>& out, const TimeParams& p, int key, Tick time)
{
    const std::string name = NoteName(p, key, time);
    // The first two characters of the name go at x 0 and up to two more at x 3; a name of two
    // characters or fewer leaves the second field empty.
    out.push_back({0, 0, name.substr(0, 2)});
    out.push_back({3, 0, name.size() > 2 ? name.substr(2, 2) : std::string()});
}

void SysExDetails(const Track& t, const Event& e, int room, std::vector<EvtRowField>& out)
{
    const uint8_t* p = e.value ? t.heap.Payload(e.value) : nullptr;
    const int32_t size = p ? t.heap.PayloadSize(e.value) : 0;
    if (size <= 0) {
        out.push_back({0, 0, "Empty"});
        return;
    }
    // Each byte takes three characters; the row ends where the next would
    // pass its edge.
    int64_t groups = room < 0 ? INT64_MAX : room / 3;
    std::string text;
    // The F0 prefix is shown only for an event whose data1 is 0xF0, and it uses up one byte's
    // room.
    if (e.data1 == 0xF0 && groups > 0) {
        text = "F0 ";
        --groups;
    }
    const int64_t bytes = std::min<int64_t>(size, groups);
    text += FormatHexBytes(p, size_t(bytes), true);
    // Trailing blanks from the hex text or the prefix are dropped, so the field ends on a digit.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    out.push_back({0, 0, text});
}

void Details(const Song& song, int track, const Event& e, const TimeParams& p, const EvtRowNames& names,
             int room, std::vector<EvtRowField>& out)
{
    const Track& t = song.tracks[track];
    switch (e.Kind()) {
        case EventKind::Tempo: {
            const unsigned bpm = e.TempoBpm100();
            char text[16];
            // The tempo is held in hundredths of a BPM: 12050 is shown as "120.50", right-aligned
            // in 7 characters.
            std::snprintf(text, sizeof text, "%3u.%02u", bpm / 100, bpm % 100);
            out.push_back({0, 7, text});
            return;
        }
        case EventKind::TimeSig:
            // The denominator is 2 to the power data2; for example, data1 6 and data2 3 give
            // "6/8". Exponents of 31 or more show 0 rather than shifting that far.
            out.push_back({0, 0, Number(e.data1) + "/" + Number(e.data2 < 31 ? 1LL << e.data2 : 0)});
            return;
        case EventKind::MetaTxt:
            // Texts whose data1 is 5 go through LyricText. Without a payload it is given the raw
            // empty string and hasText false, so it shows "-".
            if (e.data1 == 5) {
                bool has = false;
                const std::string text = PayloadText(t, e, has);
                out.push_back({0, 0, OneLine(LyricText(has ? DisplayText(text) : text, has))});
            } else {
                out.push_back({0, 0, TextOrEmpty(t, e)});
            }
            return;
        case EventKind::Own:
            out.push_back({0, 0, TextOrEmpty(t, e)});
            return;
        case EventKind::Wave:
            out.push_back({0, 0, names.waveName ? names.waveName(e.value) : std::string()});
            return;
        case EventKind::KeySig:
            // data1 is capped at 14 before KeyName is called; data2 only chooses between the two
            // forms.
            out.push_back({0, 0, KeyName(std::min<int>(e.data1, 14), e.data2 != 0)});
            return;
        case EventKind::NoteOn: {
            AddKey(out, p, e.data1 & 0x7F, e.time);
            out.push_back({7, 3, Number(e.data2)});
            // The shown length is value + 1, capped at the largest int32 so the cast cannot
            // overflow; for example, value 479 shows 480 ticks.
            const int64_t length = std::min<int64_t>(int64_t(e.value) + 1, 0x7FFFFFFF);
            out.push_back({10, 12, FormatTime(p, int32_t(length), false)});
            // A key name is looked up only when a callback is set and the track has a program; an
            // empty name adds no field.
            if (names.keyName && t.program >= 0) {
                const std::string key = names.keyName(t.port, e.Channel(), t.program, t.bank, e.data1 & 0x7F);
                if (!key.empty())
                    out.push_back({23, 0, key});
            }
            return;
        }
        case EventKind::KeyPres:
            AddKey(out, p, e.data1 & 0x7F, e.time);
            out.push_back({7, 3, Number(e.data2)});
            return;
        case EventKind::CtrlChg: {
            out.push_back({0, 3, Number(e.data2)});
            const std::string_view name = ControllerName(e.data1);
            out.push_back(
                {4, 0, name.empty() ? "#" + Number(e.data1) : Number(e.data1) + ": " + std::string(name)});
            return;
        }
        case EventKind::PgmChg:
            // The "data2/bank-high" field appears only when the event carries a bank. The patch
            // text follows at x 8 whenever a callback is given.
            if (e.Bank() >= 0)
                out.push_back({0, 7, Number(e.data2) + "/" + Number(e.flags & kBankHighMask)});
            if (names.patchText)
                out.push_back({8, 0, names.patchText(t.port, e.Channel(), e.data1, e.Bank())});
            return;
        case EventKind::CnlPres:
            out.push_back({0, 3, Number(e.data1)});
            return;
        case EventKind::PtchBnd:
            out.push_back({0, 5, Number(e.Bend())});
            return;
        case EventKind::SysEx:
            SysExDetails(t, e, room, out);
            return;
        default:
            return;
    }
}

std::string Trim(const std::string& text)
{
    // Only blanks are trimmed; a text made only of blanks gives an empty string.
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

}  // namespace

std::string LyricText(const std::string& text, bool hasText)
{
    if (!hasText)
        return "-";
    // The lone CR and LF cases are tested before the trailing-blank case; a text ending in a blank
    // is returned without "-".
    if (text == "\r")
        return "<End of Line>";
    if (text == "\n")
        return "<End of Paragraph>";
    if (!text.empty() && text.back() == ' ')
        return text;
    return text + "-";
}

std::string EvtKindLabel(const Event& e)
{
    std::string_view label;
    if (e.Kind() == EventKind::MetaTxt)
        label = TextTypeLabel(e.data1 & 7);
    else if (e.Kind() == EventKind::Own)
        label = OwnSubtypeLabel(e.data1);
    else
        label = EventKindLabel(e.Kind());
    return std::string(label.substr(0, kLabelChars));
}

EvtRowText MakeEvtRow(const Song& song, int track, const Event& e, const TimeParams& p,
                      const EvtRowLayout& layout, const EvtRowNames& names)
{
    EvtRowText row;
    int x = 0;
    // x adds each shown column's width plus one separator, matching Fields: track 3+1, time 12+1,
    // each clock 12+1, channel 3+1, label 8+1. With no track column, elapsed on and SMPTE off,
    // detailsX is 13 + 13 + 4 + 9 = 39.
    if (layout.trackColumn) {
        row.track = Number(track);
        x += 4;
    }
    row.time = FormatTime(p, e.time, true);
    x += 13;
    // When the parameters carry no tempo map, an empty one is used, so TickToMs always has a map.
    static const TempoMap kNoTempos;
    // The milliseconds are computed even when both clock columns are hidden.
    const uint32_t ms = TickToMs(p.tempos ? *p.tempos : kNoTempos, p.timebase, e.time);
    if (layout.elapsed) {
        row.elapsed = FormatClock(ms);
        x += 13;
    }
    if (layout.smpte) {
        row.smpte = FormatSmpte(MsToSmpte(p.smpteOffset, ms));
        x += 13;
    }
    if (e.IsChannelKind())
        row.channel = Number(e.Channel() + 1);
    x += 4;
    row.label = EvtKindLabel(e);
    x += 9;
    row.detailsX = x;
    // The room left for the details is never negative, and -1 is passed on unchanged as "no edge".
    Details(song, track, e, p, names, layout.rowChars < 0 ? -1 : std::max(layout.rowChars - x, 0),
            row.details);
    return row;
}

std::vector<EvtRowField> EvtRowText::Fields(const EvtRowLayout& layout) const
{
    std::vector<EvtRowField> fields;
    int x = 0;
    // Each column is right-aligned in its width and the next one starts one character after it,
    // the same steps MakeEvtRow counted.
    const auto column = [&](const std::string& text, int width) {
        fields.push_back({x, width, text});
        x += width + 1;
    };
    if (layout.trackColumn)
        column(track, 3);
    column(time, 12);
    if (layout.elapsed)
        column(elapsed, 12);
    if (layout.smpte)
        column(smpte, 12);
    column(channel, 3);
    // The label is a width-0 field, so it is left-aligned at the label column's x.
    fields.push_back({x, 0, label});
    for (const EvtRowField& f : details)
        fields.push_back({detailsX + f.x, f.width, f.text});
    return fields;
}

std::string EvtRowText::DetailsLine() const
{
    std::string line;
    for (const EvtRowField& f : details) {
        const std::string text = Trim(f.text);
        // Fields that trim to nothing are skipped, so the joined line never has double blanks.
        if (text.empty())
            continue;
        if (!line.empty())
            line += ' ';
        line += text;
    }
    return line;
}

}  // namespace kv
