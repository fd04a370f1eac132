#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The formats the program copies and pastes, by MIME type.
inline constexpr const char* kMimeMidi = "audio/midi";                        // a Standard MIDI File
inline constexpr const char* kMimeSection = "application/x-kelvane-section";  // the program's own section

// One copy: the same content in one or more formats, by MIME type.
using ClipboardFormats = std::map<std::string, std::vector<uint8_t>>;

// The desktop clipboard: the window system's in the program, memory in
// tests. MIME types are matched without regard to case. What Get returns may
// come from any program and must be checked like a file read from disk.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces everything on the clipboard with these formats. False, and
    // the clipboard as it was, when there is no format, a name is no MIME
    // type ("type/subtype"), or the window system refused.
    bool Put(ClipboardFormats formats);
    bool Put(const std::string& mime, std::vector<uint8_t> bytes);
    bool Has(const std::string& mime) const;
    // False, and bytes empty, when the clipboard holds no such format.
    bool Get(const std::string& mime, std::vector<uint8_t>& bytes) const;
    virtual void Clear() = 0;

protected:
    // Names are valid and lower-case here, formats not empty.
    virtual bool DoPut(const ClipboardFormats& formats) = 0;
    virtual bool DoHas(const std::string& mime) const = 0;
    virtual bool DoGet(const std::string& mime, std::vector<uint8_t>& bytes) const = 0;
};

// "type/subtype", each a non-empty run of the characters MIME allows in a
// token (no spaces, controls or separators); no parameters.
bool IsMimeType(std::string_view text);

// The clipboard for tests and for programs without a window system.
class MemoryClipboard : public Clipboard {
public:
    void Clear() override { m_formats.clear(); }
    const ClipboardFormats& formats() const { return m_formats; }

protected:
    bool DoPut(const ClipboardFormats& formats) override;
    bool DoHas(const std::string& mime) const override { return m_formats.count(mime) != 0; }
    bool DoGet(const std::string& mime, std::vector<uint8_t>& bytes) const override;

private:
    ClipboardFormats m_formats;
};

}  // namespace kv
