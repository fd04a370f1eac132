#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "transport/remotecontrol.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace kv {

class Messages;

// "Record Remote Control Button": waits for the first message played on the
// MIDI keyboard; Take closes it with that message, Cancel without.
class RecordRemoteButtonDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecordRemoteButtonDialog(QWidget* parent = nullptr);
    void Take(RemoteTrigger trigger);
    RemoteTrigger Taken() const { return m_taken; }

private:
    RemoteTrigger m_taken{};
};

// "MIDI Remote Control": every remote command with its trigger, the
// selected one's description, "&Record Event" and "&Sound Wave Files". It
// edits a copy of the assignments; OK warns (349) when rows share a
// trigger they may not share, and closes whichever answer is given.
class RemoteSetupDialog : public QDialog {
    Q_OBJECT
public:
    // listen: called with a handler while "Record Event" waits, and with
    // null after; the handler takes the first echoed input message.
    using Listen = std::function<void(std::function<void(RemoteTrigger)> handler)>;
    RemoteSetupDialog(RemoteAssignments& assignments, bool& soundWave, int32_t patchBase,
                      std::function<std::string(int key)> noteName, Listen listen, Messages& messages,
                      QWidget* parent = nullptr);

    QTreeWidget* Commands() const { return m_list; }
    QLabel* Description() const { return m_description; }
    QPushButton* RecordButton() const { return m_record; }
    QCheckBox* SoundBox() const { return m_sound; }
    // The button dialog while Record Event waits; null otherwise.
    RecordRemoteButtonDialog* Waiting() const { return m_waiting; }

    void accept() override;

private:
    void ShowRow(int row);
    void Describe();
    void RecordEvent();

    RemoteAssignments& m_target;
    RemoteAssignments m_edited;
    bool& m_soundWave;
    int32_t m_patchBase;
    std::function<std::string(int key)> m_noteName;
    Listen m_listen;
    Messages& m_messages;
    QTreeWidget* m_list = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_record = nullptr;
    QCheckBox* m_sound = nullptr;
    RecordRemoteButtonDialog* m_waiting = nullptr;
};

}  // namespace kv
