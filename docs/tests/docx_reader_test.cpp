#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/fidelity.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/reader/block_reader.hpp"
#include "docs/reader/package_tables.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/reader/reader_context.hpp"
#include "docx_reader_support.hpp"
#include "storage/tests/log_capture.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::reader {
namespace {

using namespace wml::testing;
using reader::testing::describe;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png-body";
const std::string kJpeg = "\xFF\xD8\xFF\xE0jpeg";

std::string picture_run(std::string_view rid, std::string_view cx = "100", std::string_view cy = "200",
                        std::string_view descr = "") {
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::string(cx) + "\" cy=\"" + std::string(cy) +
           "\"/><wp:docPr id=\"1\" name=\"p\"" + (descr.empty() ? "" : " descr=\"" + std::string(descr) + "\"") +
           "/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" + std::string(rid) +
           "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

std::string numbering_part() {
    return "<w:numbering" + std::string(kNamespaces) +
           "><w:abstractNum w:abstractNumId=\"10\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"Bullet\"/></w:lvl></w:abstractNum>"
           "<w:abstractNum w:abstractNumId=\"20\"><w:lvl w:ilvl=\"2\"><w:start w:val=\"4\"/><w:numFmt w:val=\"decimal\"/>"
           "<w:lvlText w:val=\"%3.\"/><w:suff w:val=\"space\"/><w:pPr><w:ind w:hanging=\"360\"/></w:pPr></w:lvl>"
           "<w:lvl w:ilvl=\"300\"/></w:abstractNum>"
           "<w:abstractNum w:abstractNumId=\"30\"/>"
           "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"10\"/></w:num>"
           "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"20\"/></w:num>"
           "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"10\"/></w:num>"
           "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"30\"/></w:num>"
           "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"99\"/></w:num></w:numbering>";
}

std::string styles_part() {
    return "<w:styles" + std::string(kNamespaces) +
           "><w:style w:type=\"character\" w:styleId=\"Link\"><w:name w:val=\"HyperLink\"/></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"Titulo\"><w:name w:val=\"heading 2\"/></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"Custom\" w:customStyle=\"1\"><w:name w:val=\"Heading 7\"/></w:style>"
           "</w:styles>";
}

// A package with pictures, numbering and styles around the given body.
std::string rich_package(std::string_view body, std::string extra_rels = "") {
    const std::string rels = relationship("rId5", "image", "media/image1.png") +
                             relationship("rId6", "hyperlink", "https://exemplo.com/a?x=1&amp;y=2", true) +
                             relationship("rIdN", "numbering", "numbering.xml") +
                             relationship("rIdS", "styles", "styles.xml") + extra_rels;
    return package(body, rels,
                   {{"word/media/image1.png", kPng},
                    {"word/numbering.xml", numbering_part()},
                    {"word/styles.xml", styles_part()}});
}

std::string describe_body(const std::string& package_bytes) {
    auto parsed = parse_docx(package_bytes);
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error());
    return parsed ? describe(parsed->document.blocks) : "";
}

std::string p(std::string_view inner, std::string_view ppr = "") {
    return "<w:p>" + (ppr.empty() ? std::string() : "<w:pPr>" + std::string(ppr) + "</w:pPr>") + std::string(inner) +
           "</w:p>";
}
std::string r(std::string_view text, std::string_view rpr = "") {
    return "<w:r>" + (rpr.empty() ? std::string() : "<w:rPr>" + std::string(rpr) + "</w:rPr>") + "<w:t xml:space=\"preserve\">" +
           std::string(text) + "</w:t></w:r>";
}
std::string list_p(std::string_view text, int num_id, int level = 0) {
    return p(r(text), "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
                          std::to_string(num_id) + "\"/></w:numPr>");
}
std::string cell(std::string_view inner, std::string_view tcpr = "") {
    return "<w:tc>" + (tcpr.empty() ? std::string() : "<w:tcPr>" + std::string(tcpr) + "</w:tcPr>") + std::string(inner) +
           "</w:tc>";
}
std::string table(std::initializer_list<std::initializer_list<std::string>> rows) {
    std::string out = "<w:tbl>";
    for (const auto& row : rows) {
        out += "<w:tr>";
        for (const auto& c : row) out += c;
        out += "</w:tr>";
    }
    return out + "</w:tbl>";
}

TEST(DocxReaderPackage, NormalizesMediaPathsAndRecognisesPictures) {
    const std::vector<std::pair<std::string, std::string>> paths = {
        {"media/image1.png", "word/media/image1.png"},   {"/word/media/image1.png", "word/media/image1.png"},
        {"word\\media\\image1.png", "word/media/image1.png"}, {"//media/a.png", "word/media/a.png"},
        {"Word/media/a.png", "word/Word/media/a.png"},   {"../media/a.png", "word/../media/a.png"},
    };
    for (const auto& [in, out] : paths) EXPECT_EQ(normalize_media_path(in), out) << in;

    const std::vector<std::pair<std::string, bool>> signatures = {
        {kPng, true}, {kJpeg, true}, {"GIF89a...", true}, {"GIF87a", true}, {"RIFF1234WEBPVP8", true},
        {"RIFF1234WAVE", false}, {"BMxx", true}, {std::string("II*\0", 4), true}, {std::string("MM\0*", 4), true},
        {std::string("\0\0\1\0", 4), true}, {"<svg xmlns=...>", false}, {std::string("\1\0\0\0 EMF", 8), false},
        {"", false}, {std::string("\x89PNG\r\n\x1a", 7), false},
    };
    for (const auto& [bytes, expected] : signatures) EXPECT_EQ(picture_signature(bytes), expected) << bytes;
}

TEST(DocxReaderPackage, RelationshipTablesPerPartAndMerged) {
    const std::string header_rels = relationships(relationship("rId5", "image", "/word/media/image2.jpg") +
                                                  relationship("rId7", "image", "media\\image1.png"));
    const std::string main_rels = relationships(
        relationship("rId5", "image", "media/image1.png") + relationship("rId8", "image", "media/image3.emf") +
        relationship("rId9", "image", "https://exemplo.com/x.png", true) +
        relationship("rIdL", "hyperlink", "https://exemplo.com/?a=1&amp;b=2", true) +
        // A hyperlink without TargetMode is not a link the reader follows.
        "<Relationship Id=\"rIdM\" Type=\"http://x/hyperlink\" Target=\"https://sem-modo\"/>");
    const std::string bytes = zip_of({
        {"word/_rels/document.xml.rels", main_rels},
        {"word/_rels/header1.xml.rels", header_rels},
        {"word/_rels/footer1.xml.rels", relationships("<Relationship Id=\"rId1\" Target=\"x\"/>")},
        {"word/_rels/broken.xml.rels", "\xFF\xFE<Relationship Id=\"rId1\" Type=\"x/image\" Target=\"media/image1.png\"/>"},
        {"word/media/image1.png", kPng},
        {"word/media/image2.jpg", kJpeg},
        {"word/media/image3.emf", std::string("\1\0\0\0 EMF", 8)},
    });
    const PackageTables tables = read_package_tables(bytes);

    EXPECT_EQ(tables.media_by_path.size(), 2u);  // the EMF is not a picture here
    const ImageRels& body = image_rels_of(tables, "word/document.xml");
    ASSERT_EQ(body.size(), 1u);  // external and EMF pictures get no entry
    EXPECT_EQ(body.at("rId5").path, "word/media/image1.png");
    EXPECT_EQ(body.at("rId5").media_key, docx_media_key("rId5", kPng));
    const ImageRels& header = image_rels_of(tables, "word/header1.xml");
    EXPECT_EQ(header.at("rId5").path, "word/media/image2.jpg");
    EXPECT_EQ(header.at("rId7").path, "word/media/image1.png");
    // The body's own id wins in the merged table; the header's other id is there too.
    EXPECT_EQ(tables.merged_image_rels.at("rId5").path, "word/media/image1.png");
    EXPECT_EQ(tables.merged_image_rels.at("rId7").path, "word/media/image1.png");
    // Same picture under two ids: two keys, two copies.
    EXPECT_EQ(tables.media_bytes.size(), 3u);
    EXPECT_EQ(tables.media_bytes.at(docx_media_key("rId7", kPng)), kPng);
    // A part whose relationships all lack a type, and one that is not UTF-8, are recorded nowhere.
    EXPECT_FALSE(tables.image_rels_by_part.contains("word/footer1.xml"));
    EXPECT_FALSE(tables.image_rels_by_part.contains("word/broken.xml"));

    const HyperlinkRels fallback = {{"rIdF", "fallback"}};
    const HyperlinkRels& links = hyperlink_rels_of(tables, "word/document.xml", fallback);
    EXPECT_EQ(links, (HyperlinkRels{{"rIdL", "https://exemplo.com/?a=1&b=2"}}));
    EXPECT_EQ(&hyperlink_rels_of(tables, "word/footer1.xml", fallback), &fallback);
    EXPECT_TRUE(read_package_tables("not a zip").media_by_path.empty());
}

TEST(DocxReaderPackage, ListKindsAndNumberingLevels) {
    auto parsed = parse_docx(rich_package(p(r("x"))));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    const NumberingTable& numbering = parsed->document.numbering;
    // Instance 4's abstract numbering has no level and instance 5 names none that exists.
    ASSERT_EQ(numbering.size(), 3u);
    EXPECT_EQ(numbering.at(1).at(0).format, "Bullet");
    const std::vector<NumberingLevel>& levels = numbering.at(2);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0], (NumberingLevel{2, "decimal", "%3.", 4, Indent{std::nullopt, std::nullopt, std::nullopt, 360},
                                         "space", std::nullopt}));
    // A level index of 300 reads as 0, and missing values take their defaults.
    EXPECT_EQ(levels[1], (NumberingLevel{0, "decimal", "", 1, std::nullopt, "tab", std::nullopt}));

    // The same definitions under another part name: lists still know their kinds, levels stay empty.
    const std::string renamed = package(list_p("a", 2) + list_p("b", 1),
                                        relationship("rIdN", "numbering", "outra-numeracao.xml"),
                                        {{"word/outra-numeracao.xml", numbering_part()}});
    auto other = parse_docx(renamed);
    ASSERT_TRUE(other.has_value()) << other.error();
    EXPECT_TRUE(other->document.numbering.empty());
    EXPECT_EQ(describe(other->document.blocks), "L(numbered #2)[0:a] L(bullet #1)[0:b]");
}

