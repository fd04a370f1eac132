#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

namespace kv {

class FormSpin;
class TransformForm;

// "Track Transform" over its form: what to change, the controller (only
// for controller changes), the formula's four numbers and the region. The
// two adding fields take the choice's range and text: plain numbers,
// tempos as "120.50" (Ctrl with an arrow key steps by 0.01) or lengths in
// the song's time format. OK is refused while an adding field holds a text
// that is no value. Controls by object name: what, controller, add,
// multiply, divide, finalAdd, region.
class TransformDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransformDialog(TransformForm& form, QWidget* parent = nullptr);

    void accept() override;

private:
    void Refresh();

    TransformForm& m_form;
    QComboBox* m_what = nullptr;
    QLabel* m_controllerLabel = nullptr;
    QComboBox* m_controller = nullptr;
    FormSpin* m_add[2] = {};
    FormSpin* m_multiply = nullptr;
    FormSpin* m_divide = nullptr;
    QComboBox* m_region = nullptr;
};

}  // namespace kv
