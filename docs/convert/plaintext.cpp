#include "docs/convert/plaintext.hpp"

#include "core/text/utf8.hpp"
#include "docs/convert/windows1252.hpp"
#include "serde/dsl.hpp"

namespace ondrel::docs::convert {

namespace {

void append_unit(std::string& out, std::uint16_t unit, ByteOrder order) {
    const auto lo = static_cast<char>(unit & 0xFF);
    const auto hi = static_cast<char>(unit >> 8);
    if (order == ByteOrder::LittleEndian) {
        out += lo;
        out += hi;
    } else {
        out += hi;
        out += lo;
    }
}

std::string encode_utf16(std::string_view text, ByteOrder order) {
    std::string out = order == ByteOrder::LittleEndian ? "\xFF\xFE" : "\xFE\xFF";
    std::size_t at = 0;
    while (at < text.size()) {
        const char32_t c = text::next_code_point(text, at);
        if (c > 0xFFFF) {
            const char32_t v = c - 0x10000;
            append_unit(out, static_cast<std::uint16_t>(0xD800 + (v >> 10)), order);
            append_unit(out, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)), order);
        } else {
            append_unit(out, static_cast<std::uint16_t>(c), order);
        }
    }
    return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
        out.append(text.substr(at, hit - at));
        out.append(to);
    }
    out.append(text.substr(at));
    return out;
}

std::string cell_plain_text(const TableCell& cell) {
    std::string out;
    bool first = true;
    for (const Block& block : cell.blocks) {
        const std::vector<Run>* runs = nullptr;
        if (const auto* p = std::get_if<Paragraph>(&block.value)) runs = &p->runs;
        if (const auto* h = std::get_if<Heading>(&block.value)) runs = &h->runs;
        if (runs == nullptr) continue;
        if (!first) out += ' ';
        out += runs_plain_text(*runs);
        first = false;
    }
    return out;
}

}  // namespace

const serde::Codec& serde_codec(const Codificacao*) {
    static const auto codec =
        serde::dsl::unit_enum<Codificacao>("CodificacaoDeTexto", {"utf8", "utf8-bom", "utf16le", "utf16be", "windows1252"});
    return codec;
}

const serde::Codec& serde_codec(const FormatoDeTexto*) {
    static const auto codec = serde::dsl::record<FormatoDeTexto>("FormatoDeTexto")
                                  .field("codificacao", &FormatoDeTexto::codificacao)
                                  .field("crlf", &FormatoDeTexto::crlf);
    return codec;
}

std::string decode_utf16(std::string_view bytes, ByteOrder order) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unit_at = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char32_t>(order == ByteOrder::LittleEndian ? (b << 8) | a : (a << 8) | b);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit_at(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t next = unit_at(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                text::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        text::append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? U'\uFFFD' : u);
    }
    return out;
}

DecodedText decode_text_bytes(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return {text::to_utf8_lossy(bytes.substr(3)), Codificacao::Utf8Bom};
    if (bytes.starts_with("\xFF\xFE")) return {decode_utf16(bytes.substr(2), ByteOrder::LittleEndian), Codificacao::Utf16Le};
    if (bytes.starts_with("\xFE\xFF")) return {decode_utf16(bytes.substr(2), ByteOrder::BigEndian), Codificacao::Utf16Be};
    if (text::is_valid_utf8(bytes)) return {std::string(bytes), Codificacao::Utf8};
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char b : bytes) text::append_utf8(out, windows1252_to_unicode(static_cast<unsigned char>(b)));
    return {std::move(out), Codificacao::Windows1252};
}

unsigned char windows1252_byte(char32_t c) { return unicode_to_windows1252(c).value_or('?'); }

std::string encode_text(std::string_view text, Codificacao codificacao) {
    switch (codificacao) {
        case Codificacao::Utf8Bom: return "\xEF\xBB\xBF" + std::string(text);
        case Codificacao::Utf16Le: return encode_utf16(text, ByteOrder::LittleEndian);
        case Codificacao::Utf16Be: return encode_utf16(text, ByteOrder::BigEndian);
        case Codificacao::Windows1252: {
            std::string out;
            out.reserve(text.size());
            std::size_t at = 0;
            while (at < text.size()) out += static_cast<char>(windows1252_byte(text::next_code_point(text, at)));
            return out;
        }
        case Codificacao::Utf8: break;
    }
    return std::string(text);
}

std::string runs_plain_text(const std::vector<Run>& runs) {
    std::string out;
    for (const Run& run : runs) {
        if (run.line_break) {
            out += '\n';
        } else if (!run.inline_image) {
            out += run.text;
        }
    }
    return out;
}

std::string document_to_plaintext(const Document& document, bool crlf, Codificacao codificacao) {
    std::vector<std::string> lines;
    for (const Block& block : document.blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            lines.push_back(runs_plain_text(p->runs));
        } else if (const auto* h = std::get_if<Heading>(&block.value)) {
            lines.push_back(runs_plain_text(h->runs));
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            for (const ListItem& item : list->items) lines.push_back(runs_plain_text(item.runs));
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                std::string line;
                for (std::size_t i = 0; i < row.cells.size(); ++i) {
                    if (i > 0) line += '\t';
                    line += cell_plain_text(row.cells[i]);
                }
                lines.push_back(std::move(line));
            }
        }
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    text += '\n';
    if (crlf) text = replace_all(text, "\n", "\r\n");
    return encode_text(text, codificacao);
}

Block plaintext_line_block(std::string_view line) {
    Paragraph paragraph;
    if (!line.empty()) paragraph.runs.push_back(Run{.text = std::string(line)});
    return Block{std::move(paragraph)};
}

PlainTextDocument plaintext_to_document(std::string_view bytes) {
    DecodedText decoded = decode_text_bytes(bytes);
    PlainTextDocument result;
    result.document.columns = 0;
    result.formato = {.codificacao = decoded.codificacao,
                      .crlf = decoded.text.find("\r\n") != std::string::npos};
    std::string text = replace_all(replace_all(decoded.text, "\r\n", "\n"), "\r", "\n");
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::size_t at = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', at);
        result.document.blocks.push_back(plaintext_line_block(std::string_view(text).substr(at, lf - at)));
        if (lf == std::string::npos) break;
        at = lf + 1;
    }
    return result;
}

}  // namespace ondrel::docs::convert
