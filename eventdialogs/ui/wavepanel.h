#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

class WaveForm;

// The "Wave" dialog's part below the time: the waves, the name, the line
// and Listen, Copy and Save. A skin over WaveForm; okEnabled hears whether
// OK can be used (a wave is chosen).
class WavePanel : public QWidget {
    Q_OBJECT
public:
    WavePanel(WaveForm& form, std::function<void(bool)> okEnabled, QWidget* parent = nullptr);
    void SetOkEnabled(std::function<void(bool)> okEnabled) { m_okEnabled = std::move(okEnabled); }

private:
    void Fill();
    void Show();
    void RowChosen(int row);
    void Load();
    void SaveAs();

    WaveForm& m_form;
    std::function<void(bool)> m_okEnabled;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_line = nullptr;
    QPushButton* m_listen = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    bool m_filling = false;
};

}  // namespace kv
