#include "platform/qt/qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kv {
namespace {

// The name under which the clipboard offers mime, whatever its case (other
// programs may spell it otherwise); empty when it is not offered.
QString Offered(const QMimeData* data, const std::string& mime)
{
    if (data == nullptr)
        return {};
    const QString wanted = QString::fromStdString(mime);
    for (const QString& format : data->formats())
        if (format.compare(wanted, Qt::CaseInsensitive) == 0)
            return format;
    return {};
}

}  // namespace

QtClipboard::QtClipboard() : m_clipboard(QGuiApplication::clipboard()) {}

void QtClipboard::Clear()
{
    m_clipboard->clear();
}

bool QtClipboard::DoPut(const ClipboardFormats& formats)
{
    auto* data = new QMimeData;
    for (const auto& [mime, bytes] : formats)
        data->setData(QString::fromStdString(mime),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    m_clipboard->setMimeData(data);  // the clipboard owns it now
    // The window system may refuse to make the program the clipboard's
    // owner; then the data just set is not what the clipboard offers.
    const QMimeData* offered = m_clipboard->mimeData();
    for (const auto& [mime, bytes] : formats)
        if (Offered(offered, mime).isEmpty())
            return false;
    return true;
}

bool QtClipboard::DoHas(const std::string& mime) const
{
    return !Offered(m_clipboard->mimeData(), mime).isEmpty();
}

bool QtClipboard::DoGet(const std::string& mime, std::vector<uint8_t>& bytes) const
{
    const QMimeData* data = m_clipboard->mimeData();
    const QString format = Offered(data, mime);
    if (format.isEmpty())
        return false;
    const QByteArray raw = data->data(format);
    bytes.assign(reinterpret_cast<const uint8_t*>(raw.constData()),
                 reinterpret_cast<const uint8_t*>(raw.constData()) + raw.size());
    return true;
}

}  // namespace kv
