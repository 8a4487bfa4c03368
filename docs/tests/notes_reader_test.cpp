// Footnotes and endnotes read from a package, and the body runs that refer to them.
#include <gtest/gtest.h>

#include "docs/notes/notes_reader.hpp"
#include "docs/reader/parse_docx.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::notes {
namespace {

namespace wt = wml::testing;

std::string endnotes_package(std::string_view inner) {
    return wt::package("<w:p/>", "",
                       {{"word/endnotes.xml", "<w:endnotes" + std::string(wt::kNamespaces) + ">" + std::string(inner) +
                                                  "</w:endnotes>"}});
}

std::string note(std::string_view id_attr, std::string_view body) {
    return "<w:endnote " + std::string(id_attr) + ">" + std::string(body) + "</w:endnote>";
}

TEST(NotesReader, IdsAndTextsAsWritten) {
    struct Case {
        std::string name;
        std::string inner;
        std::vector<Endnote> expected;
    };
    const std::vector<Case> cases = {
        {"separators only",
         note(R"(w:type="separator" w:id="-1")", "<w:p><w:r><w:separator/></w:r></w:p>") +
             note(R"(w:type="continuationSeparator" w:id="0")", "<w:p/>"),
         {}},
        {"typed entry with a positive id", note(R"(w:type="continuationNotice" w:id="2")", "<w:p/>"), {{2, ""}}},
        {"self-closing", R"(<w:endnote w:id="5"/>)", {{5, ""}}},
        {"plus sign and leading zeros",
         note(R"(w:id="+7")", "<w:p/>") + note(R"(w:id="007")", "<w:p/>"),
         {{7, ""}, {7, ""}}},
        {"invalid ids",
         note(R"(w:id="-1")", "") + note(R"(w:id="0")", "") + note(R"(w:id="4294967296")", "") +
             note(R"(w:id="7a")", "") + note(R"(w:x="1")", "") + note(R"(w:id="4294967295")", ""),
         {{4294967295u, ""}}},
        {"paragraphs joined",
         note(R"(w:id="1")", "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p><w:r><w:t>B</w:t></w:r></w:p>") +
             note(R"(w:id="2")", "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p/><w:p><w:r><w:t>B</w:t></w:r></w:p>"),
         {{1, "A\nB"}, {2, "A\n\nB"}}},
        {"spaces, entities, tabs and tab lists",
         note(R"(w:id="1")",
              R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="10"/></w:tabs></w:pPr><w:r><w:t xml:space="preserve"> x </w:t><w:tab/><w:t>a&amp;b</w:t><w:delText>no</w:delText><w:instrText>PAGE</w:instrText></w:r></w:p>)"),
         {{1, " x a&amp;b"}}},
        {"quoted '>' in a start tag", note(R"(w:x="a>b" w:id="3")", "<w:p><w:r><w:t>q</w:t></w:r></w:p>"), {{3, "q"}}},
        {"unterminated note ends the list",
         note(R"(w:id="1")", "<w:p><w:r><w:t>a</w:t></w:r></w:p>") + R"(<w:endnote w:id="2"><w:p><w:r><w:t>b</w:t>)",
         {{1, "a"}}},
        {"element without attributes", "<w:endnote><w:p><w:r><w:t>z</w:t></w:r></w:p></w:endnote>", {}},
        {"paragraph without end keeps earlier ones",
         note(R"(w:id="4")", "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r>"),
         {{4, "a"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_endnotes(endnotes_package(c.inner)), c.expected) << c.name;
    }
}

TEST(NotesReader, FootnotePartAndMissingParts) {
    const std::string package = wt::package(
        "<w:p/>", "",
        {{"word/footnotes.xml", "<w:footnotes" + std::string(wt::kNamespaces) +
                                    R"(><w:footnote w:id="3"><w:p><w:r><w:t>f</w:t></w:r></w:p></w:footnote>)"
                                    R"(<w:footnote w:id="3"><w:p><w:r><w:t>g</w:t></w:r></w:p></w:footnote></w:footnotes>)"}});
    EXPECT_EQ(read_footnotes(package), (std::vector<Footnote>{{3, "f"}, {3, "g"}}));
    EXPECT_TRUE(read_endnotes(package).empty());
    EXPECT_TRUE(read_footnotes("not a zip").empty());
}

std::string p(std::string_view inner) { return "<w:p>" + std::string(inner) + "</w:p>"; }
std::string t(std::string_view text) { return "<w:r><w:t>" + std::string(text) + "</w:t></w:r>"; }
std::string endnote_ref(std::string_view id) {
    return "<w:r><w:endnoteReference w:id=\"" + std::string(id) + "\"/></w:r>";
}

// The endnote_ref of each run of each model paragraph, after opening `body`.
std::vector<std::vector<std::optional<std::uint32_t>>> endnote_refs_after_open(std::string_view body) {
    auto parsed = reader::parse_docx(wt::package(body));
    std::vector<std::vector<std::optional<std::uint32_t>>> out;
    if (!parsed) return out;
    for (const Block& block : parsed->document.blocks) {
        auto add = [&](const std::vector<Run>& runs) {
            auto& row = out.emplace_back();
            for (const Run& run : runs) row.push_back(run.endnote_ref);
        };
        if (const auto* para = std::get_if<Paragraph>(&block.value)) add(para->runs);
        if (const auto* list = std::get_if<List>(&block.value)) {
            for (const auto& item : list->items) add(item.runs);
        }
    }
    return out;
}

TEST(NoteReferences, LandOnTheLastRunOfTheirParagraph) {
    using Refs = std::vector<std::vector<std::optional<std::uint32_t>>>;
    const auto none = std::optional<std::uint32_t>{};
    struct Case {
        std::string name;
        std::string body;
        Refs expected;
    };
    const std::vector<Case> cases = {
        {"middle of the second paragraph", p(t("a")) + p(t("b") + endnote_ref("3") + t("c")),
         {{none}, {none, 3u}}},
        {"two in one paragraph, last wins", p(t("a") + endnote_ref("1") + t("b") + endnote_ref("2")),
         {{none, 2u}}},
        {"invalid ids change nothing",
         p(t("a") + endnote_ref("0") + endnote_ref("-4") + "<w:r><w:endnoteReference/></w:r>"), {{none}}},
        {"inside a table not found, numbering skips the table",
         p(t("a")) + "<w:tbl><w:tr><w:tc>" + p(t("x") + endnote_ref("1")) + "</w:tc></w:tr></w:tbl>" +
             p(t("b") + endnote_ref("2")),
         {{none}, {2u}}},
        {"comment holding a paragraph tag", "<!-- <w:p> -->" + p(t("a")) + p(t("b") + endnote_ref("6")),
         {{none}, {6u}}},
    };
    for (const Case& c : cases) {
        // The reference run itself has no text; the model keeps the text runs.
        Refs got = endnote_refs_after_open(c.body);
        // Only the last run carries the id, so compare the last run's value and that the others are unset.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_FALSE(got[i].empty()) << c.name;
            EXPECT_EQ(got[i].back(), c.expected[i].back()) << c.name << " paragraph " << i;
            for (std::size_t r = 0; r + 1 < got[i].size(); ++r) EXPECT_FALSE(got[i][r]) << c.name;
        }
    }
}

TEST(NoteReferences, EmptyParagraphGetsARunAndListItemsCount) {
    Document document;
    document.blocks.push_back(Block{Paragraph{}});
    document.blocks.push_back(Block{List{.items = {ListItem{.runs = {docs::Run{.text = "i"}}}}}});
    const std::string package =
        wt::package(p(endnote_ref("9")) + p(t("i") + "<w:r><w:footnoteReference w:id=\"4\"/></w:r>"));
    scan_endnote_references(document, package);
    scan_footnote_references(document, package);
    const auto& first = std::get<Paragraph>(document.blocks[0].value).runs;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].text, "");
    EXPECT_EQ(first[0].endnote_ref, 9u);
    EXPECT_EQ(std::get<List>(document.blocks[1].value).items[0].runs[0].footnote_ref, 4u);
}

TEST(NoteReferences, FootnoteReferencesNeedFootnotes) {
    const std::string body = p(t("a") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>");
    auto without = reader::parse_docx(wt::package(body));
    ASSERT_TRUE(without);
    EXPECT_FALSE(std::get<Paragraph>(without->document.blocks.at(0).value).runs.back().footnote_ref);
    auto with = reader::parse_docx(wt::package(
        body, "",
        {{"word/footnotes.xml", "<w:footnotes" + std::string(wt::kNamespaces) +
                                    R"(><w:footnote w:id="1"><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote></w:footnotes>)"}}));
    ASSERT_TRUE(with);
    EXPECT_EQ(with->document.footnotes, (std::vector<Footnote>{{1, "n"}}));
    EXPECT_EQ(std::get<Paragraph>(with->document.blocks.at(0).value).runs.back().footnote_ref, 1u);
}

}  // namespace
}  // namespace ondrel::docs::notes