TEST(DocxReaderLookups, HeadingLevelsAndListParagraphs) {
    const std::vector<std::pair<std::string, std::optional<std::uint8_t>>> names = {
        {"heading 1", 1}, {"Heading1", 1}, {"  HEADING 3 ", 3}, {"heading 6", 6}, {"heading 0", std::nullopt},
        {"heading 7", std::nullopt}, {"heading 10", std::nullopt}, {"heading +1", std::nullopt},
        {"Heading", std::nullopt}, {"headings", std::nullopt}, {"Title", std::nullopt},
    };
    for (const auto& [name, level] : names) EXPECT_EQ(builtin_heading_level(name), level) << name;

    const std::vector<std::pair<std::string, bool>> ppr = {
        {"<w:numPr><w:numId w:val=\" 3 \"/></w:numPr>", true}, {"<w:numPr><w:numId w:val='+3'/></w:numPr>", true},
        {"<w:numPr><w:numId w:val=\"0\"/></w:numPr>", false},   {"<w:numPr><w:numId w:val=\"-1\"/></w:numPr>", false},
        {"<w:numPr><w:numId w:val=\"+\"/></w:numPr>", false},   {"<w:numPr><w:numId w:val=\"3a\"/></w:numPr>", false},
        {"<w:numPr><w:numId/></w:numPr>", false},               {"<w:pStyle w:val=\"x\"/>", false},
    };
    for (const auto& [xml, expected] : ppr) EXPECT_EQ(is_list_paragraph(xml), expected) << xml;
    {
        ReadTablesGuard guard;
        guard.install_list_instance_ids({7});
        EXPECT_FALSE(is_list_paragraph("<w:numPr><w:numId w:val=\"3\"/></w:numPr>"));
        EXPECT_TRUE(is_list_paragraph("<w:numPr><w:numId w:val=\"7\"/></w:numPr>"));
    }
    EXPECT_TRUE(is_list_paragraph("<w:numPr><w:numId w:val=\"3\"/></w:numPr>"));
}

