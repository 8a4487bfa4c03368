// Comments read back from a package, with their ranges, previews and threads; the character
// counting and text helpers they use.
#include <gtest/gtest.h>

#include "docs/notes/comments_reader.hpp"
#include "docs/notes/text_preview.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/reader/text_units.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::notes {
namespace {

namespace wt = wml::testing;

std::string comments_part(std::string_view inner) {
    return "<w:comments" + std::string(wt::kNamespaces) + ">" + std::string(inner) + "</w:comments>";
}

std::string comment(std::string_view attrs, std::string_view text, std::string_view para_id = "") {
    const std::string p = para_id.empty() ? "<w:p>" : "<w:p w14:paraId=\"" + std::string(para_id) + "\">";
    return "<w:comment " + std::string(attrs) + ">" + p + "<w:r><w:t>" + std::string(text) +
           "</w:t></w:r></w:p></w:comment>";
}

std::string run(std::string_view text) { return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>"; }
std::string start(std::string_view id) { return "<w:commentRangeStart w:id=\"" + std::string(id) + "\"/>"; }
std::string end(std::string_view id) { return "<w:commentRangeEnd w:id=\"" + std::string(id) + "\"/>"; }

std::vector<Comment> read(std::string_view body, std::string_view comments, std::string_view extended = "") {
    wt::Parts extra = {{"word/comments.xml", comments_part(comments)}};
    if (!extended.empty()) extra.push_back({"word/commentsExtended.xml", std::string(extended)});
    return read_comments(wt::package(body, "", extra));
}

TEST(CommentsReader, RecordsFromTheCommentsPart) {
    const auto got = read("<w:p/>",
                          comment(R"(w:id="1" w:author="Ana" w:date="2024-03-01T10:00:00Z")", "a&amp;b") +
                              R"(<w:comment w:id="2" w:author="Rui"/>)" + comment(R"(w:author="sem id")", "x") +
                              comment(R"(w:id="" w:author="vazio")", "y") +
                              comment(R"(w:id="3" w:date="2024-03-01T10:00:00")", "z") +
                              R"(<w:comment w:id="4"><w:p><w:pPr><w:tabs><w:tab w:pos="9"/></w:tabs></w:pPr>)"
                              R"(<w:r><w:t>ab</w:t><w:tab/></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cd</w:t></w:r>)"
                              R"(</w:p></w:tc></w:tr></w:tbl></w:comment>)");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].id, "1");
    EXPECT_EQ(got[0].author, "Ana");
    EXPECT_EQ(got[0].text, "a&amp;b");
    EXPECT_EQ(got[0].created_at, 1709287200u);
    EXPECT_EQ(got[1].id, "2");
    EXPECT_EQ(got[1].author, "Rui");
    EXPECT_EQ(got[1].text, "");
    EXPECT_EQ(got[2].date, "2024-03-01T10:00:00");
    EXPECT_EQ(got[2].created_at, 0u);
    EXPECT_EQ(got[3].text, "abcd");
    EXPECT_FALSE(got[0].range_paragraph_index);
}

TEST(CommentsReader, MissingOrTruncatedParts) {
    EXPECT_TRUE(read_comments(wt::package("<w:p>" + start("1") + run("a") + end("1") + "</w:p>")).empty());
    const auto cut = read("<w:p/>", comment(R"(w:id="1")", "a") + R"(<w:comment w:id="2"><w:p><w:r><w:t>b</w:t>)");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].id, "1");
}

