#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/convert/html_export.hpp"

namespace ondrel::docs::convert {
namespace {

const std::string kHead = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n";
const std::string kTail = "</body>\n</html>\n";

docs::Run plain(std::string text) { return docs::Run{.text = std::move(text)}; }

std::string body_of(std::vector<Block> blocks) {
    const std::string html = document_to_html(Document{.blocks = std::move(blocks)});
    EXPECT_TRUE(html.starts_with(kHead));
    EXPECT_TRUE(html.ends_with(kTail));
    if (html.size() < kHead.size() + kTail.size()) return {};
    return html.substr(kHead.size(), html.size() - kHead.size() - kTail.size());
}

List list_of(ListKind kind, std::vector<std::uint8_t> levels) {
    List list{.kind = kind};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        list.items.push_back(ListItem{.runs = {plain(std::string(1, static_cast<char>('a' + i)))},
                                      .level = levels[i]});
    }
    return list;
}

TEST(HtmlExport, EmptyDocumentIsTheSkeleton) {
    EXPECT_EQ(document_to_html(Document{}), kHead + kTail);
}

struct HtmlBlockCase {
    const char* name;
    std::vector<Block> blocks;
    std::string body;
};

TEST(HtmlExport, BlocksAsHtml) {
    const Block inner_table{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {Block{Paragraph{.runs = {plain("in")}}}}}}}}}};
    const std::vector<HtmlBlockCase> cases = {
        {"heading level 0 is h1", {Block{Heading{.level = 0, .runs = {plain("t")}}}}, "<h1>t</h1>\n"},
        {"heading level 9 is h6", {Block{Heading{.level = 9, .runs = {plain("t")}}}}, "<h6>t</h6>\n"},
        {"left and unset alignment",
         {Block{Paragraph{.runs = {plain("l")}, .alignment = ParagraphAlignment::Left}}, Block{Paragraph{}}},
         "<p>l</p>\n<p></p>\n"},
        {"justified and centred heading",
         {Block{Paragraph{.alignment = ParagraphAlignment::Justify}},
          Block{Heading{.level = 2, .alignment = ParagraphAlignment::Center}}},
         "<p style=\"text-align: justify;\"></p>\n<h2 style=\"text-align: center;\"></h2>\n"},
        {"nested bullet levels", {Block{list_of(ListKind::Bullet, {0, 1, 1, 0})}},
         "<ul>\n<li>a</li>\n<ul>\n<li>b</li>\n<li>c</li>\n</ul>\n<li>d</li>\n</ul>\n"},
        {"first item at level 2", {Block{list_of(ListKind::Bullet, {2})}},
         "<ul>\n<ul>\n<ul>\n<li>a</li>\n</ul>\n</ul>\n</ul>\n"},
        {"numbered nested keeps ol", {Block{list_of(ListKind::Numbered, {0, 1})}},
         "<ol>\n<li>a</li>\n<ol>\n<li>b</li>\n</ol>\n</ol>\n"},
        {"empty list", {Block{List{}}}, "<ul>\n</ul>\n"},
        {"table in a table cell", {Block{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {inner_table}}}}}}}},
         "<table>\n<tr>\n<td><table>\n<tr>\n<td><p>in</p>\n</td>\n</tr>\n</table>\n</td>\n</tr>\n</table>\n"},
        {"image, toc, tof and raw xml",
         {Block{Image{}}, Block{TableOfContents{}}, Block{TableOfFigures{}}, Block{RawXml{.content = "<x/>"}}},
         "<p><!-- imagem omitida no export HTML --></p>\n"},
        {"breaks", {Block{PageBreak{}}, Block{SectionBreak{}}}, "<hr style=\"page-break-after: always;\">\n<hr>\n"},
    };
    for (const HtmlBlockCase& c : cases) {
        EXPECT_EQ(body_of(c.blocks), c.body) << c.name;
    }
}

struct HtmlRunCase {
    const char* name;
    docs::Run run;
    std::string html;
};

TEST(HtmlExport, RunsAndEscaping) {
    const std::vector<HtmlRunCase> cases = {
        {"markup characters", plain("a < b & \"c\" 'd'"), "a &lt; b &amp; &quot;c&quot; 'd'"},
        {"controls dropped, tab and line ends kept", plain(std::string("x\f\0\ty\n\r", 7)), "x\ty\n\r"},
        {"non-ascii as itself", plain("é€"), "é€"},
        {"all four properties",
         docs::Run{.text = "t", .bold = true, .italic = true, .underline = true, .href = "a?b=1&c=\"2\""},
         "<a href=\"a?b=1&amp;c=&quot;2&quot;\"><u><em><strong>t</strong></em></u></a>"},
        {"empty formatted run keeps its elements", docs::Run{.bold = true}, "<strong></strong>"},
        {"javascript link is plain text", docs::Run{.text = "x", .href = " JavaScript:alert(1)"}, "x"},
        {"vbscript link", docs::Run{.text = "x", .href = "vbscript:x"}, "x"},
        {"data link with tab in scheme", docs::Run{.text = "x", .href = "da\tta:text/html,hi"}, "x"},
        {"ordinary link kept", docs::Run{.text = "x", .href = "https://e.org/java:script"},
         "<a href=\"https://e.org/java:script\">x</a>"},
        {"relative link with colon later", docs::Run{.text = "x", .href = "page.html#data:1"},
         "<a href=\"page.html#data:1\">x</a>"},
    };
    for (const HtmlRunCase& c : cases) {
        std::string out;
        write_html_runs(out, {c.run});
        EXPECT_EQ(out, c.html) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::docs::convert
