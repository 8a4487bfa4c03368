// Comments on save: the character measure of comment offsets, the comments parts, and the range
// marks placed in the main part.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/tests/wml_test_support.hpp"
#include "docs/writer/comment_text.hpp"
#include "docs/writer/comments_writer.hpp"

namespace ondrel::docs::writer {
namespace {

TEST(CommentText, CharactersAreScalarValuesEntitiesAndDrawings) {
    struct Case {
        std::string_view content;
        std::size_t chars;
    };
    const Case cases[] = {
        {"a&amp;b", 3},           {"a&#233;b", 3},          {"a&#xE9;b", 3},     {"a&#XE9;b", 8},
        {"a&#x;b", 6},            {"&abcdefghijkl;", 14},   {"&unknown;", 9},    {"x__PSHD:12__y", 2},
        {"__PSHD:__", 9},         {"__RPRX:7", 8},          {"__IDRW:3__", 1},   {"\xF0\x9F\x98\x80", 1},
        {"\xC3\xA9\xC3\xA9", 2},  {"__TABSTOP:1____DROPCAP:2__", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(text_element_chars(c.content), c.chars) << c.content;
    EXPECT_EQ(measure_text_unit("&lt;x"), (TextUnit{4, 1}));
    EXPECT_EQ(measure_text_unit("\xC3\xA9x"), (TextUnit{2, 1}));
}

TEST(CommentText, VisibleCharactersOfRunXml) {
    struct Case {
        std::string_view xml;
        std::size_t chars;
    };
    const Case cases[] = {
        {R"(<w:r><w:t xml:space="preserve">ab</w:t><w:tab/><w:t/><w:delText>zz</w:delText></w:r>)", 2},
        {R"(<w:r><w:drawing><wp:inline><a:x/></wp:inline></w:drawing><w:t>a</w:t></w:r>)", 2},
        {R"(<w:r><w:drawing><wp:anchor/></w:drawing></w:r>)", 0},
        {R"(<w:r><w:drawing/><w:t a=">">x</w:t></w:r>)", 1},
        {R"(<w:r><w:t>open)", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(visible_char_count(c.xml), c.chars) << c.xml;
    EXPECT_EQ(escape_xml_entities(R"(a"&'<>b&amp;)"), "a&quot;&amp;&apos;&lt;&gt;b&amp;amp;");
    EXPECT_EQ(unescape_xml_entities("&amp;lt; &lt; &#38;"), "&lt; < &#38;");
}

TEST(CommentsParts, ParagraphIdsAndPartTexts) {
    for (const auto& [id, para] : std::vector<std::pair<std::string, std::string>>{
             {"", "011C9DC5"}, {"0", "350CA8AF"}, {"1", "340CA71C"}, {"abc", "1A47E90B"}}) {
        EXPECT_EQ(comment_para_id(id), para) << id;
    }
    const std::vector<Comment> comments = {
        {.id = "0", .author = "Ana \"A\" & B", .date = "ignored", .text = "x<y \"q\" 'a'\nz", .created_at = 1700000000},
        {.id = "1", .author = "", .date = "2020-01-01T00:00:00Z", .text = "", .parent_id = "0"},
        {.id = "2", .date = "", .resolved = true},
    };
    const std::string part = comments_part_xml(comments);
    EXPECT_NE(part.find(R"(<w:comment w:id="0" w:author="Ana &quot;A&quot; &amp; B" w:date="2023-11-14T22:13:20Z" w:initials=""><w:p w14:paraId="350CA8AF"><w:r><w:t xml:space="preserve">x&lt;y "q" 'a')"
                        "\nz</w:t></w:r></w:p></w:comment>"),
              std::string::npos)
        << part;
    EXPECT_NE(part.find(R"(<w:comment w:id="1" w:author="" w:date="2020-01-01T00:00:00Z" w:initials="">)"), std::string::npos);
    EXPECT_TRUE(part.ends_with("</w:comments>"));

    EXPECT_EQ(comments_extended_part_xml(comments),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              R"(<w15:commentsEx xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml">)"
              R"(<w15:commentEx w15:paraId="350CA8AF" w15:done="0"/>)"
              R"(<w15:commentEx w15:paraId="340CA71C" w15:paraIdParent="350CA8AF" w15:done="0"/>)"
              R"(<w15:commentEx w15:paraId="370CABD5" w15:done="1"/></w15:commentsEx>)");
    EXPECT_EQ(comments_extended_part_xml({comments[0]}), std::nullopt);
}

constexpr std::string_view kStart = R"(<w:commentRangeStart w:id="c"/>)";
constexpr std::string_view kEnd = R"(<w:commentRangeEnd w:id="c"/>)";
constexpr std::string_view kRef =
    R"(<w:r><w:rPr><w:rStyle w:val="CommentReference"/></w:rPr><w:commentReference w:id="c"/></w:r>)";

std::string s(std::string_view a) { return std::string(a); }

TEST(CommentAnchors, MarksLandAtTheirCharacters) {
    struct Case {
        std::string_view name;
        std::string body;
        std::optional<std::uint64_t> start;
        std::optional<std::uint64_t> end;
        std::string expected;
    };
    const std::string run = R"(<w:r><w:rPr><w:b/></w:rPr><w:t>abcdef</w:t></w:r>)";
    const Case cases[] = {
        {"no offsets: after the properties, after the last run, reference last",
         R"(<w:p><w:pPr><w:jc/></w:pPr><w:r><w:t>ab</w:t></w:r><w:bookmarkEnd/></w:p>)", std::nullopt, std::nullopt,
         R"(<w:p><w:pPr><w:jc/></w:pPr>)" + s(kStart) + R"(<w:r><w:t>ab</w:t></w:r>)" + s(kEnd) + "<w:bookmarkEnd/>" +
             s(kRef) + "</w:p>"},
        {"a cut inside a run repeats its properties", "<w:p>" + run + "</w:p>", 3, 6,
         R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>abc</w:t></w:r>)" + s(kStart) +
             R"(<w:r><w:rPr><w:b/></w:rPr><w:t>def</w:t></w:r>)" + s(kEnd) + s(kRef) + "</w:p>"},
        {"start and end at one offset: the start first, an empty text between", "<w:p>" + run + "</w:p>", 2, 2,
         R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>ab</w:t></w:r>)" + s(kStart) + R"(<w:r><w:rPr><w:b/></w:rPr><w:t></w:t></w:r>)" +
             s(kEnd) + R"(<w:r><w:rPr><w:b/></w:rPr><w:t>cdef</w:t></w:r>)" + s(kRef) + "</w:p>"},
        {"a mark between two text elements of a run closes the run there",
         R"(<w:p><w:r><w:t>ab</w:t><w:t>cd</w:t></w:r></w:p>)", 2, std::nullopt,
         R"(<w:p><w:r><w:t>ab</w:t></w:r>)" + s(kStart) + R"(<w:r><w:t></w:t><w:t>cd</w:t></w:r>)" + s(kEnd) + s(kRef) +
             "</w:p>"},
        {"an offset at a run's end goes after the run",
         R"(<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>)", 2, 99,
         R"(<w:p><w:r><w:t>ab</w:t></w:r>)" + s(kStart) + R"(<w:r><w:t>cd</w:t></w:r>)" + s(kEnd) + s(kRef) + "</w:p>"},
        {"entities count one, markers none and the cut follows them",
         R"(<w:p><w:r><w:t>a&amp;__PSHD:1__b</w:t></w:r></w:p>)", 2, std::nullopt,
         R"(<w:p><w:r><w:t>a&amp;__PSHD:1__</w:t></w:r>)" + s(kStart) + R"(<w:r><w:t>b</w:t></w:r>)" + s(kEnd) +
             s(kRef) + "</w:p>"},
        {"an empty paragraph", "<w:p/>", 5, 6, "<w:p>" + s(kStart) + s(kEnd) + s(kRef) + "</w:p>"},
        {"table paragraphs are not numbered",
         R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>x</w:t></w:r></w:p>)",
         0, 1,
         R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p>)" + s(kStart) +
             R"(<w:r><w:t>x</w:t></w:r>)" + s(kEnd) + s(kRef) + "</w:p>"},
        // The drawing counts a character no text element reaches: the mark follows the run.
        {"a mark inside a run of a drawing and text is written once",
         R"(<w:p><w:r><w:t>a</w:t><w:drawing><wp:inline/></w:drawing></w:r><w:r><w:t>b</w:t></w:r></w:p>)", 1, 2,
         R"(<w:p><w:r><w:t>a</w:t></w:r>)" + s(kStart) + R"(<w:r><w:t></w:t><w:drawing><wp:inline/></w:drawing></w:r>)" +
             s(kEnd) + R"(<w:r><w:t>b</w:t></w:r>)" + s(kRef) + "</w:p>"},
    };
    for (const Case& c : cases) {
        CommentAnchors anchors;
        const std::uint64_t paragraph = 0;
        anchors.starts[paragraph].push_back({"c", c.start});
        anchors.ends[paragraph].push_back({"c", c.end});
        anchors.references[paragraph].push_back("c");
        EXPECT_EQ(inject_comment_anchors(c.body, anchors), c.expected) << c.name;
    }
}

std::string body_of(const std::vector<std::string>& paragraphs) {
    std::string body = "<w:document><w:body>";
    for (const auto& p : paragraphs) body += "<w:p><w:r><w:t>" + p + "</w:t></w:r></w:p>";
    return body + "</w:body></w:document>";
}

std::uint64_t anchored_paragraph(const std::string& document) {
    const auto at = document.find("<w:commentRangeStart");
    std::uint64_t count = 0;
    for (std::size_t p = 0; (p = document.find("<w:p>", p)) != std::string::npos && p < at; ++p) ++count;
    return count - 1;
}

TEST(CommentAnchors, ThePreviewMovesTheAnchorToTheNearestParagraphHoldingIt) {
    std::vector<std::string> paragraphs(10, "outro");
    paragraphs[2] = "o alvo aqui";
    paragraphs[8] = "alvo &amp; mais";
    struct Case {
        std::uint64_t declared;
        std::string preview;
        std::uint64_t placed;
        bool warned;
    };
    const Case cases[] = {
        {6, "alvo", 8, false},
        {5, "  alvo\u2026 ", 2, false},  // a tie: the lower paragraph
        {8, "alvo & mais", 8, false},
        {6, "", 6, false},
        {6, std::string(41, 'z'), 6, true},
    };
    for (const Case& c : cases) {
        FidelityScope scope;
        const std::string out = anchor_comments_in_body(
            body_of(paragraphs), {Comment{.id = "c", .author = "", .range_paragraph_index = c.declared,
                                          .range_text_preview = c.preview}});
        EXPECT_EQ(anchored_paragraph(out), c.placed) << c.preview;
        const auto report = scope.take_fidelity_report();
        ASSERT_EQ(report.size(), c.warned ? 1U : 0U) << c.preview;
        if (c.warned) {
            EXPECT_EQ(report[0].kind, "comentario_ancora_nao_confirmada");
            EXPECT_EQ(report[0].location, "parágrafo 7");
            EXPECT_EQ(report[0].detail, "O trecho comentado (\"" + std::string(40, 'z') +
                                            "\u2026\") não foi encontrado no documento salvo. O comentário de autor "
                                            "desconhecido foi mantido no parágrafo 7 e pode estar destacando outro texto.");
        }
    }
    const std::string plain = body_of(paragraphs);
    EXPECT_EQ(anchor_comments_in_body(plain, {Comment{.id = "c"}}), plain);
}

std::vector<std::string> entry_names(std::string_view package) {
    std::vector<std::string> out;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return out;
    for (const auto& entry : archive->entries()) out.push_back(entry.name);
    return out;
}

TEST(CommentsParts, ThePackageGainsThePartsAndTheirDeclarations) {
    const std::string rels_taken = wml::testing::relationship("rId900", "image", "media/a.png");
    const std::string source = wml::testing::package(
        "<w:p><w:r><w:t>abc</w:t></w:r></w:p>", rels_taken,
        {{"word/commentsExtended.xml", "old"}, {"word/comments.xml", "old"}, {"word/x.xml", "x"}});
    const Comment plain{.id = "7", .author = "Ana", .text = "Nota", .range_paragraph_index = 0};

    EXPECT_EQ(write_comments_parts(source, {}).value(), source);

    const auto one = write_comments_parts(source, {plain});
    ASSERT_TRUE(one) << one.error();
    EXPECT_EQ(entry_names(*one), (std::vector<std::string>{"[Content_Types].xml", "word/_rels/document.xml.rels",
                                                           "word/document.xml", "word/comments.xml", "_rels/.rels",
                                                           "word/x.xml"}));
    const auto rels = sections::read_entry_text(*one, "word/_rels/document.xml.rels").value();
    // rId900 is taken: the comments get a fresh id instead of a duplicate.
    EXPECT_NE(rels.find(R"(Id="rIdHF1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="comments.xml")"),
              std::string::npos)
        << rels;
    EXPECT_NE(sections::read_entry_text(*one, "word/document.xml")->find(R"(<w:commentReference w:id="7"/>)"),
              std::string::npos);

    // A reply needs the extended part; saving again adds no second relationship.
    Comment reply{.id = "8", .text = "Re", .parent_id = "7"};
    const auto two = write_comments_parts(*one, {plain, reply});
    ASSERT_TRUE(two) << two.error();
    const auto rels2 = sections::read_entry_text(*two, "word/_rels/document.xml.rels").value();
    EXPECT_EQ(rels2.find(R"(Target="comments.xml")"), rels2.rfind(R"(Target="comments.xml")"));
    EXPECT_NE(rels2.find(R"(Id="rId901")"), std::string::npos) << rels2;
    EXPECT_TRUE(sections::read_entry_text(*two, "word/commentsExtended.xml"));

    // Without a relationships part one is made.
    const std::string bare = wml::testing::zip_of({{"[Content_Types].xml", "<Types></Types>"},
                                                   {"word/document.xml", wml::testing::document_xml("<w:p/>")}});
    const auto made = write_comments_parts(bare, {plain});
    ASSERT_TRUE(made) << made.error();
    EXPECT_NE(sections::read_entry_text(*made, "word/_rels/document.xml.rels")->find(R"(Id="rId900")"), std::string::npos);
    EXPECT_NE(sections::read_entry_text(*made, "[Content_Types].xml")->find(R"(PartName="/word/comments.xml")"),
              std::string::npos);

    EXPECT_FALSE(write_comments_parts(wml::testing::zip_of({{"word/document.xml", "<w:document/>"}}), {plain}));
    EXPECT_FALSE(write_comments_parts("not a zip", {plain}));
}

}  // namespace
}  // namespace ondrel::docs::writer
