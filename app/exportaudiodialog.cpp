/*
 * Edits an ExportAudioForm in place: the widgets start from the form's values, and rate, bits,
 * range choice and tail are written back only on accept. The path alone is copied on every
 * keystroke, so OK's enabled state follows CanAccept as the user types or browses. accept copies
 * every field again and stays open while CanAccept fails, so validity is decided by the form on
 * its own fields.
 */
#include "app/exportaudiodialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

ExportAudioDialog::ExportAudioDialog(ExportAudioForm& form, const QString& from, const QString& to,
                                     std::function<std::string()> browse, QWidget* parent)
    : QDialog(parent), m_form(form), m_browse(std::move(browse))
{
    setWindowTitle(tr("Export Audio"));
    setObjectName("exportAudioDialog");
    auto* fields = new QFormLayout;

    m_path = new QLineEdit(QString::fromStdString(form.path), this);
    m_path->setObjectName("path");
    m_path->setMinimumWidth(320);
    auto* browseButton = new QPushButton(tr("&Browse..."), this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browseButton);
    auto* pathLabel = new QLabel(tr("&File:"), this);
    pathLabel->setBuddy(m_path);
    fields->addRow(pathLabel, pathRow);

    m_rate = new QComboBox(this);
    m_rate->addItems({tr("44,100 Hz"), tr("48,000 Hz")});
    // Combo indexes are the form's values: 0 is 44,100 Hz and 16 bits, 1 is 48,000 Hz and 24 bits.
    m_rate->setCurrentIndex(form.rate);
    fields->addRow(tr("Sample &rate:"), m_rate);
    m_bits = new QComboBox(this);
    m_bits->addItems({tr("16 bits"), tr("24 bits")});
    m_bits->setCurrentIndex(form.bits);
    fields->addRow(tr("Bit &depth:"), m_bits);

    m_whole = new QRadioButton(tr("The &whole song"), this);
    m_fromTo = new QRadioButton(tr("From %1 &to %2").arg(from, to), this);
    (form.fromTo ? m_fromTo : m_whole)->setChecked(true);
    auto* range = new QVBoxLayout;
    range->addWidget(m_whole);
    range->addWidget(m_fromTo);
    fields->addRow(tr("Range:"), range);

    m_tail = new QDoubleSpinBox(this);
    // The spin box keeps the tail between 0 and kMaxTail seconds, stepping by half a second with
    // one decimal shown.
    m_tail->setRange(0, ExportAudioForm::kMaxTail);
    m_tail->setDecimals(1);
    m_tail->setSingleStep(0.5);
    m_tail->setValue(form.tail);
    m_tail->setSuffix(tr(" s"));
    fields->addRow(tr("Tai&l after the end:"), m_tail);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &ExportAudioDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportAudioDialog::reject);
    connect(m_path, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(browseButton, &QPushButton::clicked, this, [this] {
        // An empty result, from a cancelled browse or a missing browse function, keeps the typed
        // path; a chosen one goes through setText, whose textChanged runs Refresh.
        const std::string chosen = m_browse ? m_browse() : std::string();
        if (!chosen.empty())
            m_path->setText(QString::fromStdString(chosen));
    });
    // The field got its text before textChanged was connected, so OK's starting state has to be
    // set here.
    Refresh();
}

void ExportAudioDialog::Refresh()
{
    m_form.path = m_path->text().toStdString();
    m_ok->setEnabled(m_form.CanAccept());
}

void ExportAudioDialog::accept()
{
    m_form.path = m_path->text().toStdString();
    m_form.rate = m_rate->currentIndex();
    m_form.bits = m_bits->currentIndex();
    m_form.fromTo = m_fromTo->isChecked();
    m_form.tail = m_tail->value();
    // When the form rejects the values the dialog stays open, with the form already holding them.
    if (!m_form.CanAccept())
        return;
    QDialog::accept();
}

}  // namespace kv