struct BodyCase {
    std::string what;
    std::string body;
    std::string expected;
};

void expect_bodies(const std::vector<BodyCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(describe_body(rich_package(c.body)), c.expected) << c.what;
}

TEST(DocxReaderRuns, FormattingBreaksAndPictures) {
    expect_bodies({
        {"formatting", p(r("a", "<w:b/><w:i/><w:u w:val=\"single\"/><w:strike/><w:sz w:val=\"28\"/><w:color w:val=\"FF0000\"/>"
                              "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Times\"/><w:highlight w:val=\"yellow\"/><w:vertAlign w:val=\"superscript\"/>")),
         "P[a{b,i,u,s,sz=28,color=FF0000,font=Arial,hl=yellow,sup}]"},
        {"values that read as absent",
         p(r("a", "<w:color w:val=\"AUTO\"/><w:highlight w:val=\"None\"/><w:u w:val=\"none\"/><w:sz w:val=\"0\"/>"
                  "<w:vertAlign w:val=\"Superscript\"/><w:b w:val=\"0\"/><w:rFonts w:ascii=\"\" w:hAnsi=\"Times\"/>")),
         "P[a{font=Times}]"},
        {"underline None in capitals underlines", p(r("a", "<w:u w:val=\"None\"/>")), "P[a{u}]"},
        {"hyperlink character style", p(r("a", "<w:rStyle w:val=\"Link\"/>")), "P[a{linkstyle}]"},
        {"tab, breaks of three kinds",
         p("<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/>"
           "<w:br w:type=\"column\"/><w:t>d</w:t><w:br/></w:r>"),
         "P[a\tb{b}|<br>|c{b}|<page>|<col>|d{b}|<br>]"},
        {"a lone page break keeps an empty formatted run", p("<w:r><w:rPr><w:i/></w:rPr><w:br w:type=\"page\"/></w:r>"),
         "P[{i}|<page>]"},
        {"deleted text outside a revision reads as text", p("<w:r><w:delText>x</w:delText></w:r>"), "P[x]"},
        {"a run without children", p("<w:r><w:rPr><w:b/></w:rPr></w:r>"), "P[{b}]"},
        {"a picture alone becomes a block", p(picture_run("rId5", "0", "500000")),
         "I(word/media/image1.png 914400x500000)"},
        {"a picture beside text stays after the paragraph",
         p(r("antes") + picture_run("rId5", "10", "20", "Logo")),
         "P[antes|#{img=word/media/image1.png}]"},
        {"text and a picture in one run", p("<w:r><w:t>a</w:t>" + picture_run("rId5").substr(5)),
         "P[a] I(word/media/image1.png 100x200)"},
        {"a picture of an unknown relationship stays as raw XML after its paragraph",
         p(r("a") + picture_run("rId404")), "P[a|] X(unknown)"},
    });
}

