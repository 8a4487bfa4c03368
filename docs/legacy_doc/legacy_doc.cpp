#include "docs/legacy_doc/legacy_doc.hpp"

#include <array>

#include "core/text/utf8.hpp"
#include "docs/legacy_doc/compound_file.hpp"

namespace ondrel::docs::legacy_doc {
namespace {

// Windows-1252 from 0x80 to 0x9F; the five undefined values give U+FFFD.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::uint16_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(le16(b, at)) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

void append_utf16le(std::u32string& out, std::string_view bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = le16(bytes, i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = le16(bytes, i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        out.push_back(unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
}

// The piece table of the main stream's CLX in the table stream, when every check holds.
std::optional<std::u32string> text_through_piece_table(const CompoundFile& file, std::string_view main) {
    if (main.size() < 34 || le16(main, 0) != 0xA5EC) return std::nullopt;
    const std::size_t csw = le16(main, 32);
    if (main.size() < 52 + 2 * csw || main.size() < 36 + 2 * csw) return std::nullopt;
    const std::size_t cslw = le16(main, 34 + 2 * csw);
    if (main.size() < 38 + 2 * csw + 4 * cslw) return std::nullopt;
    const std::uint32_t ccp_text = le32(main, 48 + 2 * csw);
    const std::size_t fc_lcb_at = 36 + 2 * csw + 4 * cslw;
    if (le16(main, fc_lcb_at) < 34 || main.size() < fc_lcb_at + 274) return std::nullopt;
    const std::uint64_t fc_clx = le32(main, fc_lcb_at + 266);
    const std::uint64_t lcb_clx = le32(main, fc_lcb_at + 270);
    const bool table_one = (le16(main, 10) & 0x0200) != 0;
    auto table = file.read_stream(table_one ? "1Table" : "0Table");
    if (!table || !*table) return std::nullopt;
    const std::string& table_bytes = **table;
    if (lcb_clx == 0 || fc_clx + lcb_clx > table_bytes.size()) return std::nullopt;
    const std::string_view clx = std::string_view(table_bytes).substr(fc_clx, lcb_clx);
    for (std::size_t at = 0; at < clx.size();) {
        if (clx[at] == 1) {
            if (at + 3 > clx.size()) return std::nullopt;
            at += 3 + le16(clx, at + 1);
            if (at > clx.size()) return std::nullopt;
        } else if (clx[at] == 2) {
            if (at + 5 > clx.size()) return std::nullopt;
            const std::uint64_t lcb = le32(clx, at + 1);
            if (at + 5 + lcb > clx.size()) return std::nullopt;
            return piece_table_text(main, clx.substr(at + 5, lcb), ccp_text);
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::u32string> piece_table_text(std::string_view word_document, std::string_view plc_pcd,
                                               std::uint32_t ccp_text) {
    if (plc_pcd.size() < 16) return std::nullopt;
    const std::size_t n = (plc_pcd.size() - 4) / 12;
    std::uint64_t budget = ccp_text == 0 ? UINT64_MAX : ccp_text;
    std::u32string out;
    for (std::size_t k = 0; k < n && budget > 0; ++k) {
        const std::uint32_t start = le32(plc_pcd, 4 * k);
        const std::uint32_t end = le32(plc_pcd, 4 * (k + 1));
        if (end <= start) continue;
        const std::uint64_t count = std::min<std::uint64_t>(end - start, budget);
        const std::size_t descriptor = 4 * (n + 1) + 8 * k;
        if (descriptor + 8 > plc_pcd.size()) return std::nullopt;
        const std::uint32_t fc = le32(plc_pcd, descriptor + 2);
        const std::uint64_t raw = fc & 0x3FFFFFFFU;
        if ((fc & 0x40000000U) != 0) {
            const std::uint64_t offset = raw / 2;
            if (offset + count > word_document.size()) return std::nullopt;
            for (std::uint64_t i = 0; i < count; ++i) {
                const auto byte = static_cast<unsigned char>(word_document[offset + i]);
                out.push_back(byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : char32_t{byte});
            }
        } else {
            if (raw + 2 * count > word_document.size()) return std::nullopt;
            append_utf16le(out, word_document.substr(raw, 2 * count));
        }
        budget -= count;
    }
    return out;
}

std::u32string printable_runs_text(std::string_view bytes) {
    std::u32string out;
    std::string line;
    const auto flush = [&] {
        const std::size_t first = line.find_first_not_of(' ');
        const std::size_t last = line.find_last_not_of(' ');
        if (first != std::string::npos && last + 1 - first >= 3) {
            if (!out.empty()) out.push_back(U'\r');
            for (std::size_t i = first; i <= last; ++i) out.push_back(static_cast<char32_t>(line[i]));
        }
        line.clear();
    };
    for (char c : bytes) {
        if (c >= 0x20 && c <= 0x7E) {
            line.push_back(c);
        } else if (c == '\r' || c == '\n' || !line.empty()) {
            flush();
        }
    }
    flush();
    return out;
}

std::vector<Block> legacy_text_paragraphs(std::u32string_view text) {
    std::vector<Block> out;
    std::string piece;
    const auto finish = [&] {
        Paragraph paragraph;
        paragraph.runs.push_back(Run{.text = std::move(piece)});
        out.push_back(Block{std::move(paragraph)});
        piece.clear();
    };
    for (char32_t c : text) {
        if (c == U'\r' || c == 0x07) {
            finish();
        } else if ((c >= 0x20 || c == U'\t') && !(c >= 0x7F && c <= 0x9F)) {
            text::append_utf8(piece, c);
        }
    }
    finish();
    return out;
}

Result<Document, LegacyDocError> import_legacy_doc_text(std::string_view bytes) {
    auto file = CompoundFile::open(bytes);
    if (!file) return std::unexpected(LegacyDocError(NotACompoundFile{file.error()}));
    auto main = file->read_stream("WordDocument");
    if (!main || !*main) return std::unexpected(LegacyDocError(NoMainStream{}));
    std::u32string text;
    if (auto through_table = text_through_piece_table(*file, **main)) {
        text = std::move(*through_table);
    } else {
        text = printable_runs_text(**main);
    }
    std::u32string normalised;
    normalised.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
        normalised.push_back(text[i] == U'\n' ? U'\r' : text[i]);
    }
    Document document;
    document.blocks = legacy_text_paragraphs(normalised);
    return document;
}

}  // namespace ondrel::docs::legacy_doc
