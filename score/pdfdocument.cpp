/*
 * Writes a PDF front to back into a temporary file and records, for each object number in
 * m_offsets, the byte offset where that object starts. Reserve hands out numbers, and Begin fills
 * in the offset when the object is written. This lets pages refer to the page tree and resources,
 * which are reserved first as objects 1 and 2, before those are written. Finish writes the page
 * tree, resources, catalogue, info and cross-reference table, then renames the file over the
 * target. Any write or compression failure sets m_failed, which silences later writes and makes
 * Finish fail.
 */
#include "score/pdfdocument.h"

#include <unistd.h>
#include <zlib.h>

#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "song/songtext.h"

namespace kv {

PdfDocument::PdfDocument(const std::string& path) : m_path(path)
{
    // Beside the target so that the rename stays on one file system; the
    // process id keeps two writers of one name apart.
    m_temporary = path + ".part" + std::to_string(::getpid());
    m_file = std::fopen(m_temporary.c_str(), "wb");
    if (!m_file)
        return;
    // The buffer is a member, so it outlives the fclose in the destructor body or in Finish.
    m_buffer.resize(1 << 20);
    std::setvbuf(m_file, m_buffer.data(), _IOFBF, m_buffer.size());
    // Object 0 is the free head of the cross-reference table. This placeholder makes each index
    // equal its object number.
    m_offsets.push_back(0);
    // The binary comment tells transfer programs the file is not text.
    Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    m_pageTree = Reserve();
    m_resources = Reserve();
}

PdfDocument::~PdfDocument()
{
    // deflateEnd frees zlib's internal state; the unique_ptr frees only the struct itself.
    if (m_zlib)
        deflateEnd(m_zlib.get());
    // A file still open here means Finish never ran, so the unfinished temporary file is deleted.
    if (m_file) {
        std::fclose(m_file);
        std::remove(m_temporary.c_str());
    }
}

void PdfDocument::Write(std::string_view text)
{
    // Once a write fails, every later write is dropped and the failure sticks.
    if (!m_file || m_failed)
        return;
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
        m_failed = true;
    m_offset += text.size();
}

bool PdfDocument::Deflate(std::string_view data)
{
    // One compressor for the whole file, reset for each stream: its state
    // is large, and taken afresh per page it would cost more than the page.
    // Level 1: score pages are regular text that the fastest level already
    // shrinks to about a fifth.
    if (!m_zlib) {
        m_zlib = std::make_unique<z_stream>();
        if (deflateInit(m_zlib.get(), 1) != Z_OK) {
            m_zlib.reset();
            return false;
        }
    } else if (deflateReset(m_zlib.get()) != Z_OK) {
        return false;
    }
    // deflateBound gives the worst-case output size, so one deflate call with Z_FINISH must end
    // the stream; any other result counts as failure.
    m_deflated.resize(deflateBound(m_zlib.get(), uLong(data.size())));
    // zlib's next_in is not const, but deflate only reads the input.
    m_zlib->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    m_zlib->avail_in = uInt(data.size());
    m_zlib->next_out = reinterpret_cast<Bytef*>(m_deflated.data());
    m_zlib->avail_out = uInt(m_deflated.size());
    if (deflate(m_zlib.get(), Z_FINISH) != Z_STREAM_END)
        return false;
    // Shrinks the buffer to the bytes actually produced.
    m_deflated.resize(m_deflated.size() - m_zlib->avail_out);
    return true;
}

int PdfDocument::Reserve()
{
    // The offset stays 0 until Begin writes the object. Finish treats any remaining 0 as a
    // failure.
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void PdfDocument::Begin(int n)
{
    if (n > 0 && size_t(n) < m_offsets.size())
        m_offsets[size_t(n)] = m_offset;
    Write(std::to_string(n));
    Write(" 0 obj\n");
}

void PdfDocument::Object(int n, std::string_view body)
{
    Begin(n);
    Write(body);
    Write("\nendobj\n");
}

void PdfDocument::Stream(int n, std::string_view entries, std::string_view data, bool compress)
{
    if (compress) {
        if (!Deflate(data)) {
            m_failed = true;
            return;
        }
        // data now views m_deflated, which stays valid until the next Deflate.
        data = m_deflated;
    }
    Begin(n);
    Write("<< /Length ");
    // The length counts exactly the bytes between "stream\n" and "\nendstream".
    Write(std::to_string(data.size()));
    if (compress)
        Write(" /Filter /FlateDecode");
    if (!entries.empty()) {
        Write(" ");
        Write(entries);
    }
    Write(" >>\nstream\n");
    Write(data);
    Write("\nendstream\nendobj\n");
}

void PdfDocument::AddPage(double widthPt, double heightPt, std::string_view content)
{
    const int page = Reserve();
    // The page object refers to its content stream's number, and that stream is written directly
    // after it.
    const int contents = Reserve();
    std::string body = "<< /Type /Page /Parent " + std::to_string(m_pageTree) + " 0 R /Resources " +
                       std::to_string(m_resources) + " 0 R /MediaBox [0 0 ";
    AppendPdfNumber(body, widthPt);
    body += ' ';
    AppendPdfNumber(body, heightPt);
    body += "] /Contents " + std::to_string(contents) + " 0 R >>";
    Object(page, body);
    Stream(contents, {}, content, true);
    m_pages.push_back(page);
}

int PdfDocument::AddFont(int& resourceIndex)
{
    // resourceIndex k is the font's position, so it is named /F<k> in the resources dictionary
    // that Finish writes.
    resourceIndex = int(m_fonts.size());
    m_fonts.push_back(Reserve());
    return m_fonts.back();
}

void PdfDocument::SetInfo(std::string title, std::string creator)
{
    m_title = std::move(title);
    m_creator = std::move(creator);
}

bool PdfDocument::Finish()
{
    if (!m_file)
        return false;
    std::string kids;
    for (int page : m_pages)
        kids += std::to_string(page) + " 0 R ";
    Object(m_pageTree,
           "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + " >>");
    std::string fonts;
    for (size_t k = 0; k < m_fonts.size(); ++k)
        fonts += "/F" + std::to_string(k) + " " + std::to_string(m_fonts[k]) + " 0 R ";
    Object(m_resources, "<< /ProcSet [/PDF /Text] /Font << " + fonts + ">> >>");
    const int catalogue = Reserve();
    Object(catalogue, "<< /Type /Catalog /Pages " + std::to_string(m_pageTree) + " 0 R >>");
    const int info = Reserve();
    // If gmtime_r fails, the date stays empty and the entry is written as "()".
    char date[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc))
        std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc);
    Object(info, "<< /Title " + PdfTextString(m_title) + " /Creator " + PdfTextString(m_creator) +
                     " /Producer " + PdfTextString(m_creator) + " /CreationDate (" + date + ") >>");
    // The xref's own start offset, which the trailer gives after startxref.
    const uint64_t xref = m_offset;
    Write("xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n");
    for (size_t n = 1; n < m_offsets.size(); ++n) {
        char line[24];
        // Each entry is exactly 20 bytes: ten digits, space, generation, space, type, space,
        // newline.
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(m_offsets[n]));
        Write(line);
    }
    Write("trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " + std::to_string(catalogue) +
          " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    for (size_t n = 1; n < m_offsets.size(); ++n)
        if (m_offsets[n] == 0)
            m_failed = true;  // a reserved object never written
    // fclose flushes the 1 MiB buffer, so its result is the last place a write failure can show.
    const bool closed = std::fclose(m_file) == 0;
    // Cleared so the destructor neither closes nor removes the file again.
    m_file = nullptr;
    std::error_code ec;
    if (closed && !m_failed)
        std::filesystem::rename(m_temporary, m_path, ec);
    // On any failure the temporary file is removed and the target is left as it was.
    if (!closed || m_failed || ec) {
        std::filesystem::remove(m_temporary, ec);
        return false;
    }
    return true;
}

void AppendPdfNumber(std::string& out, double v)
{
    char text[32];
    // Fixed notation with three decimals always has a point, so the trimming below stops there.
    // For example, 12.500 becomes "12.5" and 3.000 becomes "3".
    char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3).ptr;
    // Trailing zeros and a bare point add nothing.
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    out.append(text, size_t(end - text));
}

std::string PdfTextString(std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    auto unit = [&](uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(kHex[(u >> shift) & 0xF]);
    };
    const std::string text = DisplayText(utf8);
    // Conversion stops at the first position where NextUtf8 reports failure.
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!NextUtf8(text, i, c))
            break;
        if (c >= 0x10000) {
            // Surrogate pair example: U+1D11E gives 0xD11E after the subtraction, which becomes
            // D834 and DD1E.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    out.push_back('>');
    return out;
}

}  // namespace kv