TEST(DocxReaderRuns, KeptPictureStaysInItsRunWhenTheParagraphHasText) {
    auto parsed = parse_docx(rich_package(p(picture_run("rId5", "10", "20", "Logo") + r("legenda"))));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(describe(parsed->document.blocks), "P[#{img=word/media/image1.png}|legenda]");
    const Image& image = *std::get<Paragraph>(parsed->document.blocks[0].value).runs[0].inline_image;
    EXPECT_EQ(image.image_id, docx_media_key("rId5", kPng));
    EXPECT_EQ(image.mime_type, "image/png");
    EXPECT_EQ(image.alt, "Logo");
    EXPECT_EQ(image.width_emu, 10u);
    EXPECT_EQ(parsed->media_bytes.at(image.image_id), kPng);
}

TEST(DocxReaderParagraphs, HeadingsListsRevisionsAndSections) {
    const std::string ins = "<w:ins w:id=\"1\" w:author=\"Ana\" w:date=\"2024-05-01T10:00:00Z\">" + r("novo") +
                            "<w:commentRangeStart w:id=\"1\"/></w:ins>";
    const std::string del = "<w:del w:id=\"2\" w:author=\"\" w:date=\"1970-01-01T00:00:00Z\"><w:r><w:delText>velho</w:delText></w:r></w:del>";
    expect_bodies({
        {"built-in, table and custom heading styles",
         p(r("a"), "<w:pStyle w:val=\"Heading2\"/>") + p(r("b"), "<w:pStyle w:val=\"heading2\"/>") +
             p(r("c"), "<w:pStyle w:val=\"Titulo\"/>") + p(r("d"), "<w:pStyle w:val=\"Custom\"/>") +
             p(r("e"), "<w:pStyle w:val=\"Normal\"/>"),
         "H2[a] H2(heading2)[b] H2(Titulo)[c] P(Custom)[d] P[e]"},
        {"alignment, indent and spacing",
         p(r("a"), "<w:jc w:val=\"both\"/><w:ind w:left=\"720\" w:hanging=\"360\"/><w:spacing w:before=\"0\" w:line=\"0\"/>") +
             p(r("b"), "<w:jc w:val=\"distribute\"/><w:ind w:leftChars=\"2\"/>"),
         "P^3<720,h360>~0/-/-[a] P^0[b]"},
        {"lists group by instance and kind",
         list_p("a", 1) + list_p("b", 1, 1) + list_p("c", 3) + list_p("d", 2) + list_p("e", 0) + list_p("f", 5),
         "L(bullet #1)[0:a;1:b] L(bullet #3)[0:c] L(numbered #2)[0:d] P[e] P[f]"},
        {"a table between list items splits the list",
         list_p("a", 1) + table({{cell(p(r("x")))}}) + list_p("b", 1),
         "L(bullet #1)[0:a] T[[P[x]]] L(bullet #1)[0:b]"},
        {"a list item with a picture flushes its list",
         list_p("a", 1) + p(picture_run("rId5"), "<w:numPr><w:numId w:val=\"1\"/></w:numPr>") + list_p("b", 1),
         "L(bullet #1)[0:a;0:] I(word/media/image1.png 100x200) L(bullet #1)[0:b]"},
        {"list numbering wins over a heading style",
         p(r("a"), "<w:pStyle w:val=\"Heading1\"/><w:numPr><w:numId w:val=\"2\"/></w:numPr>"), "L(numbered #2)[0:a]"},
        {"tracked changes", p(r("x") + ins + del), "P[x|novo{ins:Ana@2024-05-01T10:00:00Z}|velho{del:}]"},
        {"hyperlinks by relationship, anchor and unknown id",
         p("<w:hyperlink r:id=\"rId6\">" + r("site") + "</w:hyperlink><w:hyperlink w:anchor=\"cap1\">" + r("cap") +
           "</w:hyperlink><w:hyperlink r:id=\"rId404\">" + r("nada") + "</w:hyperlink>"),
         "P[site{href=https://exemplo.com/a?x=1&y=2}|cap{href=#cap1}|nada]"},
        {"bookmarks mark run positions",
         p("<w:bookmarkStart w:id=\"4\" w:name=\"marca\"/>" + r("a") + "<w:bookmarkEnd w:id=\"4\"/>"),
         "P[a] bm<marca@0 bm>4@1"},
        {"section break after a paragraph with text and after list items",
         list_p("a", 1) + p(r("fim"), "<w:sectPr><w:pgSz w:w=\"100\" w:h=\"200\"/></w:sectPr>") +
             p("", "<w:sectPr/>") + p(r("último")),
         "L(bullet #1)[0:a] P[fim] S* S* P[último]"},
        {"a section paragraph of a list item", list_p("a", 1) + p(r("b"), "<w:numPr><w:numId w:val=\"1\"/></w:numPr><w:sectPr/>"),
         "L(bullet #1)[0:a;0:b] S*"},
        {"a picture only paragraph with a bookmark keeps an empty paragraph",
         p("<w:bookmarkStart w:id=\"1\" w:name=\"f\"/>" + picture_run("rId5")),
         "P[] bm<f@0 I(word/media/image1.png 100x200)"},
    });
}

