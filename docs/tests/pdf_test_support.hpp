#pragma once
// Helpers of the PDF reader tests: parsing a text into one object, and a small writer of PDF files
// whose offsets are right (or deliberately wrong) so that a test can show one fault at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <zlib.h>

#include "docs/pdf/tipos.hpp"

namespace ondrel::docs::pdf::testing {

inline PdfResult<PdfObject> parse_text(std::string_view text, int depth = 0) {
    PdfLexer lx{text, 0, nullptr};
    return parse_object(lx, next_token(lx), depth);
}

inline PdfObject parsed(std::string_view text) {
    auto object = parse_text(text);
    EXPECT_TRUE(object.has_value()) << text;
    return object ? *object : PdfObject{};
}

inline PdfObject name(std::string bytes) { return PdfObject{PdfName{std::move(bytes)}}; }
inline PdfObject string(std::string bytes) { return PdfObject{PdfString{std::move(bytes)}}; }

inline std::string zlib_compress(std::string_view data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

// Raw deflate (no zlib header or trailer).
inline std::string raw_deflate(std::string_view data) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A zlib stream of `size` zero bytes, compressed piece by piece (never holding the output whole).
inline std::string zlib_zeros(std::uint64_t size) {
    z_stream zs{};
    deflateInit(&zs, 1);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::string buffer(1 << 16, '\0');
    std::uint64_t left = size;
    do {
        const auto n = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
        left -= n;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
            zs.avail_out = static_cast<uInt>(buffer.size());
            deflate(&zs, flush);
            out.append(buffer.data(), buffer.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (left > 0);
    deflateEnd(&zs);
    return out;
}

// Writes objects one after another and records where each starts; `finish` appends a classic
// cross-reference table (or none) and the trailer.
class PdfWriter {
public:
    explicit PdfWriter(std::string header = "%PDF-1.7\n") : out_(std::move(header)) {}

    std::size_t object(std::uint32_t number, std::string_view body) {
        const std::size_t at = out_.size();
        offsets_[number] = at;
        out_ += std::to_string(number) + " 0 obj\n";
        out_ += body;
        out_ += "\nendobj\n";
        return at;
    }

    // A stream object; `length` replaces the true "/Length n" entry when given.
    std::size_t stream(std::uint32_t number, std::string_view dict_entries, std::string_view data,
                       std::string length = {}) {
        if (length.empty()) length = std::to_string(data.size());
        std::string body = "<< " + std::string(dict_entries) + " /Length " + length + " >>\nstream\n";
        body += data;
        body += "\nendstream";
        return object(number, body);
    }

    void raw(std::string_view bytes) { out_ += bytes; }
    std::size_t size() const { return out_.size(); }
    const std::map<std::uint32_t, std::size_t>& offsets() const { return offsets_; }

    // A classic table of every recorded object (objects not written are free), then the trailer.
    std::size_t xref_table() {
        const std::size_t at = out_.size();
        const std::uint32_t count = offsets_.empty() ? 1 : offsets_.rbegin()->first + 1;
        out_ += "xref\n0 " + std::to_string(count) + "\n";
        for (std::uint32_t n = 0; n < count; ++n) {
            char line[32];
            auto it = offsets_.find(n);
            if (it == offsets_.end()) {
                std::snprintf(line, sizeof line, "%010d %05d f \n", 0, n == 0 ? 65535 : 0);
            } else {
                std::snprintf(line, sizeof line, "%010zu 00000 n \n", it->second);
            }
            out_ += line;
        }
        return at;
    }

    std::string finish(std::string_view trailer_entries, bool with_table = true) {
        std::size_t at = with_table ? xref_table() : 0;
        out_ += "trailer\n<< " + std::string(trailer_entries) + " >>\n";
        out_ += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
        return out_;
    }

    std::string bytes() const { return out_; }

private:
    std::string out_;
    std::map<std::uint32_t, std::size_t> offsets_;
};

inline Clock::time_point far_deadline() { return Clock::now() + std::chrono::seconds(180); }

inline PdfResult<PdfFile> open_pdf(const std::string& bytes, std::optional<std::string> password = std::nullopt) {
    return read_xref_and_trailer(bytes, password, far_deadline());
}
// The file keeps a view of the bytes: a temporary would dangle.
PdfResult<PdfFile> open_pdf(std::string&& bytes, std::optional<std::string> password = std::nullopt) = delete;

}  // namespace ondrel::docs::pdf::testing

namespace ondrel::docs::pdf::testing {

// A file and the bytes it views, kept together (the file must not outlive its bytes).
class OpenedPdf {
public:
    explicit OpenedPdf(std::string bytes) : bytes_(std::make_unique<std::string>(std::move(bytes))) {
        auto opened = open_pdf(*bytes_);
        EXPECT_TRUE(opened.has_value());
        if (opened) file_ = std::make_unique<PdfFile>(std::move(*opened));
    }
    PdfFile& file() { return *file_; }
    bool ok() const { return file_ != nullptr; }

private:
    std::unique_ptr<std::string> bytes_;
    std::unique_ptr<PdfFile> file_;
};

// A one-page file: catalogue 1, page tree 2, page 3 with `resources` and content stream 4 holding
// `content`; `objects` (numbered from 5) are written as given.
inline std::string one_page_pdf(std::string_view content, std::string_view resources = "<< >>",
                                const std::vector<std::pair<std::uint32_t, std::string>>& objects = {},
                                std::string_view media_box = "[0 0 612 792]") {
    PdfWriter w;
    w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    w.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    w.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(media_box) + " /Resources " +
                    std::string(resources) + " /Contents 4 0 R >>");
    w.stream(4, "", content);
    for (const auto& [number, body] : objects) {
        const auto marker = body.find("\nstream\n");
        if (marker == std::string::npos) {
            w.object(number, body);
        } else {
            // "<<dict>>\nstream\nDATA": a stream object with its true length.
            const std::string dict = body.substr(0, marker);
            w.stream(number, dict.substr(2, dict.size() - 4), body.substr(marker + 8));
        }
    }
    return w.finish("/Root 1 0 R");
}

// A stream object body for `one_page_pdf`'s objects: "<<entries>>\nstream\ndata".
inline std::string stream_body(std::string_view entries, std::string_view data) {
    return "<<" + std::string(entries) + ">>\nstream\n" + std::string(data);
}

// A simple font whose codes 32..126 are all half an em wide: a 12-point glyph advances 6 points.
inline std::string half_em_font(std::string_view base_font = "Helvetica") {
    std::string widths;
    for (int i = 32; i <= 126; ++i) widths += "500 ";
    return "<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(base_font) + " /FirstChar 32 /Widths [" + widths +
           "] >>";
}

}  // namespace ondrel::docs::pdf::testing
