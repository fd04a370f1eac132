/*
 * Builds the transpose dialog over a TransposeForm: two radio buttons in a button group choose
 * between transposing by semitones and by tones in a key. Every control writes its change to the
 * form and then calls Refresh, which reads all controls back. Refresh checks the mode button with
 * the group's signals blocked and enables the key and tones fields and their labels as the form
 * says.
 */
#include "trackops/ui/transposedialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/transposeform.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

namespace {

// Number of entries in the key box; the index is the value passed to SetKey and shown back from
// Key.
constexpr int kKeyCount = 15;

}  // namespace

TransposeDialog::TransposeDialog(TransposeForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(TransposeForm::kTitle));

    m_bySemitones = new QRadioButton(QStringLiteral("&Number of Semitones:"), this);
    m_bySemitones->setObjectName(QStringLiteral("bySemitones"));
    m_semitones = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Semitones(); },
                                .set = [this](int64_t v) { m_form.SetSemitones(v); }},
                               4, this);
    m_semitones->Spin()->setObjectName(QStringLiteral("semitones"));
    m_inKey = new QRadioButton(QStringLiteral("In &Key"), this);
    m_inKey->setObjectName(QStringLiteral("inKey"));
    m_key = new QComboBox(this);
    m_key->setObjectName(QStringLiteral("key"));
    for (int k = 0; k < kKeyCount; ++k)
        m_key->addItem(Qs(TransposeForm::KeyText(k)));
    m_tones = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Tones(); },
                            .set = [this](int64_t v) { m_form.SetTones(v); }},
                           3, this);
    m_tones->Spin()->setObjectName(QStringLiteral("tones"));
    // Kept as members so Refresh can enable or disable each label together with its field.
    m_keyLabel = BuddyLabel("&Song Key:", m_key, this);
    m_tonesLabel = BuddyLabel("Number of &Tones:", m_tones->Spin(), this);
    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);
    // Ids 0 and 1 name the two modes; only id 1 counts as in key in the handler below.
    auto* mode = new QButtonGroup(this);
    mode->addButton(m_bySemitones, 0);
    mode->addButton(m_inKey, 1);

    // The key's fields sit under "In Key", indented.
    const int indent = fontMetrics().averageCharWidth() * 3;
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, indent);
    grid->addWidget(m_bySemitones, 0, 0, 1, 2);
    grid->addWidget(m_semitones->Spin(), 0, 2, Qt::AlignLeft);
    grid->addWidget(m_inKey, 1, 0, 1, 2);
    grid->addWidget(m_keyLabel, 2, 1);
    grid->addWidget(m_key, 2, 2);
    grid->addWidget(m_tonesLabel, 3, 1);
    grid->addWidget(m_tones->Spin(), 3, 2, Qt::AlignLeft);
    grid->addWidget(BuddyLabel("&Region:", m_region, this), 4, 0, 1, 2);
    grid->addWidget(m_region, 4, 2, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // idToggled fires for the button turned off as well as for the one turned on; only the latter
    // writes the form, so a switch makes one SetInKey.
    connect(mode, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        m_form.SetInKey(id == 1);
        Refresh();
    });
    connect(m_semitones, &FormSpin::changed, this, &TransposeDialog::Refresh);
    connect(m_key, &QComboBox::currentIndexChanged, this, [this](int key) {
        m_form.SetKey(key);
        Refresh();
    });
    connect(m_tones, &FormSpin::changed, this, &TransposeDialog::Refresh);
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    Refresh();
}

void TransposeDialog::Refresh()
{
    {
        // Without the blocker, checking a button here would emit idToggled, re-enter the handler
        // and call Refresh from within Refresh; the braces end the block before the other controls
        // update.
        const QSignalBlocker blocker(m_inKey->group());
        ShowChoice({m_bySemitones, m_inKey}, m_form.InKey() ? 1 : 0);
    }
    m_semitones->Refresh();
    ShowEntry(m_key, m_form.Key());
    m_key->setEnabled(m_form.KeyEnabled());
    m_keyLabel->setEnabled(m_form.KeyEnabled());
    m_tones->Refresh();
    m_tonesLabel->setEnabled(m_form.Tones().enabled);
    ShowEntry(m_region, int(m_form.GetRegion()));
}

}  // namespace kv