TEST(DocxReaderParagraphs, CommentsInsideRevisionsAreReported) {
    const std::string body =
        p("<w:ins w:author=\"A\"><w:commentRangeStart w:id=\"1\"/>" + r("x") + "<w:commentRangeEnd w:id=\"1\"/></w:ins>"
          "<w:del w:author=\"B\"><w:commentRangeStart w:id=\"2\"/></w:del>");
    FidelityScope scope;
    ASSERT_TRUE(parse_docx(rich_package(body)).has_value());
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 3u);
    for (const auto& warning : report) EXPECT_EQ(warning.kind, "comentario_em_revisao_descartado");
    EXPECT_NE(report[0].detail.find("trecho inserido"), std::string::npos);
    EXPECT_NE(report[2].detail.find("trecho excluído"), std::string::npos);
}

TEST(DocxReaderTables, CellsMergesAndContentControls) {
    const std::string borders =
        "<w:tcBorders><w:top w:val=\"double\" w:sz=\"99999999999\" w:space=\"300\"/><w:left w:color=\"\"/></w:tcBorders>";
    expect_bodies({
        {"spans, merges, widths and fills",
         table({{cell(p(r("a")), "<w:gridSpan w:val=\"2\"/><w:tcW w:w=\"2400\" w:type=\"dxa\"/><w:shd w:fill=\"#FF0000\"/>"),
                 cell(p(r("b")), "<w:gridSpan w:val=\"1\"/><w:vMerge w:val=\"restart\"/><w:tcW w:w=\"50\" w:type=\"pct\"/>")},
                {cell(p(r("c")), "<w:shd w:fill=\"AUTO\"/><w:tcW w:w=\"0\" w:type=\"dxa\"/>"),
                 cell(p(""), "<w:vMerge/><w:shd w:fill=\"##\"/>")}}),
         "T[[span2:w2400:fillFF0000:P[a];vr:P[b]]/[P[c];vc:P[]]]"},
        {"a list in a cell before a nested table",
         table({{cell(list_p("a", 1) + table({{cell(p(r("x")))}}) + p(r("z")))}}),
         "T[[L(bullet #1)[0:a] T[[P[x]]] P[z]]]"},
        {"a body content control is kept whole with the blocks read from it; one in a cell stays in the cell",
         "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + p(r("dentro")) + table({{cell(p(r("c")))}}) +
             "</w:sdtContent></w:sdt>" + p(r("fora")) +
             table({{cell("<w:sdt><w:sdtContent>" + p(r("na célula")) + "</w:sdtContent></w:sdt>")}}),
         "X(content_control){P[dentro] T[[P[c]]]} P[fora] T[[P[na célula]]]"},
    });

    auto parsed = parse_docx(rich_package(table({{cell(p(r("a")), borders)}})));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    const TableCell& c = std::get<Table>(parsed->document.blocks.at(0).value).rows.at(0).cells.at(0);
    ASSERT_TRUE(c.borders.has_value());
    EXPECT_EQ(c.borders->top->style, parse_border_style("double"));
    EXPECT_EQ(c.borders->top->width_eighths_pt, 4294967295u);
    EXPECT_EQ(c.borders->top->space_pt, 255u);
    EXPECT_EQ(c.borders->left->style, parse_border_style("single"));
    EXPECT_EQ(c.borders->left->width_eighths_pt, 4u);
    EXPECT_EQ(c.borders->left->color, "");
    EXPECT_FALSE(c.borders->bottom.has_value());
}

