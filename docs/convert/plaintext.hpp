#pragma once
// Plain-text files as documents: one paragraph per line, with the file's encoding and line-ending
// style remembered so a save writes the file back in the same form. Saving writes one line per
// paragraph, heading, list item and table row.
#include <cstdint>
#include <string>
#include <string_view>

#include "docs/model/document.hpp"
#include "serde/fwd.hpp"

namespace ondrel::docs::convert {

enum class Codificacao : std::uint8_t { Utf8, Utf8Bom, Utf16Le, Utf16Be, Windows1252 };

struct FormatoDeTexto {
    Codificacao codificacao = Codificacao::Utf8;
    bool crlf = false;

    bool operator==(const FormatoDeTexto&) const = default;
};

const serde::Codec& serde_codec(const Codificacao*);
const serde::Codec& serde_codec(const FormatoDeTexto*);

enum class ByteOrder : std::uint8_t { LittleEndian, BigEndian };

struct DecodedText {
    std::string text;
    Codificacao codificacao = Codificacao::Utf8;
};

struct PlainTextDocument {
    Document document;
    FormatoDeTexto formato;
};

// Byte-order marks first, then valid UTF-8, else windows-1252. Never fails.
DecodedText decode_text_bytes(std::string_view bytes);
// Lone or misordered surrogates become U+FFFD; a final odd byte is ignored.
std::string decode_utf16(std::string_view bytes, ByteOrder order);
std::string encode_text(std::string_view text, Codificacao codificacao);
// The windows-1252 byte of a character, or '?' when the code page has none.
unsigned char windows1252_byte(char32_t c);

std::string runs_plain_text(const std::vector<Run>& runs);
std::string document_to_plaintext(const Document& document, bool crlf, Codificacao codificacao);
PlainTextDocument plaintext_to_document(std::string_view bytes);
Block plaintext_line_block(std::string_view line);

}  // namespace ondrel::docs::convert
