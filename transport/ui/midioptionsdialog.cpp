/*
 * Builds the three-page MIDI Options sheet over a MidiOptionsForm, a ResetPageForm and a
 * ResetTable. General and Advanced widgets are seeded from the form when the sheet is built. The
 * Advanced switches move between check boxes and form through the member-pointer table: ReadBoxes
 * copies the marks in before each clock-type choice or defaults reset, and ShowBoxes shows the
 * result. The Reset page's two edits are a view over the resets object: KeepResetTexts stores them
 * before any port, type or tab switch, and ShowResetTexts reloads them afterwards. accept writes
 * every field back, and applies the reset texts to the table only if the Reset tab was ever shown.
 */
#include "transport/ui/midioptionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "platform/messages.h"
#include "transport/ui/spinfields.h"

namespace kv {

namespace {

// The switches of the Advanced page, in Box order.
constexpr bool MidiOptionsForm::*kBoxFields[9] = {
    &MidiOptionsForm::freeWhl, &MidiOptionsForm::autoStart, &MidiOptionsForm::realTime,
    &MidiOptionsForm::sendClk, &MidiOptionsForm::sendRT,    &MidiOptionsForm::sendSPP,
    &MidiOptionsForm::useSPP,  &MidiOptionsForm::chase,     &MidiOptionsForm::chSysex,
};
// Captions in the same order as kBoxFields: index i of both arrays belongs to the same check box,
// so the two tables must always be reordered together.
constexpr const char* kBoxTexts[9] = {
    "Freewheel",        "Auto Start",           "Wait for MIDI Start",
    "Send MIDI Clocks", "Send MIDI Start/Stop", "Send Song Position Pointer",
    "Respond to SPP",   "Chase Controllers",    "Chase System Exclusive",
};

// Fills a combo with the port lines and selects port. An index outside 0..count-1 falls back to
// index 0, so port 5 with three lines selects the first line.
QComboBox* PortBox(const std::vector<std::string>& ports, int32_t port, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const std::string& line : ports)
        box->addItem(QString::fromStdString(line));
    box->setCurrentIndex(port >= 0 && port < box->count() ? port : 0);
    return box;
}

}  // namespace

// The tabs are added in a fixed order: General 0, Advanced 1, Reset 2. Both the currentChanged
// handler and accept rely on Reset being index 2.
MidiOptionsDialog::MidiOptionsDialog(MidiOptionsForm& form, ResetPageForm& resets, ResetTable& table,
                                     const std::vector<std::string>& ports, Messages& messages,
                                     QWidget* parent)
    : QDialog(parent), m_form(form), m_resets(resets), m_table(table), m_messages(messages)
{
    setWindowTitle(QStringLiteral("MIDI Options"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(MakeGeneral(ports), QStringLiteral("General"));
    m_tabs->addTab(MakeAdvanced(), QStringLiteral("Advanced"));
    m_tabs->addTab(MakeReset(ports), QStringLiteral("Reset"));
    // Entering the Reset tab marks it as opened for accept. Leaving it for another tab stores the
    // edits' texts in the resets object, so typing is kept while the page is hidden.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2)
            m_resetOpened = true;
        else
            KeepResetTexts();
    });
    layout->addWidget(m_tabs);
    // OK goes through the overridden accept, which may keep the sheet open when a reset text is
    // refused.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &MidiOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MidiOptionsDialog::reject);
    layout->addWidget(buttons);
}