// Each fallback the reader takes is logged with its text, and the reading goes on as stated.
TEST(DocxReaderPipeline, FallbacksAreLoggedAndTheReadGoesOn) {
    struct Case {
        std::string what;
        std::string body;
        std::string expected;
        std::string warning;
    };
    std::string deep;
    for (int i = 0; i < 9; ++i) deep += "<w:tbl><w:tr><w:tc>" + p(r(std::to_string(i)));
    for (int i = 0; i < 9; ++i) deep += "</w:tc></w:tr></w:tbl>";
    const std::vector<Case> cases = {
        {"unknown justification", p(r("a"), "<w:jc w:val=\"distribute\"/>"), "P^0[a]",
         "valor de justificação não reconhecido — alinhamento à esquerda"},
        {"picture of an unknown relationship", p(picture_run("rId77")), "X(unknown)",
         "rId do drawing não encontrado entre as imagens do pacote — imagem perdida"},
        {"section properties the raw scan cannot pair",
         p(r("a"), "<x:sectPr xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"), "P[a] S",
         "número de w:sectPr de parágrafo difere entre a varredura crua e a leitura estruturada"},
        // What stays of the chain is checked by the nesting test.
        {"table nested too deep", deep, "",
         "sub-tabela alem da profundidade maxima (8) descartada"},
        {"table of contents in a cell",
         table({{cell("<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/></w:docPartObj>"
                      "</w:sdtPr><w:sdtContent>" + p(r("toc")) + "</w:sdtContent></w:sdt>" + p(r("resto")))}}),
         "T[[P[resto]]]", "conteúdo em célula não-suportado (toc) — ignorado"},
        {"a body child of another kind", "<w:altChunk r:id=\"rId9\"/>" + p(r("a")), "P[a]",
         "tipo de filho do body não suportado — ignorado"},
    };
    auto& log = storage::testing::LogCapture::instance();
    for (const auto& c : cases) {
        const std::string read = describe_body(rich_package(c.body));
        if (!c.expected.empty()) {
            EXPECT_EQ(read, c.expected) << c.what;
        }
        EXPECT_NE(log.text().find(c.warning), std::string::npos) << c.what;
    }
}

