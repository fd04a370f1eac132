#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <cstdio>

namespace kv::test {

// Shows a dialog as the program would (the help system adds Help to every
// dialog it knows), saves a picture of it to path and closes it: for the
// picture programs a person looks at.
inline void SaveDialogPicture(QDialog& dialog, const QString& path)
{
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        buttons->addButton(QDialogButtonBox::Help);
    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    dialog.close();
}

}  // namespace kv::test
