#pragma once

#include <QByteArray>
#include <QImage>

namespace kv {

class ScorePrintJob;

// One page of a prepared print as pictures for the clipboard: the systems
// (the printable width, from the first system down to the last) on a
// transparent background, sized in real units.
struct PageCopy {
    QByteArray svg;  // its size in millimetres
    QImage png;      // at pngDpi
};
inline constexpr int kPageCopyPngDpi = 150;
PageCopy CopyPage(ScorePrintJob& job, int page);

// Puts a copy on the clipboard as "image/svg+xml" and an image; false when
// the clipboard cannot take it (the copy is dropped).
bool PutPageOnClipboard(const PageCopy& copy);

}  // namespace kv
