#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "docs/convert/rtf.hpp"

namespace ondrel::docs::convert {
namespace {

const std::string kRtfHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\n";

Block rtf_paragraph(std::vector<docs::Run> runs) { return Block{Paragraph{.runs = std::move(runs)}}; }
Block rtf_cell_row(std::vector<std::vector<std::string>> cells) {
    TableRow row;
    for (const auto& texts : cells) {
        TableCell cell;
        for (const auto& t : texts) cell.blocks.push_back(rtf_paragraph({docs::Run{.text = t}}));
        row.cells.push_back(std::move(cell));
    }
    return Block{Table{.rows = {std::move(row)}}};
}

struct RtfExportCase {
    const char* name;
    std::vector<Block> blocks;
    std::string body;
};

TEST(RtfExport, BlocksRunsAndEscapes) {
    EXPECT_EQ(document_to_rtf(Document{}), kRtfHead + "}");
    const std::vector<RtfExportCase> cases = {
        {"plain then bold", {rtf_paragraph({docs::Run{.text = "a"}, docs::Run{.text = "b", .bold = true}})},
         "a\\b b\\b0 \\par\n"},
        {"bold italic", {rtf_paragraph({docs::Run{.text = "x", .bold = true, .italic = true}})},
         "\\b \\i x\\i0 \\b0 \\par\n"},
        {"heading is bold", {Block{Heading{.level = 1, .runs = {docs::Run{.text = "Title"}}}}}, "\\b Title\\b0 \\par\n"},
        {"escapes", {rtf_paragraph({docs::Run{.text = "C:\\{x}\nz"}})}, "C:\\\\\\{x\\}\\line z\\par\n"},
        {"unicode escapes", {rtf_paragraph({docs::Run{.text = "é€\xEF\xBF\xBF\xF0\x9F\x98\x80"}})},
         "\\u233?\\u8364?\\u-1?\\u-10179?\\u-8704?\\par\n"},
        {"list items, any kind or level",
         {Block{List{.kind = ListKind::Numbered, .items = {ListItem{.runs = {docs::Run{.text = "a"}}},
                                                           ListItem{.runs = {docs::Run{.text = "b"}}, .level = 2}}}}},
         "\\bullet a\\par\n\\bullet b\\par\n"},
        {"table row", {rtf_cell_row({{"A"}, {"B", "C"}})}, "A\\tab BC\\par\n"},
        {"row without cells", {Block{Table{.rows = {TableRow{}}}}}, "\\par\n"},
        {"breaks and images", {Block{PageBreak{}}, Block{SectionBreak{}}, Block{Image{}}, Block{RawXml{}}},
         "\\page\n\\sect\n"},
    };
    for (const RtfExportCase& c : cases) {
        EXPECT_EQ(document_to_rtf(Document{.blocks = c.blocks}), kRtfHead + c.body + "}") << c.name;
    }
}

// Paragraphs as text, runs joined by '/', bold as *x*, italic as ~x~.
std::string rtf_describe(const Document& document) {
    std::string out;
    for (const Block& block : document.blocks) {
        const auto* p = std::get_if<Paragraph>(&block.value);
        if (p == nullptr) return "not a paragraph";
        out += "[";
        for (std::size_t i = 0; i < p->runs.size(); ++i) {
            std::string s = p->runs[i].text;
            if (p->runs[i].bold) s = "*" + s + "*";
            if (p->runs[i].italic) s = "~" + s + "~";
            out += (i ? "/" : "") + s;
        }
        out += "]";
    }
    return out;
}

struct RtfImportCase {
    std::string rtf;
    std::string expected;
    // The reading without code pages, \uc or group-scoped formatting, where it differs.
    const char* plain_reading = nullptr;
};

TEST(RtfImport, TextFormattingAndEscapes) {
    const std::vector<RtfImportCase> cases = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}Hello\\par}", "[Hello]"},
        {"a\\par\\par b", "[a][b]"},
        {"x\\b y\\b0 z\\par", "[x/*y*/z]"},
        {"\\b\\i t\\i0\\b0", "[~*t*~]"},
        {"{\\*\\generator Foo;}Hi\\par", "[Hi]"},
        {"{\\info{\\title T}}{\\colortbl;\\red0;}{\\stylesheet{x}}{\\pict 0a0b}body", "[body]"},
        {"caf\\'e9\\par", "[café]"},
        {"\\'80 \\'93q\\'94 \\'96", "[€ “q” –]", "[\u0080 \u0093q\u0094 \u0096]"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", "[Аб]", "[Àá]"},
        {"{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", "[あ]", "[\u0082 ]"},
        {"\\u233 e", "[é]"},
        {"\\u233\\'e9", "[é]", "[éé]"},
        {"\\uc2\\u233 xy!", "[é!]", "[éy!]"},
        {"\\uc0\\u233 e", "[ée]", "[é]"},
        {"{\\uc2\\u233 xy}\\u233 ab", "[ééb]", "[éyéb]"},
        {"\\u-10179?\\u-8704?", "[\xF0\x9F\x98\x80]"},
        {"\\u-10179?", "[\uFFFD]"},
        {"\\u-10179?x", "[\uFFFDx]"},
        {"a\\tab b\\line c", "[a\tb\nc]"},
        {"\\~\\{\\}\\\\\\-\\_", "[\u00A0{}\\]"},
        {"{\\b bold} plain", "[*bold*/ plain]", "[*bold*/* plain*]"},
        {"no paragraph mark", "[no paragraph mark]"},
        {"", ""},
        {"end\\", "[end\\]"},
        {"\\'zz after", "[zz after]"},
        {"}}}x{{", "[x]"},
        {"{\\*\\unclosed text\\par more", ""},
        {"\\fs99999999999 big", "[big]"},
    };
    for (const RtfImportCase& c : cases) {
        EXPECT_EQ(rtf_describe(rtf_to_document(c.rtf)), c.expected) << c.rtf;
    }
}

TEST(RtfImport, ReadsBackTheExport) {
    const Document source{.blocks = {
        Block{Heading{.level = 1, .runs = {docs::Run{.text = "Título"}}}},
        rtf_paragraph({docs::Run{.text = "plain "}, docs::Run{.text = "b{o}ld", .bold = true},
                       docs::Run{.text = " it\\", .italic = true}}),
        Block{List{.items = {ListItem{.runs = {docs::Run{.text = "item"}}}}}},
        rtf_cell_row({{"A"}, {"B"}}),
        Block{PageBreak{}},
    }};
    EXPECT_EQ(rtf_describe(rtf_to_document(document_to_rtf(source))),
              "[*Título*][plain /*b{o}ld*/~ it\\~][item][A\tB]");
}

TEST(RtfImport, MillionUnclosedGroupsInLinearTime) {
    const std::string rtf = std::string(1'000'000, '{') + "deep";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rtf_describe(rtf_to_document(rtf)), "[deep]");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

}  // namespace
}  // namespace ondrel::docs::convert