// Tables in cells and content controls in cells count on one depth: eight levels are kept, the
// ninth is dropped and reported once.
TEST(DocxReaderTables, NestingDepthIsBoundedAcrossTablesAndControls) {
    struct Case {
        std::string what;
        std::string open;
        std::string close;
    };
    const std::vector<Case> cases = {
        {"tables", "<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>"},
        {"tables and controls alternating", "<w:tbl><w:tr><w:tc><w:sdt><w:sdtContent>",
         "</w:sdtContent></w:sdt></w:tc></w:tr></w:tbl>"},
    };
    for (const auto& c : cases) {
        std::string body;
        for (int i = 0; i < 12; ++i) body += c.open + p(r(std::to_string(i)));
        for (int i = 0; i < 12; ++i) body += c.close;
        FidelityScope scope;
        auto parsed = parse_docx(rich_package(body));
        ASSERT_TRUE(parsed.has_value()) << c.what;
        const std::string text = describe(parsed->document.blocks);
        EXPECT_NE(text.find("P[3]"), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.find("P[11]"), std::string::npos) << c.what << ": " << text;
        const auto report = scope.take_fidelity_report();
        ASSERT_EQ(report.size(), 1u) << c.what;
        EXPECT_EQ(report[0].kind, "conteudo_aninhado_descartado") << c.what;
    }
    // Plain tables: depths 0 to 7 are all there.
    std::string body;
    for (int i = 0; i < 9; ++i) body += "<w:tbl><w:tr><w:tc>" + p(r(std::to_string(i)));
    for (int i = 0; i < 9; ++i) body += "</w:tc></w:tr></w:tbl>";
    const std::string text = describe_body(rich_package(body));
    EXPECT_NE(text.find("P[7]"), std::string::npos) << text;
    EXPECT_EQ(text.find("P[8]"), std::string::npos) << text;
}

TEST(DocxReaderPipeline, SectionXmlPairsWithSectionParagraphs) {
    const std::string sect_a = "<w:sectPr><w:pgSz w:w=\"100\"/><w:sectPrChange w:id=\"1\"><w:sectPr/></w:sectPrChange></w:sectPr>";
    const std::string sect_b = "<w:sectPr w:rsidR=\"1\"/>";
    const std::string xml = "<w:body>" + p(r("a"), sect_a) + p("", sect_b) + "<w:sectPr><w:pgSz/></w:sectPr>\n</w:body>";
    EXPECT_EQ(paragraph_sect_pr_xmls(xml), (std::vector<std::string>{sect_a, sect_b}));

    auto parsed = parse_docx(rich_package(p(r("a"), sect_a) + p("", sect_b) + "<w:sectPr><w:pgSz w:w=\"300\" w:h=\"400\"/></w:sectPr>"));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    const auto& blocks = parsed->document.blocks;
    ASSERT_EQ(describe(blocks), "P[a] S* S*");
    EXPECT_EQ(std::get<SectionBreak>(blocks[1].value).sect_pr_xml, sect_a);
    EXPECT_EQ(std::get<SectionBreak>(blocks[2].value).sect_pr_xml, sect_b);
    ASSERT_EQ(parsed->document.sections.size(), 3u);
    EXPECT_EQ(parsed->document.sections[2].properties.page_size.width_twips, 300);
}

TEST(DocxReaderPipeline, CustomXmlEntriesAndMissingSecondaryParts) {
    const std::string bytes = package(p(r("a"), "<w:pStyle w:val=\"Titulo\"/>") + list_p("b", 1),
                                      relationship("rIdN", "numbering", "numbering.xml") +
                                          relationship("rIdS", "styles", "styles.xml"),
                                      {{"customXml/item2.xml", "<b/>"},
                                       {"customXml/item1.xml", "<a>12</a>"},
                                       {"word/numbering.xml", "<w:numbering"},
                                       {"word/styles.xml", styles_part().substr(0, 120)},
                                       {"word/_rels/header1.xml.rels", "<Relationships><Relationship Id="}});
    auto parsed = parse_docx(bytes);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->document.custom_xml_entries,
              (std::vector<CustomXmlEntry>{{"customXml/item1.xml", 9}, {"customXml/item2.xml", 4}}));
    // Broken numbering and styles parts: the list paragraph is an ordinary one, the custom
    // heading style an ordinary style.
    EXPECT_EQ(describe(parsed->document.blocks), "P(Titulo)[a] P[b]");
    EXPECT_TRUE(parsed->document.numbering.empty());
}

