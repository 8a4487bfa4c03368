#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/convert/plaintext.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::docs::convert {
namespace {

std::vector<std::string> line_texts(const Document& document) {
    std::vector<std::string> lines;
    for (const Block& block : document.blocks) {
        const auto& p = std::get<Paragraph>(block.value);
        lines.push_back(runs_plain_text(p.runs));
        if (!p.runs.empty()) {
            EXPECT_EQ(p.runs.size(), 1u);
            EXPECT_FALSE(p.runs[0].text.empty());
        }
    }
    return lines;
}

struct OpenCase {
    std::string bytes;
    std::vector<std::string> lines;
    Codificacao codificacao;
    bool crlf;
};

TEST(PlainText, OpensLinesEncodingAndLineEnds) {
    const std::vector<OpenCase> cases = {
        {"", {""}, Codificacao::Utf8, false},
        {"a\r\nb\r\n", {"a", "b"}, Codificacao::Utf8, true},
        {"a\nb", {"a", "b"}, Codificacao::Utf8, false},
        {"a\r\nb\nc", {"a", "b", "c"}, Codificacao::Utf8, true},
        {"a\n\n", {"a", ""}, Codificacao::Utf8, false},
        {"a\rb", {"a", "b"}, Codificacao::Utf8, false},
        {"\xFF\xFE", {""}, Codificacao::Utf16Le, false},
        {std::string("\xFF\xFE" "a\0b", 5), {"a"}, Codificacao::Utf16Le, false},  // the odd last byte is dropped
        {std::string("\xFE\xFF\xD8\x3D\xDE\x00\x00\x0A\xD8\x00\x00x", 12), {"\xF0\x9F\x98\x80", "\uFFFDx"},
         Codificacao::Utf16Be, false},
        {std::string("\xFF\xFE\x00\xDC", 4), {"\uFFFD"}, Codificacao::Utf16Le, false},
        {"\xEF\xBB\xBF" "x\xFFy", {"x\uFFFDy"}, Codificacao::Utf8Bom, false},
        {"caf\xE9 ok", {"café ok"}, Codificacao::Windows1252, false},
        {"\x80\x93\x81", {"€“\u0081"}, Codificacao::Windows1252, false},
    };
    for (const OpenCase& c : cases) {
        const PlainTextDocument opened = plaintext_to_document(c.bytes);
        EXPECT_EQ(line_texts(opened.document), c.lines) << c.bytes;
        EXPECT_EQ(opened.formato, (FormatoDeTexto{c.codificacao, c.crlf})) << c.bytes;
        EXPECT_EQ(opened.document.columns, 0u);
    }
}

// Every file this writer produces opens and saves back to the same bytes, in every encoding.
TEST(PlainText, SavedFilesRoundTripByteForByte) {
    const std::vector<std::vector<std::string>> documents = {
        {""}, {"a", "b"}, {"", "", "x"}, {"café € “quoted” – ok", "\t tab"}, {"\u00A0\u0081\u00FF"},
    };
    const std::vector<std::string> non_latin = {"中文 \xF0\x9F\x98\x80", "ünïcödé"};
    for (const Codificacao enc : {Codificacao::Utf8, Codificacao::Utf8Bom, Codificacao::Utf16Le,
                                  Codificacao::Utf16Be, Codificacao::Windows1252}) {
        auto all = documents;
        if (enc != Codificacao::Windows1252) all.push_back(non_latin);
        for (const auto& lines : all) {
            for (const bool crlf : {false, true}) {
                Document document;
                for (const std::string& line : lines) document.blocks.push_back(plaintext_line_block(line));
                const std::string bytes = document_to_plaintext(document, crlf, enc);
                const PlainTextDocument opened = plaintext_to_document(bytes);
                EXPECT_EQ(line_texts(opened.document), lines);
                // A first line of plain ASCII in windows-1252 is also valid UTF-8, so it reopens as such.
                const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char ch) { return (ch & 0x80) == 0; });
                if (!(enc == Codificacao::Windows1252 && ascii)) {
                    EXPECT_EQ(opened.formato.codificacao, enc);
                }
                EXPECT_EQ(opened.formato.crlf, crlf);
                EXPECT_EQ(document_to_plaintext(opened.document, opened.formato.crlf, opened.formato.codificacao), bytes);
            }
        }
    }
}

