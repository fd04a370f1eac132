#pragma once

#include <QDialog>
#include <QTimer>

#include "files/fileops.h"
#include "sysex/librarian.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

// The librarian's two timers as Qt timers; each firing is handed to the
// librarian through fired().
class QtLibrarianTimer final : public QObject, public LibrarianTimer {
    Q_OBJECT
public:
    explicit QtLibrarianTimer(QObject* parent = nullptr);
    bool Start(Id id, uint32_t ms) override;
    bool Kill(Id id) override;

signals:
    void fired(int id);

private:
    QTimer m_progress, m_next;
};

// "MIDI System Exclusive": a thin skin over the librarian. Controls by
// object name: request, status, receive, send, filter, copy, paste, load,
// save, done.
class SysExLibrarianDialog : public QDialog {
    Q_OBJECT
public:
    SysExLibrarianDialog(Librarian& librarian, QtLibrarianTimer& timer, const std::string& extension,
                         QWidget* parent = nullptr);

    void done(int result) override;

private:
    void Refresh();
    void Receive();
    void Send();
    void Load();
    void Save();

    Librarian& m_librarian;
    std::string m_extension;
    FileOps m_files;
    QComboBox* m_request = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_receive = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_others[6] = {};  // filter, copy, paste, load, save, done
};

}  // namespace kv