TEST(DocxReaderPipeline, ThreadTablesAreTheReadsOwnAndRestored) {
    const std::string with_styles = rich_package(p(r("a"), "<w:pStyle w:val=\"Titulo\"/>"));
    ReadTablesGuard outer;
    outer.install_heading_styles({{"Externo", 4}});
    outer.install_list_instance_ids({42});
    EXPECT_EQ(describe_body(with_styles), "H2(Titulo)[a]");
    EXPECT_FALSE(parse_docx("não é zip").has_value());
    EXPECT_EQ(is_heading_style("Externo"), std::uint8_t{4});
    EXPECT_FALSE(is_heading_style("Titulo").has_value());
    EXPECT_TRUE(is_list_paragraph("<w:numPr><w:numId w:val=\"42\"/></w:numPr>"));

    // Another thread's read sees only its own styles.
    std::string other;
    std::thread worker([&] { other = describe_body(rich_package(p(r("b"), "<w:pStyle w:val=\"Externo\"/>"))); });
    worker.join();
    EXPECT_EQ(other, "P(Externo)[b]");
}

std::string big_entry_package(std::uint64_t size) {
    // A stored entry whose header declares more than the ceiling: the reader refuses it before
    // inflating anything.
    zip::Writer writer(time::system_clock());
    (void)writer.add("[Content_Types].xml", "<Types/>");
    (void)writer.add("_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/document.xml")));
    std::string body = document_xml("");
    (void)writer.add("word/document.xml", body + std::string(size - body.size(), ' '));
    return writer.finish().value();
}

TEST(DocxReaderPipeline, BadAndHostileInput) {
    const std::string good = rich_package(p(r("texto")) + table({{cell(p(r("c")))}}));
    struct Case {
        std::string what;
        std::string bytes;
        std::string message_part;
    };
    std::vector<Case> cases = {
        {"not a ZIP", "PK-nada", "o arquivo não é um pacote OOXML"},
        {"no main part", zip_of({{"_rels/.rels", relationships("")}}), "o pacote não tem part principal"},
        {"main part not well-formed", package("<w:p></w:r>"), "não é um documento bem-formado"},
    };
    for (int i = 1; i <= 10; ++i) {
        const std::size_t cut = good.size() * static_cast<std::size_t>(i) / 11;
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut), ""});
    }
    for (const auto& c : cases) {
        ReadTablesGuard outer;
        outer.install_heading_styles({{"Antes", 1}});
        const auto parsed = parse_docx(c.bytes);
        ASSERT_FALSE(parsed.has_value()) << c.what;
        EXPECT_NE(parsed.error().find(c.message_part), std::string::npos) << c.what << ": " << parsed.error();
        EXPECT_EQ(is_heading_style("Antes"), std::uint8_t{1}) << c.what;
    }
}

TEST(DocxReaderPipeline, EntryPastTheCeilingIsAZipBomb) {
    // Highly compressible: a few MiB on disk, 1 GiB and a bit once inflated.
    const std::string bytes = big_entry_package((std::uint64_t{1} << 30) + 4096);
    const auto parsed = parse_docx(bytes);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_NE(parsed.error().find("possível ZIP bomb"), std::string::npos) << parsed.error();
}

TEST(DocxReaderPipeline, LargeParagraphReadsInLinearTime) {
    auto time_for = [](std::size_t chars) {
        const std::string text(chars, 'a');
        const std::string bytes = package(p(r(text)));
        const auto start = std::chrono::steady_clock::now();
        const auto parsed = parse_docx(bytes);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(parsed.has_value());
        if (parsed) {
            EXPECT_EQ(std::get<Paragraph>(parsed->document.blocks.at(0).value).runs.at(0).text.size(), chars);
        }
        return std::chrono::duration<double>(elapsed).count();
    };
    // Best of two each, and a bound far below the hundredfold a quadratic read would take, so that
    // a machine busy with other tests does not fail a linear read.
    const double small = std::min(time_for(5'000'000), time_for(5'000'000));
    const double large = std::min(time_for(50'000'000), time_for(50'000'000));
    EXPECT_LT(large, small * 40 + 1.0) << small << " s for 5 MB, " << large << " s for 50 MB";
}

TEST(DocxReaderPipeline, TenThousandNestedTablesDoNotCrash) {
    std::string body;
    body.reserve(10'000 * 60);
    for (int i = 0; i < 10'000; ++i) body += "<w:tbl><w:tr><w:tc><w:p/>";
    for (int i = 0; i < 10'000; ++i) body += "</w:tc></w:tr></w:tbl>";
    FidelityScope scope;
    const auto parsed = parse_docx(package(body + p(r("depois"))));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->document.blocks.size(), 2u);
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "conteudo_aninhado_descartado");
}

}  // namespace
}  // namespace ondrel::docs::reader
