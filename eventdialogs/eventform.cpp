/*
 * Holds the state and rules of one event dialog, working on a copy of the event. The constructor
 * gives each EventField a range and a starting value from the event and its payload. Title, Has
 * and Label tell the skin what to show. SetNumber and SetText write the fields; some writes change
 * other fields, and each write keeps the patch-name chooser in step once AttachPatchNames has made
 * one. Accept checks the entries and stores the system exclusive bytes and the chosen wave; Result
 * and Payload then build the edited event from the fields.
 */
#include "eventdialogs/eventform.h"

#include <algorithm>
#include <cstdio>

#include "platform/messages.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/timetext.h"
#include "sysex/hextext.h"
#include "trackops/controllernames.h"

namespace kv {
namespace {

using F = EventField;

// The largest int32_t, used as the top of the time and length ranges.
constexpr int32_t kLastTick = 0x7FFFFFFF;
// The most characters an MCI command keeps; SetText cuts longer text to this through TextLimit.
constexpr int kMciLimit = 255;
// Entry i is the lyric choice that LyricChoiceOf returns as i, so the combo box and the kLyric
// range 0..3 agree.
constexpr const char* kLyricChoices[] = {"Syllable", "End of Line", "End of Paragraph", "Melisma"};

// Status bytes 0x80..0xEF are channel messages whose low nibble is the channel; system and meta
// statuses have no channel field.
bool IsChannelKind(uint8_t status)
{
    return status >= 0x80 && status < 0xF0;
}

// Typed text as the song keeps it: one line, without control characters.
std::string OneLine(std::string_view text)
{
    // Drops bytes below 0x20 and DEL, so "a\tb" becomes "ab" and line breaks vanish; bytes of 0x80
    // and above are kept because of the unsigned cast.
    std::string out;
    for (char c : text)
        if ((unsigned char)c >= 0x20 && c != 0x7F)
            out += c;
    return out;
}

// The markers are "\r" for End of Line (1), "\n" for End of Paragraph (2) and the empty text for
// Melisma (3); any other text is a Syllable (0).
int LyricChoiceOf(const std::string& text)
{
    if (text == "\r")
        return 1;
    if (text == "\n")
        return 2;
    if (text.empty())
        return 3;
    return 0;
}

}  // namespace

// Every field gets a range and a value whatever the kind, so kind-specific values come from the
// same event bytes and Has alone decides what is shown.
EventForm::EventForm(const Song& song, int track, const Event& e, std::vector<uint8_t> payload,
                     bool shiftEnabled, bool shiftFollowing, int patchBase)
    : m_song(song),
      m_params(TimeParamsOf(song)),
      m_track(track),
      m_event(e),
      m_patchBase(patchBase),
      m_shiftEnabled(shiftEnabled),
      m_shiftFollowing(shiftFollowing)
{
    // The range is set before the value, so the value is judged against the field's new range.
    const auto set = [this](F f, int32_t lo, int32_t hi, int64_t v) {
        m_numbers[size_t(f)].SetRange(lo, hi);
        m_numbers[size_t(f)].Set(v);
    };
    set(F::kTime, 0, kLastTick, e.time);
    set(F::kChannel, 1, 16, e.Channel() + 1);
    set(F::kKey, 0, 127, e.data1 & 0x7F);
    set(F::kVelocity, 1, 127, e.data2);
    set(F::kLength, 0, kLastTick, int64_t(e.value) + 1);
    set(F::kPressure, 0, 127, e.Kind() == EventKind::CnlPres ? e.data1 : e.data2);
    set(F::kController, 0, 127, e.data1);
    set(F::kValue, 0, 127, e.data2);
    set(F::kProgram, patchBase, patchBase + 127, int64_t(e.data1 & 0x7F) + patchBase);
    // The bank fields count only for a program change that stores a bank; otherwise they start at
    // 0 and Text shows them blank.
    m_hasBank = e.Kind() == EventKind::PgmChg && e.Bank() >= 0;
    set(F::kBankLow, 0, 127, m_hasBank ? e.data2 : 0);
    set(F::kBankHigh, 0, 127, m_hasBank ? (e.flags & kBankHighMask) : 0);
    set(F::kBend, -8192, 8191, e.Bend());
    set(F::kKeySig, 0, 14, e.data1);
    set(F::kMinor, 0, 1, e.data2 ? 1 : 0);
    set(F::kTempo, 800, 35000, e.Kind() == EventKind::Tempo ? e.TempoBpm100() : 12000);
    set(F::kNumerator, 1, 128, e.data1);
    set(F::kBase, 0, 6, e.data2);
    set(F::kClicks, 1, std::max<int>(e.data1, 1), e.value);
    set(F::kTextType, 1, 7, e.data1);
    set(F::kSysExType, 0, 1, e.data1 == 0xF7 ? 1 : 0);
    // The raw bytes also decide the lyric choice, which the skin shows only for text events.
    const std::string bytes(payload.begin(), payload.end());
    // System exclusive bytes are edited as hexadecimal text; every other payload is edited as its
    // own characters.
    if (e.Kind() == EventKind::SysEx)
        m_text = WriteHexText(payload.data(), payload.size(), 16);
    else
        m_text = bytes;
    set(F::kLyric, 0, 3, LyricChoiceOf(bytes));
}

// A null title means the event has no dialog. Own data with data1 0 is an MCI command and with
// data1 1 a chord name; other own data gets none.
const char* EventForm::Title() const
{
    switch (m_event.Kind()) {
        case EventKind::NoteOn:
            return "Note Event";
        case EventKind::KeyPres:
            return "Key Pressure";
        case EventKind::CtrlChg:
            return "Controller Change";
        case EventKind::PgmChg:
            return "Patch Event";
        case EventKind::CnlPres:
            return "Channel Pressure";
        case EventKind::PtchBnd:
            return "Pitch Bend";
        case EventKind::KeySig:
            return "Key Signature";
        case EventKind::Tempo:
            return "Tempo";
        case EventKind::TimeSig:
            return "Time Signature";
        case EventKind::MetaTxt:
            return "Text";
        case EventKind::Own:
            return m_event.data1 == 0 ? "MCI Command" : m_event.data1 == 1 ? "Chord Name" : nullptr;
        case EventKind::SysEx:
            return "System Exclusive";
        case EventKind::Wave:
            return "Wave";
        default:
            return nullptr;
    }
}

// Kinds without their own case, such as Wave, show the time and also the channel if their status
// is a channel status.
bool EventForm::Has(EventField f) const
{
    if (!Title())
        return false;
    if (f == F::kTime)
        return true;
    const bool channel = IsChannelKind(m_event.status);
    switch (m_event.Kind()) {
        case EventKind::NoteOn:
            return f == F::kChannel || f == F::kKey || f == F::kVelocity || f == F::kLength;
        case EventKind::KeyPres:
            return f == F::kChannel || f == F::kKey || f == F::kPressure;
        case EventKind::CtrlChg:
            return f == F::kChannel || f == F::kController || f == F::kValue;
        case EventKind::PgmChg:
            return f == F::kChannel || f == F::kProgram || f == F::kBankLow || f == F::kBankHigh;
        case EventKind::CnlPres:
            return f == F::kChannel || f == F::kPressure;
        case EventKind::PtchBnd:
            return f == F::kChannel || f == F::kBend;
        case EventKind::KeySig:
            return f == F::kKeySig || f == F::kMinor;
        case EventKind::Tempo:
            return f == F::kTempo;
        case EventKind::TimeSig:
            return f == F::kNumerator || f == F::kBase || f == F::kClicks;
        case EventKind::MetaTxt:
            return f == F::kTextType || f == F::kText || f == F::kLyric;
        case EventKind::Own:
            return f == F::kText;
        case EventKind::SysEx:
            return f == F::kSysExType || f == F::kSysEx;
        default:
            return channel && f == F::kChannel;
    }
}

// The high bank byte has an empty label because it shares the "&Bank:" label of the low byte.
const char* EventForm::Label(EventField f) const
{
    switch (f) {
        case F::kTime:
            return "&Time:";
        case F::kChannel:
            return "&Channel:";
        case F::kKey:
            return "&Key:";
        case F::kVelocity:
            return "&Velocity:";
        case F::kLength:
            return "L&ength:";
        case F::kPressure:
            return "&Pressure:";
        case F::kController:
            return "C&ontroller #:";
        case F::kValue:
            return "&Value:";
        case F::kProgram:
            return "&Patch:";
        case F::kBankLow:
            return "&Bank:";
        case F::kBankHigh:
            return "";
        case F::kBend:
            return "&Pitch Bend:";
        case F::kKeySig:
            return "Song &Key:";
        case F::kMinor:
            return "Scale:";
        case F::kTempo:
            return "Temp&o:";
        case F::kNumerator:
            return "&Numerator:";
        case F::kBase:
            return "&Base:";
        case F::kClicks:
            return "&Clicks/Measure:";
        case F::kTextType:
        case F::kSysExType:
            return "T&ype:";
        case F::kLyric:
            return "&Lyric Events:";
        case F::kText:
            if (m_event.Kind() == EventKind::Own)
                return m_event.data1 == 0 ? "&Command:" : "&Chord:";
            return "Te&xt:";
        case F::kSysEx:
            return "System E&xclusive:";
        case F::kCount:
            break;
    }
    return "";
}

// The value is stored first; the cases below then change other fields that depend on it.
void EventForm::SetNumber(EventField f, int64_t v)
{
    NumberField& n = m_numbers[size_t(f)];
    n.Set(v);
    switch (f) {
        case F::kNumerator: {
            // A compound metre counts its dotted beats: 6/8 clicks twice.
            const int32_t num = n.value;
            m_numbers[size_t(F::kClicks)].SetRange(1, num);
            m_numbers[size_t(F::kClicks)].Set(num >= 6 && num <= 12 && num % 3 == 0 ? num / 3 : num);
            break;
        }
        case F::kBankLow:
        case F::kBankHigh:
            // Typing either bank byte brings the bank back after SetText blanked it.
            m_hasBank = true;
            break;
        case F::kChannel:
        case F::kProgram:
            break;
        case F::kLyric:
            switch (n.value) {
                case 0:
                    // Choosing Syllable while the text is a marker puts in a space, since the
                    // marker or an empty text would still read as another lyric choice.
                    if (LyricChoiceOf(m_text) != 0)
                        m_text = " ";
                    break;
                case 1:
                    m_text = "\r";
                    break;
                case 2:
                    m_text = "\n";
                    break;
                default:
                    m_text.clear();
                    break;
            }
            break;
        default:
            break;
    }
    // These fields are the ones the patch-name list shows, so the chooser is updated after each of
    // them.
    if (f == F::kChannel || f == F::kProgram || f == F::kBankLow || f == F::kBankHigh)
        PatchNamesFollowFields();
}

std::string EventForm::Text(EventField f) const
{
    switch (f) {
        case F::kTime:
            // Times and lengths are shown in the song's time format through m_params; the key is
            // named at the event's current time.
            return FormatTime(m_params, Number(f).value, true);
        case F::kKey:
            return NoteName(m_params, Number(f).value, Number(F::kTime).value);
        case F::kLength:
            return FormatLengthText(m_params, Number(f).value);
        case F::kTempo: {
            char text[32];
            // The tempo is kept in hundredths: 12000 shows as "120.00" and 9050 as "90.50".
            std::snprintf(text, sizeof text, "%d.%02d", Number(f).value / 100, Number(f).value % 100);
            return text;
        }
        case F::kBankLow:
        case F::kBankHigh:
            return m_hasBank ? std::to_string(Number(f).value) : std::string();
        case F::kText:
            // While the text is disabled it shows empty, even though m_text still holds the lyric
            // marker.
            return TextEnabled() ? m_text : std::string();
        case F::kSysEx:
            return m_text;
        default:
            return std::to_string(Number(f).value);
    }
}

bool EventForm::TextEnabled() const
{
    // Text type 5 is a lyric here; its text can be typed only while the lyric choice is Syllable.
    return !(m_event.Kind() == EventKind::MetaTxt && Number(F::kTextType).value == 5 &&
             Number(F::kLyric).value != 0);
}

int EventForm::TextLimit() const
{
    // -1 means no limit; only MCI commands have one.
    return m_event.Kind() == EventKind::Own && m_event.data1 == 0 ? kMciLimit : -1;
}

bool EventForm::SetText(EventField f, std::string_view text)
{
    // An empty text counts as blank, as does one made only of spaces and tabs.
    const bool blank = text.find_first_not_of(" \t") == std::string_view::npos;
    switch (f) {
        case F::kTime:
            if (blank)
                return false;
            SetNumber(f, ParseTime(m_params, text, true));
            return true;
        case F::kKey: {
            // The -1 default makes an unreadable note name negative, and the field then keeps its
            // value.
            const int key = ParseNote(text, -1, m_params.middleC);
            if (key < 0)
                return false;
            SetNumber(f, key);
            return true;
        }
        case F::kLength: {
            const std::optional<int64_t> ticks = ParseLengthText(m_params, text);
            if (!ticks)
                return false;
            SetNumber(f, *ticks);
            return true;
        }
        case F::kTempo: {
            const std::optional<int64_t> tempo = ParseTempoText(text);
            if (!tempo)
                return false;
            SetNumber(f, *tempo);
            return true;
        }
        case F::kText: {
            if (!TextEnabled())
                return false;
            m_text = OneLine(text);
            // An MCI command of 300 characters is cut to its first 255 characters.
            if (TextLimit() >= 0 && int(m_text.size()) > TextLimit())
                m_text.resize(size_t(TextLimit()));
            return true;
        }
        case F::kSysEx:
            // The hexadecimal text is kept as typed; SysExBytes checks it only when OK is pressed.
            m_text = std::string(text);
            return true;
        case F::kBankLow:
            // A blank bank is no bank: both fields go blank.
            if (blank && Has(f)) {
                m_hasBank = false;
                PatchNamesFollowFields();
                return true;
            }
            // A typed bank number is read like any other number.
            [[fallthrough]];
        default: {
            if (blank)
                return false;
            char* end = nullptr;
            const std::string s(text);
            // The number is read in base 10 after leading spaces. Trailing characters are ignored,
            // so "12x" reads as 12, and text with no digits is refused.
            const long long v = std::strtoll(s.c_str(), &end, 10);
            if (end == s.c_str())
                return false;
            SetNumber(f, v);
            return true;
        }
    }
}

// Only program changes get names. The chooser takes the channel and patch counted from 0 and the
// bank that Result would store.
void EventForm::AttachPatchNames(PatchLibrary& library, int port, bool sortByName)
{
    if (m_event.Kind() != EventKind::PgmChg)
        return;
    m_library = &library;
    m_port = port;
    m_patches = std::make_unique<PatchChooser>(library, port, Number(F::kChannel).value - 1,
                                               Number(F::kProgram).value - m_patchBase, Result().Bank(),
                                               m_patchBase, sortByName);
}

void EventForm::PatchNamesFollowFields()
{
    if (!m_patches)
        return;
    const int channel = Number(F::kChannel).value - 1;
    // Rebuilding the chooser for a new channel keeps the find text and the sort setting.
    if (channel != m_patches->Channel()) {
        // Another channel may name its patches from another set.
        const std::string find = m_patches->FindText();
        m_patches = std::make_unique<PatchChooser>(*m_library, m_port, channel,
                                                   Number(F::kProgram).value - m_patchBase, Result().Bank(),
                                                   m_patchBase, m_patches->SortByName());
        m_patches->SetFindText(find);
        return;
    }
    // On the same channel the chooser is told the patch field and the bank, or no bank when the
    // bank fields are blank.
    m_patches->SetPatchField(Number(F::kProgram).value);
    if (m_hasBank)
        m_patches->SetBankFields(Number(F::kBankLow).value, Number(F::kBankHigh).value);
    else
        m_patches->SetBankFields(std::nullopt, std::nullopt);
}

// The numbers are written directly, not through SetNumber, so the chooser does not get the change
// back. A bank of 0x0205 gives a low byte of 5 and a high byte of 2, which Result joins again as 5
// + 256 * 2.
void EventForm::FieldsFollowPatchNames()
{
    m_numbers[size_t(F::kProgram)].Set(m_patches->PatchField());
    m_hasBank = m_patches->Bank() >= 0;
    if (m_hasBank) {
        m_numbers[size_t(F::kBankLow)].Set(m_patches->Bank() & 0x7F);
        m_numbers[size_t(F::kBankHigh)].Set((m_patches->Bank() >> 8) & 0x7F);
    }
}

void EventForm::SelectPatchRow(int row)
{
    if (!m_patches)
        return;
    m_patches->SelectRow(row);
    FieldsFollowPatchNames();
}

void EventForm::TogglePatchSort()
{
    if (m_patches)
        m_patches->ToggleSort();
}

void EventForm::SetPatchFind(std::string_view text)
{
    if (m_patches)
        m_patches->SetFindText(text);
}

void EventForm::ChoosePatchSet(int choice)
{
    if (!m_patches)
        return;
    m_patches->ChooseSet(choice);
    // This flag is never cleared, so one assignment made during the dialog is still reported after
    // later choices.
    m_patchSetAssigned |= m_patches->AssignmentChanged();
}

std::vector<std::string> EventForm::Choices(EventField f) const
{
    std::vector<std::string> out;
    switch (f) {
        case F::kKeySig:
            // The names of the 15 key signatures depend on the current major or minor setting.
            for (int k = 0; k < 15; ++k)
                out.push_back(KeyName(k, Number(F::kMinor).value != 0));
            break;
        case F::kBase:
            for (int p = 0; p <= 6; ++p)
                out.push_back(std::to_string(1 << p));
            break;
        case F::kTextType:
            for (int t = 1; t <= 7; ++t)
                out.push_back(std::string(TextTypeLabel(t)));
            break;
        case F::kLyric:
            out.assign(std::begin(kLyricChoices), std::end(kLyricChoices));
            break;
        case F::kSysExType:
            out = {"Sys Ex", "Sys Ex Continued"};
            break;
        case F::kController:
            for (int n = 0; n < 128; ++n)
                out.push_back(ControllerEntry(n));
            break;
        default:
            break;
    }
    return out;
}

std::string EventForm::SysExLengthText() const
{
    // The number of bytes read is limited by the length of the text; the count covers what reads
    // as bytes now, even if the text has illegal characters.
    const HexText read = ReadHexText(m_text, m_text.size() / 2 + 1);
    return "Length: " + std::to_string(read.bytes.size());
}

const char* EventForm::LookUpLabel() const
{
    switch (m_event.Kind()) {
        case EventKind::NoteOn:
            return "&Look up last velocity";
        case EventKind::KeyPres:
        case EventKind::CnlPres:
            return "&Look up last pressure";
        case EventKind::CtrlChg:
            return "&Look up last value";
        case EventKind::PtchBnd:
            return "&Look up pitch bend";
        case EventKind::KeySig:
            return "&Look up last key signature";
        case EventKind::Tempo:
            return "&Look up last tempo";
        default:
            return nullptr;
    }
}

// Walks back from the last built event to the nearest earlier event with the same status, which
// means the same kind and channel. For key pressure and controllers it must also have the same key
// or controller number. An event at the same time does not count.
bool EventForm::LookUp()
{
    if (!LookUpLabel())
        return false;
    const Track& t = m_song.tracks[m_track];
    if (!t.eventsBuilt)
        return false;
    // Result is used so the time, channel, key or controller being edited are the ones matched,
    // not the event as it was opened.
    const Event want = Result();
    const bool keyed = want.Kind() == EventKind::KeyPres || want.Kind() == EventKind::CtrlChg;
    // Scans no further than both eventCount and the stored events allow.
    for (int32_t i = std::min<int32_t>(t.eventCount, int32_t(t.events.size())) - 1; i >= 0; --i) {
        const Event& e = t.events[size_t(i)];
        if (e.time >= want.time || e.status != want.status || (keyed && e.data1 != want.data1))
            continue;
        switch (want.Kind()) {
            case EventKind::NoteOn:
                SetNumber(F::kVelocity, e.data2);
                break;
            case EventKind::KeyPres:
                SetNumber(F::kPressure, e.data2);
                break;
            case EventKind::CnlPres:
                SetNumber(F::kPressure, e.data1);
                break;
            case EventKind::CtrlChg:
                SetNumber(F::kValue, e.data2);
                break;
            case EventKind::PtchBnd:
                SetNumber(F::kBend, e.Bend());
                break;
            case EventKind::KeySig:
                SetNumber(F::kKeySig, e.data1);
                // Key signature fills both the key and the scale from the earlier event.
                SetNumber(F::kMinor, e.data2 ? 1 : 0);
                break;
            case EventKind::Tempo:
                SetNumber(F::kTempo, e.TempoBpm100());
                break;
            default:
                return false;
        }
        return true;
    }
    return false;
}

void EventForm::TestCommand(Messages& messages) const
{
    messages.ShowInfoText(
        "Media control commands do not exist on this system; the command is kept in the "
        "song as it is.");
}

// cancel is set only for text that holds no bytes. With null messages nothing is shown and nothing
// is asked, so bytes that do not end in F7 are accepted.
std::optional<std::vector<uint8_t>> EventForm::SysExBytes(Messages* messages, bool& cancel) const
{
    cancel = false;
    const HexText read = ReadHexText(m_text, m_text.size() / 2 + 1);
    // An illegal character is a typing slip: say so and keep what was typed.
    if (read.illegal) {
        if (messages)
            messages->ShowInfo(224);
        return std::nullopt;
    }
    if (read.bytes.empty()) {
        cancel = true;
        return std::nullopt;
    }
    for (size_t i = 0; i + 1 < read.bytes.size(); ++i) {
        // Every byte before the last must be below 0x80; only the last may be a status byte.
        if (read.bytes[i] & 0x80) {
            if (messages)
                messages->ShowInfo(224);
            return std::nullopt;
        }
    }
    // When the bytes do not end in F7 the user is asked; a nonzero answer keeps the dialog open.
    if (read.bytes.back() != 0xF7 && messages && messages->AskYesNo(225) != 0)
        return std::nullopt;
    return read.bytes;
}

EventForm::Outcome EventForm::Accept(Messages& messages)
{
    // The numerator must be a multiple of the clicks: 6 with 2 clicks passes, 6 with 4 shows 228
    // and keeps the dialog open.
    if (m_event.Kind() == EventKind::TimeSig &&
        Number(F::kNumerator).value % std::max(Number(F::kClicks).value, 1) != 0) {
        messages.ShowInfo(228);
        return Outcome::kStay;
    }
    if (m_event.Kind() == EventKind::SysEx) {
        bool cancel = false;
        const std::optional<std::vector<uint8_t>> bytes = SysExBytes(&messages, cancel);
        // Empty system exclusive text closes the dialog as a Cancel, not as an accepted empty
        // block.
        if (cancel)
            return Outcome::kCancel;
        if (!bytes)
            return Outcome::kStay;
        // The checked bytes are stored here because Payload returns them, not the text.
        m_acceptedSysEx = *bytes;
    }
    // A Wave event with waves attached needs a chosen wave; without attached waves it is accepted
    // as it is.
    if (m_event.Kind() == EventKind::Wave && m_waves) {
        if (!m_waves->WaveChosen())
            return Outcome::kStay;
        m_acceptedWave = m_waves->Accept();
    }
    return Outcome::kAccept;
}

// Starts from the copy of the opened event, so fields the dialog does not hold, such as the
// selection, stay as they were.
Event EventForm::Result() const
{
    Event e = m_event;
    e.time = Number(F::kTime).value;
    if (IsChannelKind(e.status))
        e.status = uint8_t((e.status & 0xF0) | (Number(F::kChannel).value - 1));
    if (e.Kind() == EventKind::Wave && m_acceptedWave >= 0)
        e.value = m_acceptedWave;
    switch (e.Kind()) {
        case EventKind::NoteOn:
            e.data1 = uint8_t(Number(F::kKey).value);
            e.data2 = uint8_t(Number(F::kVelocity).value);
            // Shown one longer than stored; a length of 0 or 1 stores 1, the
            // shortest note there is.
            e.value = std::max(Number(F::kLength).value - 1, 1);
            break;
        case EventKind::KeyPres:
            e.data1 = uint8_t(Number(F::kKey).value);
            e.data2 = uint8_t(Number(F::kPressure).value);
            break;
        case EventKind::CtrlChg:
            e.data1 = uint8_t(Number(F::kController).value);
            e.data2 = uint8_t(Number(F::kValue).value);
            break;
        case EventKind::PgmChg:
            // The patch base is taken off: with a base of 1, a typed 6 stores 5.
            e.data1 = uint8_t(Number(F::kProgram).value - m_patchBase);
            // The two bank bytes join as low + 256 * high; -1 stores no bank.
            e.SetBank(m_hasBank ? Number(F::kBankLow).value + 256 * Number(F::kBankHigh).value : -1);
            break;
        case EventKind::CnlPres:
            e.data1 = uint8_t(Number(F::kPressure).value);
            break;
        case EventKind::PtchBnd: {
            const int32_t v = Number(F::kBend).value;
            // Bend is stored in two 7-bit halves offset by 8192: -8192 gives 0 and 0, 0 gives 0
            // and 64, 8191 gives 127 and 127. v & 0x7F equals (v + 8192) & 0x7F because 8192 is a
            // multiple of 128.
            e.data1 = uint8_t(v & 0x7F);
            e.data2 = uint8_t(((v + 8192) >> 7) & 0x7F);
            break;
        }
        case EventKind::KeySig:
            e.data1 = uint8_t(Number(F::kKeySig).value);
            e.data2 = uint8_t(Number(F::kMinor).value);
            break;
        case EventKind::Tempo:
            e.SetTempo(Number(F::kTempo).value);
            break;
        case EventKind::TimeSig:
            e.data1 = uint8_t(Number(F::kNumerator).value);
            e.data2 = uint8_t(Number(F::kBase).value);
            e.value = Number(F::kClicks).value;
            break;
        case EventKind::MetaTxt:
            e.data1 = uint8_t(Number(F::kTextType).value);
            break;
        case EventKind::SysEx:
            // Type 1 (continued) stores F7 and type 0 stores F0, as the constructor read them.
            e.data1 = Number(F::kSysExType).value ? 0xF7 : 0xF0;
            break;
        default:
            break;
    }
    return e;
}

// Text events, system exclusive, MCI commands and chord names carry a data block; other kinds do
// not.
bool EventForm::HasPayload() const
{
    const EventKind k = m_event.Kind();
    return k == EventKind::MetaTxt || k == EventKind::SysEx ||
           (k == EventKind::Own && (m_event.data1 == 0 || m_event.data1 == 1));
}

std::vector<uint8_t> EventForm::Payload() const
{
    // Before a successful Accept this is empty for system exclusive, because only Accept fills the
    // bytes.
    if (m_event.Kind() == EventKind::SysEx)
        return m_acceptedSysEx;
    return std::vector<uint8_t>(m_text.begin(), m_text.end());
}

}  // namespace kv