TEST(PlainText, SavesBlocksAsLines) {
    const Block table{Table{.rows = {TableRow{.cells = {
        TableCell{.blocks = {Block{Paragraph{.runs = {docs::Run{.text = "x"}}}}}},
        TableCell{.blocks = {Block{Paragraph{.runs = {docs::Run{.text = "y"}}}}, Block{Heading{.runs = {docs::Run{.text = "z"}}}},
                             Block{Table{}}}}}}}}};
    const Document document{.blocks = {
        Block{Heading{.level = 1, .runs = {docs::Run{.text = "T"}}}},
        Block{Paragraph{.runs = {docs::Run{.text = "a"}, docs::Run{.text = "ignored", .line_break = true},
                                 docs::Run{.text = "b"}, docs::Run{.text = "\xEF\xBF\xBC", .inline_image = Image{}}}}},
        Block{Image{}}, Block{PageBreak{}}, Block{RawXml{}}, Block{SectionBreak{}}, Block{TableOfContents{}},
        Block{List{.items = {ListItem{.runs = {docs::Run{.text = "i1"}}}, ListItem{.runs = {docs::Run{.text = "i2"}}, .level = 3}}}},
        table,
    }};
    EXPECT_EQ(document_to_plaintext(document, false, Codificacao::Utf8), "T\na\nb\ni1\ni2\nx\ty z\n");
    EXPECT_EQ(document_to_plaintext(document, true, Codificacao::Utf8), "T\r\na\r\nb\r\ni1\r\ni2\r\nx\ty z\r\n");
    EXPECT_EQ(document_to_plaintext(Document{.blocks = {plaintext_line_block("é€中")}}, false, Codificacao::Windows1252),
              "\xE9\x80?\n");
    EXPECT_EQ(document_to_plaintext(Document{.blocks = {plaintext_line_block("\xF0\x9F\x98\x80")}}, false,
                                    Codificacao::Utf16Le),
              std::string("\xFF\xFE\x3D\xD8\x00\xDE\x0A\x00", 8));
}

TEST(PlainText, EncodingNamesAsJson) {
    struct NameCase {
        const char* json;
        std::optional<Codificacao> value;
        const char* error_part;
    };
    const std::vector<NameCase> cases = {
        {R"("utf8-bom")", Codificacao::Utf8Bom, nullptr},
        {R"("windows1252")", Codificacao::Windows1252, nullptr},
        {R"({"utf16le":null})", Codificacao::Utf16Le, nullptr},
        {R"("UTF8")", std::nullopt, "`utf8`, `utf8-bom`, `utf16le`, `utf16be`, `windows1252`"},
        {R"("utf-8")", std::nullopt, "utf8-bom"},
        {R"({"utf16le":true})", std::nullopt, "invalid type"},
        {R"({})", std::nullopt, "map with a single key"},
        {R"({"utf8":null,"utf16le":null})", std::nullopt, "map with a single key"},
        {"null", std::nullopt, "string or map"},
        {"0", std::nullopt, "string or map"},
    };
    for (const NameCase& c : cases) {
        const auto read = serde::from_json_text<Codificacao>(c.json);
        if (c.value) {
            ASSERT_TRUE(read.has_value()) << c.json;
            EXPECT_EQ(*read, *c.value);
        } else {
            ASSERT_FALSE(read.has_value()) << c.json;
            EXPECT_NE(read.error().message().find(c.error_part), std::string::npos) << c.json << ": " << read.error().message();
        }
    }
    const auto formato = serde::from_json_text<FormatoDeTexto>(R"({"codificacao":"utf16be","crlf":true})");
    ASSERT_TRUE(formato.has_value());
    EXPECT_EQ(*formato, (FormatoDeTexto{Codificacao::Utf16Be, true}));
    EXPECT_EQ(serde::to_json(*formato), R"({"codificacao":"utf16be","crlf":true})");
    EXPECT_FALSE(serde::from_json_text<FormatoDeTexto>(R"({"codificacao":"utf8"})").has_value());
}

}  // namespace
}  // namespace ondrel::docs::convert