TEST(CommentsReader, RangesOffsetsAndPreviews) {
    const std::string inline_picture = "<w:r><w:drawing><wp:inline><a:graphic/></wp:inline></w:drawing></w:r>";
    const std::string anchored_picture = "<w:r><w:drawing><wp:anchor><a:graphic/></wp:anchor></w:drawing></w:r>";
    const std::string long_text(121, 'x');
    struct Case {
        std::string name;
        std::string body;
        std::uint64_t paragraph;
        std::uint64_t start_offset;
        std::uint64_t end_offset;
        std::optional<std::uint64_t> end_paragraph;
        std::string preview;
    };
    const std::vector<Case> cases = {
        {"before the first paragraph", start("1") + "<w:p>" + run("ab") + end("1") + "</w:p>", 0, 0, 2, {}, "ab"},
        {"after text, an inline picture and text",
         "<w:p>" + run("abcde") + inline_picture + run("fg") + start("1") + run("h") + end("1") + "</w:p>", 0, 8, 9, {},
         "h"},
        {"anchored picture takes no place",
         "<w:p>" + run("abcde") + anchored_picture + run("fg") + start("1") + end("1") + "</w:p>", 0, 7, 7, {}, ""},
        {"entities count once, tabs and deleted text not",
         "<w:p>" + run("&lt;a") + "<w:r><w:tab/><w:delText>zz</w:delText></w:r>" + start("1") + run("b&amp;") +
             end("1") + "</w:p>",
         0, 2, 4, {}, "b&amp;"},
        {"across paragraphs 2 to 4",
         "<w:p/><w:p/><w:p>" + run("a") + start("1") + run("b") + "</w:p><w:p>" + run("c") + "</w:p><w:p>" + run("d") +
             end("1") + "</w:p>",
         2, 1, 1, 4, "bcd"},
        {"second start wins", "<w:p>" + start("1") + run("a") + start("1") + run("b") + end("1") + "</w:p>", 0, 1, 2,
         {}, "b"},
        {"121 characters previewed with an ellipsis", "<w:p>" + start("1") + run(long_text) + end("1") + "</w:p>", 0,
         0, 121, {}, std::string(120, 'x') + "\u2026"},
        {"120 characters kept whole", "<w:p>" + start("1") + run(long_text.substr(1)) + end("1") + "</w:p>", 0, 0, 120,
         {}, std::string(120, 'x')},
        {"paragraph tag inside a comment ignored", "<!-- <w:p> --><w:p>" + start("1") + run("a") + end("1") + "</w:p>",
         0, 0, 1, {}, "a"},
    };
    for (const Case& c : cases) {
        const auto got = read(c.body, comment(R"(w:id="1")", "t"));
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].range_paragraph_index, c.paragraph) << c.name;
        EXPECT_EQ(got[0].start_offset, c.start_offset) << c.name;
        EXPECT_EQ(got[0].end_offset, c.end_offset) << c.name;
        EXPECT_EQ(got[0].end_paragraph_index, c.end_paragraph) << c.name;
        EXPECT_EQ(got[0].range_text_preview, c.preview) << c.name;
    }
    const auto unclosed = read("<w:p>" + start("1") + run("a") + end("2") + "</w:p>", comment(R"(w:id="1")", "t"));
    ASSERT_EQ(unclosed.size(), 1u);
    EXPECT_FALSE(unclosed[0].range_paragraph_index);
    EXPECT_FALSE(unclosed[0].start_offset);
}

TEST(CommentsReader, RepliesAndResolvedState) {
    const std::string comments = comment(R"(w:id="10")", "root", "AAA") + comment(R"(w:id="11")", "reply", "BBB") +
                                 comment(R"(w:id="12")", "orphan", "CCC") + comment(R"(w:id="13")", "no", "DDD");
    const std::string extended =
        R"(<w15:commentsEx xmlns:w15="x"><w15:commentEx w15:paraId="AAA" w15:done="TRUE"/>)"
        R"(<w15:commentEx w15:paraId="BBB" w15:paraIdParent="AAA" w15:done="0"/>)"
        R"(<w15:commentEx w15:paraId="CCC" w15:paraIdParent="ZZZ" w15:done="1"/>)"
        R"(<w15:commentEx w15:paraId="EEE" w15:done="1"/></w15:commentsEx>)";
    const auto got = read("<w:p/>", comments, extended);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[0].resolved);
    EXPECT_FALSE(got[0].parent_id);
    EXPECT_EQ(got[1].parent_id, "10");
    EXPECT_FALSE(got[1].resolved);
    EXPECT_FALSE(got[2].parent_id);
    EXPECT_TRUE(got[2].resolved);
    EXPECT_FALSE(got[3].resolved);
}

TEST(CommentsReader, OpenFillsTheDocumentComments) {
    auto parsed = reader::parse_docx(wt::package("<w:p>" + start("5") + run("hi") + end("5") + "</w:p>", "",
                                                 {{"word/comments.xml", comments_part(comment(R"(w:id="5")", "c"))}}));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->document.comments.size(), 1u);
    EXPECT_EQ(parsed->document.comments[0].range_text_preview, "hi");
}

TEST(TextHelpers, UnescapeAndPreview) {
    const std::vector<std::pair<std::string, std::string>> unescaped = {
        {"&lt;b&gt;", "<b>"},
        {"&amp;quot;", "&quot;"},
        {"&apos;&#39;", "'&#39;"},
        {"a &amp; &quot;b&quot;", "a & \"b\""},
    };
    for (const auto& [in, out] : unescaped) EXPECT_EQ(unescape_xml_entities(in), out) << in;

    std::string accented;
    for (int i = 0; i < 130; ++i) accented += "\u00e9";
    std::string accented_120;
    for (int i = 0; i < 120; ++i) accented_120 += "\u00e9";
    EXPECT_EQ(truncate_preview(accented), accented_120 + "\u2026");
    EXPECT_EQ(truncate_preview(accented_120), accented_120);
    EXPECT_EQ(truncate_preview(""), "");
}

TEST(TextHelpers, TextUnits) {
    const std::vector<std::pair<std::string, std::size_t>> counts = {
        {"abc", 3},
        {"&lt;&#233;&#xE9;", 3},
        {"& a", 3},
        {"&#12345678901;", 14},  // too long for a reference: each byte a character
        {"a__TABSTOP:12__b", 2},
        {"__IDRW:3__", 1},
        {"__TABSTOP:x__", 13},
        {"\u00e9\u20ac\U0001F600", 3},
    };
    for (const auto& [text, chars] : counts) EXPECT_EQ(reader::count_text_units(text), chars) << text;
}

}  // namespace
}  // namespace ondrel::docs::notes
