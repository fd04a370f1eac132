#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/program.h"
#include "platform/memorysettings.h"
#include "platform/qt/qtsettings.h"

namespace kv {

// A fresh folder of this test program's own: ctest runs test programs side
// by side, and the process id keeps them apart.
inline std::filesystem::path FreshTestFolder()
{
    static int serial = 0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("kvapp-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A program ready to start, over a temporary program folder and a settings
// store in memory, or in files under folder/settings (as the program keeps
// them, shared with any other store over the same folder).
struct Started {
    enum class Store { Memory, Files };

    std::filesystem::path folder;
    bool ownFolder;
    std::unique_ptr<SettingsStore> ownStore;
    SettingsStore& store;  // ownStore's, while it lives
    std::unique_ptr<Program> program;

    // At a folder given, the folder is the caller's: it is kept afterwards,
    // so that a second program can start over what the first one left.
    explicit Started(const std::string& file = "", Store kind = Store::Memory, std::filesystem::path at = {})
        : folder(at.empty() ? FreshTestFolder() : at),
          ownFolder(at.empty()),
          ownStore(kind == Store::Memory ? std::unique_ptr<SettingsStore>(std::make_unique<MemorySettings>())
                                         : std::make_unique<QtSettings>(SettingsFolder().string())),
          store(*ownStore)
    {
        program = std::make_unique<Program>(
            store, Program::Options{file, ProgramFolder().string() + "/", KV_SHARE_DIR});
        // No tip dialog: a test runs no user.
        store.WriteInt(kProgramAppKey, "Tips", "Show", 0);
    }
    ~Started()
    {
        program.reset();
        ownStore.reset();
        if (ownFolder)
            std::filesystem::remove_all(folder);
    }
    std::filesystem::path ProgramFolder() const { return folder / "program"; }
    std::filesystem::path SettingsFolder() const { return folder / "settings"; }
    CMainFrame& frame() { return program->frame(); }
};

// Runs act on the first dialog of type D shown while it lives, from inside
// the dialog's own event loop, then closes the dialog (accept or reject, as
// act returns) unless act closed it.
template <typename D>
class OnDialog : public QObject {
public:
    explicit OnDialog(std::function<bool(D&)> act) : m_act(std::move(act)) { qApp->installEventFilter(this); }
    ~OnDialog() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        D* dialog = event->type() == QEvent::Show ? qobject_cast<D*>(object) : nullptr;
        if (dialog == nullptr || seen)
            return false;
        seen = true;
        QTimer::singleShot(0, dialog, [this, dialog] {
            const bool accept = m_act(*dialog);
            // Through QDialog: some dialogs keep accept() protected.
            QDialog& d = *dialog;
            if (d.isVisible())
                accept ? d.accept() : d.reject();
        });
        return false;
    }

private:
    std::function<bool(D&)> m_act;
};

}  // namespace kv
