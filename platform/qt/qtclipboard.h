#pragma once

#include "platform/clipboard.h"

class QClipboard;

namespace kv {

// The window system's clipboard through QClipboard, each format as a
// QMimeData entry of that MIME type. Needs the QGuiApplication.
class QtClipboard : public Clipboard {
public:
    QtClipboard();
    void Clear() override;

protected:
    bool DoPut(const ClipboardFormats& formats) override;
    bool DoHas(const std::string& mime) const override;
    bool DoGet(const std::string& mime, std::vector<uint8_t>& bytes) const override;

private:
    QClipboard* m_clipboard;
};

}  // namespace kv
