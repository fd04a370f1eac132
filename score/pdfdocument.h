#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

namespace kv {

// A PDF file written front to back: each object as it is ready, the page
// tree, the shared resources and the cross-reference table at the end. It
// is written beside the target and takes its place only when finished, so
// a failed write never destroys the file it would replace.
class PdfDocument {
public:
    explicit PdfDocument(const std::string& path);
    ~PdfDocument();  // removes an unfinished file
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    bool Good() const { return m_file != nullptr && !m_failed; }

    // An object number, written later with Object or Stream.
    int Reserve();
    // A whole object: "n 0 obj BODY endobj".
    void Object(int n, std::string_view body);
    // A stream object; dictionary entries go between << and >> beside its
    // length; compressed with deflate when asked.
    void Stream(int n, std::string_view entries, std::string_view data, bool compress);

    // A page of the given size in points, drawn by its content stream.
    void AddPage(double widthPt, double heightPt, std::string_view content);
    int Pages() const { return int(m_pages.size()); }
    // A font resource shared by every page, named /F<k> in content streams;
    // its object is written by the caller under the number returned.
    int AddFont(int& resourceIndex);

    // Title and creator for the document's information; the title as UTF-8.
    void SetInfo(std::string title, std::string creator);
    // Writes the page tree, the resources, the catalogue and the
    // cross-reference table, and puts the file in place.
    bool Finish();

private:
    void Write(std::string_view text);
    void Begin(int n);
    bool Deflate(std::string_view data);  // into m_deflated

    std::string m_path, m_temporary;
    std::vector<char> m_buffer;  // the file's, larger than the C library's
    std::FILE* m_file = nullptr;
    bool m_failed = false;
    uint64_t m_offset = 0;
    std::vector<uint64_t> m_offsets;  // per object number, 0 for object 0
    std::vector<int> m_pages;
    std::vector<int> m_fonts;
    int m_pageTree = 0, m_resources = 0;
    std::string m_title, m_creator;
    std::unique_ptr<z_stream_s> m_zlib;
    std::string m_deflated;  // kept between pages for its capacity
};

// A number as PDF writes it: up to three decimals, no trailing zeros.
void AppendPdfNumber(std::string& out, double v);

// Text (bytes as a song holds them) for a PDF string: UTF-16BE with its byte-order mark, as hex "<...>".
std::string PdfTextString(std::string_view utf8);

}  // namespace kv
