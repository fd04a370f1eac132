#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "render/exportform.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

// "Export Audio": a thin skin over ExportAudioForm. Browse asks browse for
// a file name; OK stays disabled while the form cannot be accepted.
class ExportAudioDialog : public QDialog {
    Q_OBJECT
public:
    ExportAudioDialog(ExportAudioForm& form, const QString& from, const QString& to,
                      std::function<std::string()> browse, QWidget* parent = nullptr);

    QLineEdit* PathField() const { return m_path; }
    QPushButton* OkButton() const { return m_ok; }

    void accept() override;

private:
    void Refresh();

    ExportAudioForm& m_form;
    std::function<std::string()> m_browse;
    QLineEdit* m_path = nullptr;
    QComboBox* m_rate = nullptr;
    QComboBox* m_bits = nullptr;
    QRadioButton* m_whole = nullptr;
    QRadioButton* m_fromTo = nullptr;
    QDoubleSpinBox* m_tail = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace kv