// The port boxes and the timer spin are seeded from the form's thruPort, rtPort and timer. They
// are written back only in accept, so Cancel leaves these form fields untouched.
QWidget* MidiOptionsDialog::MakeGeneral(const std::vector<std::string>& ports)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Select the Port to use for:"), page);
    auto* grid = new QGridLayout(group);
    m_thruPort = PortBox(ports, m_form.thruPort, group);
    m_thruPort->setObjectName("thruPort");
    m_rtPort = PortBox(ports, m_form.rtPort, group);
    m_rtPort->setObjectName("realTimePort");
    grid->addWidget(MakeBuddyLabel("Thru Events:", m_thruPort, group), 0, 0);
    grid->addWidget(m_thruPort, 0, 1);
    grid->addWidget(MakeBuddyLabel("&Real Time Events:", m_rtPort, group), 1, 0);
    grid->addWidget(m_rtPort, 1, 1);
    layout->addWidget(group);
    auto* timerRow = new QHBoxLayout;
    m_timer = MakeNumberSpin(kMinTimer, kMaxTimer, m_form.timer, 2, page);
    m_timer->setObjectName("timer");
    timerRow->addWidget(MakeBuddyLabel("&Timer Resolution (msec):", m_timer, page));
    timerRow->addWidget(m_timer);
    timerRow->addStretch();
    layout->addLayout(timerRow);
    auto* note =
        new QLabel(QStringLiteral("Note: The Thru Port specified here may not be used if the MIDI Input "
                                  "Remap command specifies that thru events should follow the currently "
                                  "selected track."),
                   page);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

// All nine boxes are created first and then split over two groups: indices 0 and 1 go under SMPTE
// Setup and 2..8 under MIDI Messages, matching the order of kBoxTexts.
QWidget* MidiOptionsDialog::MakeAdvanced()
{
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    for (int i = 0; i < 9; ++i)
        m_boxes[size_t(i)] = new QCheckBox(QString::fromUtf8(kBoxTexts[i]), page);

    auto* clock = new QGroupBox(QStringLiteral("&Clock Source:"), page);
    auto* clockLayout = new QGridLayout(clock);
    m_clockType = new QComboBox(clock);
    m_clockType->setObjectName("clockType");
    for (const char* name : kClockTypeNames)
        m_clockType->addItem(QString::fromUtf8(name));
    clockLayout->addWidget(MakeBuddyLabel("Clock Type:", m_clockType, clock), 0, 0);
    clockLayout->addWidget(m_clockType, 0, 1);
    layout->addWidget(clock, 0, 0);

    auto* smpte = new QGroupBox(QStringLiteral("&SMPTE Setup:"), page);
    auto* smpteLayout = new QGridLayout(smpte);
    m_startTime = new QLineEdit(smpte);
    m_startTime->setObjectName("startTime");
    m_timeFormat = new QComboBox(smpte);
    m_timeFormat->setObjectName("timeFormat");
    for (const char* name : kTimeFormatNames)
        m_timeFormat->addItem(QString::fromUtf8(name));
    smpteLayout->addWidget(MakeBuddyLabel("Start Time:", m_startTime, smpte), 0, 0);
    smpteLayout->addWidget(m_startTime, 0, 1);
    smpteLayout->addWidget(MakeBuddyLabel("Time Format:", m_timeFormat, smpte), 1, 0);
    smpteLayout->addWidget(m_timeFormat, 1, 1);
    smpteLayout->addWidget(m_boxes[0], 2, 0, 1, 2);
    smpteLayout->addWidget(m_boxes[1], 3, 0, 1, 2);
    layout->addWidget(smpte, 1, 0);

    m_resetDefaults = new QPushButton(QStringLiteral("&Reset to Defaults"), page);
    layout->addWidget(m_resetDefaults, 2, 0, Qt::AlignLeft);

    auto* messages = new QGroupBox(QStringLiteral("&MIDI Messages:"), page);
    auto* messagesLayout = new QVBoxLayout(messages);
    for (int i = 2; i < 9; ++i)
        messagesLayout->addWidget(m_boxes[size_t(i)]);
    layout->addWidget(messages, 0, 1, 3, 1);

    // Seeding happens after every widget exists, because ShowBoxes also sets the clock-type combo
    // from the form's syncMode.
    ShowBoxes();
    m_startTime->setText(QString::fromStdString(FormatStartTime(m_form.startTime)));
    // Only the low two bits of rateCode select the format; for example, a rateCode of 6 selects
    // index 2.
    m_timeFormat->setCurrentIndex(int(m_form.rateCode & 3));

    // activated fires only on a user choice, not on the setCurrentIndex inside ShowBoxes, so this
    // handler does not re-enter itself. The marks are read first, so ChooseClockType works on what
    // the user sees before it changes any switches.
    connect(m_clockType, &QComboBox::activated, this, [this](int type) {
        ReadBoxes();
        ChooseClockType(m_form, type);
        ShowBoxes();
    });
    // Same read, change, show sequence as the clock type, so marks the user changed just before
    // the reset are not lost before ResetAdvancedDefaults acts.
    connect(m_resetDefaults, &QPushButton::clicked, this, [this] {
        ReadBoxes();
        ResetAdvancedDefaults(m_form);
        ShowBoxes();
    });
    connect(m_startTime, &QLineEdit::editingFinished, this, &MidiOptionsDialog::StartTimeEdited);
    // This is connected after the seeding setCurrentIndex, so it fires only on later changes. It
    // stores the new rate and re-parses the shown start time under it, then reformats the text.
    connect(m_timeFormat, &QComboBox::currentIndexChanged, this, [this](int rate) {
        m_form.rateCode = uint32_t(rate);
        StartTimeEdited();
    });
    return page;
}

