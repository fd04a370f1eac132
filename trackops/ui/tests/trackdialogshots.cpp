// Renders every Track-menu dialog into PNG files for a person to look at:
//
//     kv_trackdialog_shots FOLDER
//
// once in the platform's own style and palette and once in Fusion with a
// dark palette, each dialog as it opens and in the states that show other
// fields.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPalette>
#include <QStyleFactory>

#include <cstdio>
#include <functional>
#include <memory>

#include "controls/ui/tests/darkpalette.h"
#include "controls/ui/tests/dialogpicture.h"
#include "trackops/ui/tests/dialogcases.h"
#include "trackops/ui/tests/selectioncases.h"

namespace {

using kv::test::Cases;
using kv::test::DialogCase;
using kv::test::Forms;

// A file name from a title: "Track Quantize" gives "trackquantize".
QString Slug(const char* title)
{
    return QString::fromUtf8(title).remove(QLatin1Char(' ')).toLower();
}

// Other states worth a look: a choice that changes the fields' texts or
// enables other fields.
struct Variant {
    const char* title;
    const char* suffix;
    const char* combo;
    int entry;
};
constexpr Variant kVariants[] = {
    {"Track Transform", "tempo", "what", 5},   {"Track Transform", "length", "what", 7},
    {"Track Change", "note", "what", 1},       {"Track Change", "controller", "what", 2},
    {"Track Change", "totype", "newEntry", 1},
};

// The same for the dialogs of selection and sections.
constexpr Variant kSelectionVariants[] = {
    {"Track Select", "bend", "kind", 11},          {"Track Select", "tempo", "kind", 0},
    {"Track Select", "portion", "signature", 1},   {"Track Controller Fill", "keypressure", "kind", 1},
    {"Track Controller Fill", "tempo", "kind", 5},
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_trackdialog_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        const QString tail = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        for (const DialogCase& c : Cases()) {
            Forms forms;
            const std::unique_ptr<QDialog> dialog = c.make(forms);
            kv::test::SaveDialogPicture(*dialog, folder + QLatin1Char('/') + Slug(c.title) + tail);
        }
        for (const Variant& v : kVariants) {
            Forms forms;
            const std::unique_ptr<QDialog> dialog = kv::test::Case(v.title).make(forms);
            dialog->findChild<QComboBox*>(QString::fromUtf8(v.combo))->setCurrentIndex(v.entry);
            kv::test::SaveDialogPicture(
                *dialog, folder + QLatin1Char('/') + Slug(v.title) + QLatin1Char('-') + v.suffix + tail);
        }
        for (const kv::test::selection::DialogCase& c : kv::test::selection::Cases()) {
            kv::test::selection::Forms forms;
            const std::unique_ptr<QDialog> dialog = c.make(forms);
            kv::test::SaveDialogPicture(*dialog, folder + QLatin1Char('/') + Slug(c.title) + tail);
        }
        for (const Variant& v : kSelectionVariants) {
            kv::test::selection::Forms forms;
            for (const kv::test::selection::DialogCase& c : kv::test::selection::Cases()) {
                if (QString::fromUtf8(c.title) != QString::fromUtf8(v.title))
                    continue;
                const std::unique_ptr<QDialog> dialog = c.make(forms);
                dialog->findChild<QComboBox*>(QString::fromUtf8(v.combo))->setCurrentIndex(v.entry);
                kv::test::SaveDialogPicture(
                    *dialog, folder + QLatin1Char('/') + Slug(v.title) + QLatin1Char('-') + v.suffix + tail);
            }
        }
    }
    return 0;
}
