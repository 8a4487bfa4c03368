#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <vector>

#include "docs/convert/html_export.hpp"
#include "docs/convert/html_import.hpp"

namespace ondrel::docs::convert {
namespace {

// A compact picture of blocks: p{runs} h2{runs} ul{level:runs ...} table{[cell|cell][cell]};
// runs are joined by '/', with b i u and the link shown as *x* ~x~ _x_ x@link.
std::string describe_runs(const std::vector<docs::Run>& runs) {
    std::string out;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const docs::Run& r = runs[i];
        std::string s = r.text == "\n" ? "\\n" : r.text;
        if (r.bold) s = "*" + s + "*";
        if (r.italic) s = "~" + s + "~";
        if (r.underline) s = "_" + s + "_";
        if (r.href) s += "@" + *r.href;
        out += (i ? "/" : "") + s;
    }
    return out;
}

std::string describe(const std::vector<Block>& blocks) {
    std::string out;
    for (const Block& block : blocks) {
        if (!out.empty()) out += " ";
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            out += "p{" + describe_runs(p->runs) + "}";
        } else if (const auto* h = std::get_if<Heading>(&block.value)) {
            out += "h" + std::to_string(h->level) + "{" + describe_runs(h->runs) + "}";
        } else if (const auto* l = std::get_if<List>(&block.value)) {
            out += l->kind == ListKind::Numbered ? "ol{" : "ul{";
            for (std::size_t i = 0; i < l->items.size(); ++i) {
                out += (i ? " " : "") + std::to_string(l->items[i].level) + ":" + describe_runs(l->items[i].runs);
            }
            out += "}";
        } else if (const auto* t = std::get_if<Table>(&block.value)) {
            out += "table{";
            for (const TableRow& row : t->rows) {
                out += "[";
                for (std::size_t i = 0; i < row.cells.size(); ++i) out += (i ? "|" : "") + describe(row.cells[i].blocks);
                out += "]";
            }
            out += "}";
        } else {
            out += block_tag(block);
        }
    }
    return out;
}

struct HtmlImportCase {
    const char* html;
    const char* expected;
    // What the plain token reading gave, where the HTML5 tree reads the page differently.
    const char* token_reading = nullptr;
};

TEST(HtmlImport, BlocksAndRuns) {
    const std::vector<HtmlImportCase> cases = {
        {"<html><body>Hello</body></html>", "p{Hello}", "(no blocks)"},
        {"<p>a  \n b</p>", "p{a b}"},
        {"<p> </p>", "p{}"},
        {"<p><b>x</b> <i>y</i></p>", "p{*x*/ /~y~}", "p{*x*/~y~}"},
        {"<p><b>x</b> and <i>y</i></p>", "p{*x*/ and /~y~}"},
        {"<P ALIGN=center>text</P>", "p{text}"},
        {"<p>a<br>b</p>", "p{a/\\n/b}"},
        {"<p><a href='x.html'>x</a> and <A HREF=y>y</A></p>", "p{x@x.html/ and /y@y}", "p{x@x.html/ and /y}"},
        {"<p><b><i><u><a href=\"l\">t</a></u></i></b></p>", "p{_~*t*~_@l}"},
        {"<p>&lt;&amp;&#233;&#x41;&copy;&</p>", "p{<&éA©&}", "p{<&é&#x41;&copy;&}"},
        {"<p>&nbsp;x</p>", "p{\u00a0x}"},
        {"<ul><li>a</li><ul><li>b</li></ul><li>c</li></ul>", "ul{0:a 1:b 0:c}"},
        {"<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", "ul{0:a 1:b 0:c}", "ul{0:a/b}"},
        {"<ol><li>a<ul><li>b</li></ul>tail</li></ol>", "ol{0:a 1:b 0:tail}"},
        {"<ol></ol>", ""},
        {"<table></table>", "table{}"},
        {"<table><tr><td>a</td><th>b</th></tr><tr><td></td></tr></table>", "table{[p{a}|p{b}][p{}]}"},
        {"<table><tr><td>a</td></table><p>b</p>", "table{[p{a}]} p{b}", "table{[p{a}]}"},
        {"<table><tr><td><ul><li>x</li></ul><table><tr><td>in</td></tr></table></td></tr></table>",
         "table{[ul{0:x} table{[p{in}]}]}"},
        {"<h1>a</h1><h6>b</h6><h7>x</h7>", "h1{a} h6{b} p{x}", "h1{a} h6{b}"},
        {"<!-- <p>hidden</p> --><p>shown</p>", "p{shown}"},
        {"<p>a</p><!-- unclosed <p>b</p>", "p{a}"},
        {"<p>1 < 2</p><p>x</p>", "p{1 < 2} p{x}", "p{1 /x}"},
        {"<div>one</div><div>two <b>three</b></div>", "p{one} p{two /*three*}", "(no blocks)"},
        // Without a doctype a table may stand inside a paragraph, as browsers show it.
        {"<p>never closed<table><tr><td>t</td></tr></table>", "p{never closed/t}"},
        {"<!DOCTYPE html><p>never closed<table><tr><td>t</td></tr></table>", "p{never closed} table{[p{t}]}",
         "p{never closed/t}"},
        {"<head><title>T</title><style>p{}</style></head><script>x()</script><template>t</template><p>b</p>",
         "p{b}"},
        {"<p><a href=\"javascript:alert(1)\">j</a><a href=' DATA:text/html,x'>d</a><a href=vbscript:x>v</a></p>",
         "p{j/d/v}"},
        {"<p><a>no</a><a href=\"\">empty</a></p>", "p{no/empty@}"},
        {"<p>x <", "p{x <}", "p{x }"},
    };
    for (const HtmlImportCase& c : cases) {
        EXPECT_EQ(describe(html_to_document(c.html).blocks), c.expected) << c.html;
    }
}