// The port box starts at index 0 with Automatic checked. ShowResetTexts shows whatever the resets
// object currently holds for its own selection.
QWidget* MidiOptionsDialog::MakeReset(const std::vector<std::string>& ports)
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    m_resetPort = PortBox(ports, 0, page);
    m_resetPort->setObjectName("resetPort");
    grid->addWidget(MakeBuddyLabel("&Port:", m_resetPort, page), 0, 0);
    grid->addWidget(m_resetPort, 0, 1);
    auto* type = new QGroupBox(QStringLiteral("Reset Type:"), page);
    auto* typeLayout = new QHBoxLayout(type);
    m_resetType[0] = new QRadioButton(QStringLiteral("&Automatic"), type);
    m_resetType[1] = new QRadioButton(QStringLiteral("&Manual"), type);
    m_resetType[0]->setChecked(true);
    typeLayout->addWidget(m_resetType[0]);
    typeLayout->addWidget(m_resetType[1]);
    grid->addWidget(type, 1, 0, 1, 2);
    m_channelReset = new QLineEdit(page);
    m_channelReset->setObjectName("channelReset");
    m_sysexReset = new QLineEdit(page);
    m_sysexReset->setObjectName("sysexReset");
    grid->addWidget(MakeBuddyLabel("&Channel Reset:", m_channelReset, page), 2, 0);
    grid->addWidget(m_channelReset, 2, 1);
    grid->addWidget(MakeBuddyLabel("&System Exclusive Reset:", m_sysexReset, page), 3, 0);
    grid->addWidget(m_sysexReset, 3, 1);
    m_resetToDefault = new QPushButton(QStringLiteral("Reset to Default"), page);
    grid->addWidget(m_resetToDefault, 4, 1, Qt::AlignLeft);
    grid->setRowStretch(5, 1);
    grid->setColumnMinimumWidth(1, 360);
    // With no output ports the port box is disabled, leaving only the texts editable.
    m_resetPort->setEnabled(!ports.empty());

    ShowResetTexts();
    // The texts are stored under the old selection before Choose switches port or type, and the
    // new selection's texts are shown afterwards. Reversing this order would file the typed text
    // under the wrong entry.
    const auto choose = [this] {
        KeepResetTexts();
        m_resets.Choose(m_resetPort->currentIndex(), m_resetType[1]->isChecked());
        ShowResetTexts();
    };
    connect(m_resetPort, &QComboBox::currentIndexChanged, this, choose);
    // Only Manual's toggled is connected. It fires on both check and uncheck, so switching to
    // either type runs choose exactly once.
    connect(m_resetType[1], &QRadioButton::toggled, this, choose);
    // The current edits are stored before resetting, so ResetToDefault acts on the latest texts
    // before the defaults are shown.
    connect(m_resetToDefault, &QPushButton::clicked, this, [this] {
        KeepResetTexts();
        m_resets.ResetToDefault();
        ShowResetTexts();
    });
    return page;
}

