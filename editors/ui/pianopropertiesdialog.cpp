/*
 * Builds the piano roll properties dialog over a PianoPropertiesForm that it edits in place. The
 * General page binds one checkbox to each of seven bools of the form. The Note Colors page reads
 * and writes the four colours through the form's Field and Set, one spin per red, green or blue
 * part. Each spin repaints its colour's swatch from the form after every change.
 */
#include "editors/ui/pianopropertiesdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/ui/dialogparts.h"

namespace kv {

namespace {

// Stored colours keep red in the low byte, green in the next and blue in the third. For example,
// 0x123456 gives red 0x56, green 0x34 and blue 0x12.
QColor ColorOf(uint32_t rgb)
{
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

}  // namespace

PianoPropertiesDialog::PianoPropertiesDialog(PianoPropertiesForm& form, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setWindowTitle(Qs(PianoPropertiesForm::kTitle));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("pages");

    auto* general = new QWidget(tabs);
    auto* column = new QVBoxLayout(general);
    // Each entry ties a checkbox's text and object name to a bool of the form, so a toggle writes
    // straight into the form with no later copy step.
    const struct {
        const char* text;
        const char* name;
        bool* value;
    } switches[] = {
        {"&Treble Clef", "treble", &m_form.treble},
        {"&Bass Clef", "bass", &m_form.bass},
        {"&Alto Clef", "alto", &m_form.alto},
        {"&Sound Notes as they are selected", "soundNotes", &m_form.soundNotes},
        {"Show &Dashed Lines between the clef lines", "dashes", &m_form.dashes},
        {"Show the Status &Line", "statusLine", &m_form.statusLine},
        {"Show the &Velocity strip", "velocity", &m_form.velocity},
    };
    for (const auto& s : switches) {
        auto* box = new QCheckBox(Qs(s.text), general);
        box->setObjectName(s.name);
        box->setChecked(*s.value);
        // The pointer is copied out so the lambda holds the form's bool itself and not the loop's
        // table entry.
        bool* value = s.value;
        connect(box, &QCheckBox::toggled, this, [value](bool on) { *value = on; });
        column->addWidget(box);
    }
    column->addStretch(1);
    tabs->addTab(general, QStringLiteral("General"));

    // Two groups of two colours, each a row of red, green and blue.
    auto* colors = new QWidget(tabs);
    auto* groups = new QVBoxLayout(colors);
    const char* const groupTitles[] = {"Normal Notes:", "Accidentals:"};
    const char* const rowTitles[] = {"S&oft", "Lo&ud", "So&ft", "Lou&d"};
    const char* const parts[] = {"R", "G", "B"};
    const char* const partTitles[] = {"Red", "Green", "Blue"};
    for (int g = 0; g < 2; ++g) {
        auto* group = new QGroupBox(Qs(groupTitles[g]), colors);
        auto* grid = new QGridLayout(group);
        for (int c = 0; c < 3; ++c)
            grid->addWidget(new QLabel(Qs(partTitles[c]), group), 0, c + 1, Qt::AlignCenter);
        for (int r = 0; r < 2; ++r) {
            // Slots run group by group. Group 0 gives slots 0 and 1, and group 1 gives 2 and 3.
            // For example, g 1 and r 1 give slot 3.
            const int slot = 2 * g + r;
            QLabel* title = nullptr;
            for (int c = 0; c < 3; ++c) {
                const auto part = PianoPropertiesForm::Component(c);
                // Object names follow color<slot><part>. Slot 2, green, is "color2G".
                const std::string name = "color" + std::to_string(slot) + parts[c];
                // The spin holds no value of its own. It reads the form's field and writes through
                // Set, which settles out-of-range input. Per the form's round trip, 300 lands on
                // 255.
                FormSpin* spin = NumberSpin(
                    [this, slot, part]() -> const NumberField& { return m_form.Field(slot, part); },
                    [this, slot, part](int64_t v) { m_form.Set(slot, part, v); }, 3, name.c_str(), group);
                // Any change of a part repaints the whole colour's swatch, since the swatch shows
                // all three parts.
                connect(spin, &FormSpin::changed, this, [this, slot] { ShowSwatch(slot); });
                grid->addWidget(spin->Spin(), r + 1, c + 1);
                if (c == 0) {
                    // Only the red column gets the row's label, whose mnemonic then moves the
                    // focus to the red spin.
                    title = BuddyLabel(rowTitles[slot], spin->Spin(), group);
                    grid->addWidget(title, r + 1, 0);
                }
            }
            m_swatch[slot] = new QLabel(group);
            m_swatch[slot]->setObjectName(QString("swatch%1").arg(slot));
            // The swatch is two text lines wide and one high, so it scales with the font.
            m_swatch[slot]->setFixedSize(fontMetrics().height() * 2, fontMetrics().height());
            m_swatch[slot]->setFrameShape(QFrame::Box);
            // Auto-fill makes the label paint its palette's Window colour, which ShowSwatch sets.
            m_swatch[slot]->setAutoFillBackground(true);
            grid->addWidget(m_swatch[slot], r + 1, 4);
            // Paints the starting colour. The spins' change signal does not fire while the dialog
            // is built.
            ShowSwatch(slot);
        }
        groups->addWidget(group);
    }
    groups->addStretch(1);
    tabs->addTab(colors, QStringLiteral("Note Colors"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(MakeButtons(this));
}

void PianoPropertiesDialog::ShowSwatch(int color)
{
    // The palette is copied, changed and set back, because a widget's palette is returned by
    // value.
    QPalette pal = m_swatch[color]->palette();
    pal.setColor(QPalette::Window, ColorOf(m_form.Color(color)));
    m_swatch[color]->setPalette(pal);
}

}  // namespace kv