TEST(HtmlImport, ReadsBackTheExport) {
    const Document source{.blocks = {
        Block{Heading{.level = 2, .runs = {docs::Run{.text = "Title"}}}},
        Block{Paragraph{.runs = {docs::Run{.text = "a < b", .bold = true}, docs::Run{.text = " & "},
                                 docs::Run{.text = "link", .italic = true, .underline = true, .href = "https://e.org/?a=1&b=2"}}}},
        Block{List{.kind = ListKind::Numbered, .items = {ListItem{.runs = {docs::Run{.text = "one"}}},
                                                         ListItem{.runs = {docs::Run{.text = "two"}}, .level = 1},
                                                         ListItem{.runs = {docs::Run{.text = "three"}}}}}},
        Block{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {Block{Paragraph{.runs = {docs::Run{.text = "c1"}}}}}},
                                                TableCell{.blocks = {Block{Paragraph{.runs = {docs::Run{.text = "c2"}}}}}}}}}}},
    }};
    EXPECT_EQ(describe(html_to_document(document_to_html(source)).blocks), describe(source.blocks));
}

TEST(HtmlImport, DefinesTheBuiltInStylesItsBodyUses) {
    const Document document = html_to_document("<h1>T</h1><p>x</p>");
    const auto defined = [&](std::string_view id) {
        return std::any_of(document.styles.begin(), document.styles.end(),
                           [&](const StyleDefinition& s) { return s.style_id == id; });
    };
    EXPECT_TRUE(defined("Heading1"));
    EXPECT_TRUE(defined("Normal"));
    EXPECT_FALSE(defined("Heading2"));
}

TEST(HtmlImport, DeepNestingKeepsTextAndStaysFast) {
    for (const std::string tag : {"div", "ul", "b"}) {
        const std::size_t depth = 100'000;
        std::string html;
        for (std::size_t i = 0; i < depth; ++i) html += "<" + tag + ">";
        html += "deep";
        for (std::size_t i = 0; i < depth; ++i) html += "</" + tag + ">";
        html += "<p>after</p>";
        const auto start = std::chrono::steady_clock::now();
        const std::string text = describe(html_to_document(html).blocks);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(text.find("deep"), std::string::npos) << tag;
        EXPECT_NE(text.find("p{after}"), std::string::npos) << tag;
        EXPECT_LT(seconds, 10.0) << tag;
    }
}

TEST(HtmlImport, PreScanDropsOnlyTagsBeyondTheLimit) {
    EXPECT_EQ(flatten_deep_html("<div><div><i>x</i></div></div><br><p>y", 2), "<div><div>x</div></div><br><p>y");
    EXPECT_EQ(flatten_deep_html("<script>if (a<b) {}</script>", 0), "if (a<b) {}");
    EXPECT_EQ(flatten_deep_html("<a title='>'>t</a>", 5), "<a title='>'>t</a>");
}

}  // namespace
}  // namespace ondrel::docs::convert