// Form to widgets: the nine switches through kBoxFields, plus syncMode as the clock-type index.
void MidiOptionsDialog::ShowBoxes()
{
    for (int i = 0; i < 9; ++i)
        m_boxes[size_t(i)]->setChecked(m_form.*kBoxFields[i]);
    m_clockType->setCurrentIndex(m_form.syncMode);
}

// Widgets to form, the switches only. The clock type is read separately in accept.
void MidiOptionsDialog::ReadBoxes()
{
    for (int i = 0; i < 9; ++i)
        m_form.*kBoxFields[i] = m_boxes[size_t(i)]->isChecked();
}

// The text is parsed under the current rateCode, and the formatted result is written back, so the
// edit always shows the normalized form of what was stored.
void MidiOptionsDialog::StartTimeEdited()
{
    m_form.startTime = ParseStartTime(m_startTime->text().toStdString(), m_form.rateCode);
    m_startTime->setText(QString::fromStdString(FormatStartTime(m_form.startTime)));
}

void MidiOptionsDialog::KeepResetTexts()
{
    m_resets.SetChannelText(m_channelReset->text().toStdString());
    m_resets.SetSysExText(m_sysexReset->text().toStdString());
}

void MidiOptionsDialog::ShowResetTexts()
{
    m_channelReset->setText(QString::fromStdString(m_resets.ChannelText()));
    m_sysexReset->setText(QString::fromStdString(m_resets.SysExText()));
}

// An empty port combo has index -1, which is stored as 0. StartTimeEdited runs here as well, so a
// typed start time that editingFinished has not yet committed is still parsed.
void MidiOptionsDialog::accept()
{
    m_form.thruPort = m_thruPort->currentIndex() < 0 ? 0 : m_thruPort->currentIndex();
    m_form.rtPort = m_rtPort->currentIndex() < 0 ? 0 : m_rtPort->currentIndex();
    m_form.timer = m_timer->GetValue();
    m_form.syncMode = m_clockType->currentIndex();
    ReadBoxes();
    StartTimeEdited();
    // If the Reset tab was never shown, the table is left untouched.
    if (m_resetOpened) {
        KeepResetTexts();
        // On a refused text the sheet moves to the Reset tab and selects the offending port and
        // type. The combo and the radio buttons are set with signals blocked, so the choose
        // handler does not store the currently shown texts into the newly chosen entry.
        if (const std::optional<ResetPageForm::BadText> bad = m_resets.Apply(m_table)) {
            m_tabs->setCurrentIndex(2);
            m_resets.Choose(bad->port, bad->manual);
            m_resetPort->blockSignals(true);
            m_resetType[1]->blockSignals(true);
            m_resetPort->setCurrentIndex(bad->port);
            m_resetType[bad->manual ? 1 : 0]->setChecked(true);
            m_resetPort->blockSignals(false);
            m_resetType[1]->blockSignals(false);
            ShowResetTexts();
            QLineEdit* edit = bad->sysex ? m_sysexReset : m_channelReset;
            // Message 410 names which text, channel or system exclusive, and which reset type it
            // belongs to. The bad edit is then focused and selected, and returning without
            // QDialog::accept keeps the sheet open.
            m_messages.ShowInfo(410, bad->sysex ? "system exclusive" : "channel",
                                bad->manual ? "manual" : "automatic");
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    QDialog::accept();
}

}  // namespace kv
