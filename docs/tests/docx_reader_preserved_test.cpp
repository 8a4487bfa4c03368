#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/preservation/header_footer_refs.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docx_reader_support.hpp"
#include "storage/tests/log_capture.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::reader {
namespace preserved_reading_test {

using namespace wml::testing;
using reader::testing::describe;

const std::string kLogoPng = std::string("\x89PNG\r\n\x1a\n", 8) + "logo";

std::string para(std::string_view inner) { return "<w:p>" + std::string(inner) + "</w:p>"; }
std::string text_run(std::string_view t) { return "<w:r><w:t>" + std::string(t) + "</w:t></w:r>"; }
std::string in_run(std::string_view inner) { return "<w:r>" + std::string(inner) + "</w:r>"; }

std::string anchored(std::string_view rid, std::string_view name) {
    return "<w:drawing><wp:anchor behindDoc=\"0\"><wp:positionH relativeFrom=\"page\"><wp:posOffset>10</wp:posOffset>"
           "</wp:positionH><wp:extent cx=\"100\" cy=\"50\"/><wp:wrapSquare/><wp:docPr id=\"1\" name=\"" +
           std::string(name) + "\" descr=\"Logo\"/><a:graphic><pic:pic><a:blip r:embed=\"" + std::string(rid) +
           "\"/></pic:pic></a:graphic></wp:anchor></w:drawing>";
}

std::string chart(std::string_view name) {
    return "<w:drawing><wp:anchor><wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"2\" name=\"" + std::string(name) +
           "\"/><a:graphic><a:graphicData><c:chart r:id=\"rIdC\"/></a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

std::string cropped(std::string_view rid) {
    return "<w:drawing><wp:inline><wp:extent cx=\"30\" cy=\"40\"/><wp:docPr id=\"3\" name=\"c\"/><a:graphic><pic:pic>"
           "<a:blip r:embed=\"" + std::string(rid) + "\"/><a:srcRect l=\"5\"/></pic:pic></a:graphic></wp:inline></w:drawing>";
}

const std::string kTextBoxParagraph =
    para(text_run("t") + in_run("<w:drawing><wp:anchor><wps:wsp><wps:txbx><w:txbxContent>" + para(text_run("caixa")) +
                                "</w:txbxContent></wps:txbx></wps:wsp></wp:anchor></w:drawing>"));
const std::string kMathParagraph = para("<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>");

std::string with_picture(std::string_view body) {
    return package(body, relationship("rId5", "image", "media/logo.png"), {{"word/media/logo.png", kLogoPng}});
}

ParsedDocx read_or_fail(const std::string& bytes) {
    auto parsed = parse_docx(bytes);
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error());
    return parsed ? std::move(*parsed) : ParsedDocx{};
}

const RawXml& raw_at(const std::vector<Block>& blocks, std::size_t i) { return std::get<RawXml>(blocks.at(i).value); }

TEST(DocxReaderPreserved, FragmentsLandWhereTheirElementsStood) {
    struct Case {
        std::string what;
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a chart alone takes the place of its empty paragraph", para(text_run("a")) + para(in_run(chart("c1"))),
         "P[a] X(chart)"},
        {"a chart beside text goes after its paragraph", para(text_run("a") + in_run(chart("c1"))) + para(text_run("b")),
         "P[a|] X(chart) P[b]"},
        {"an anchored picture goes before its paragraph", para(text_run("a")) + para(text_run("b") + in_run(anchored("rId5", "l"))),
         "P[a] X(anchored_image) P[b|]"},
        {"a cropped picture alone in a run among text is attached to that run",
         para(text_run("a") + in_run(cropped("rId5")) + text_run("b")), "P[a|#{img=word/media/logo.png}|b]"},
        {"a text box paragraph is kept whole in its place", para(text_run("a")) + kTextBoxParagraph + para(text_run("b")),
         "P[a] X(text_box) P[b]"},
        {"math between two list paragraphs is kept and splits nothing it should not",
         kMathParagraph + para(text_run("depois")), "X(math) P[depois]"},
        {"a field and math in one paragraph are kept once, as the field",
         para("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
              "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><m:oMath/>"),
         "X(complex_field)"},
        {"two kept drawings of one paragraph keep their order, and so do two anchored pictures",
         para(text_run("a") + in_run(chart("c1")) + in_run(chart("c2")) + in_run(anchored("rId5", "l1")) +
              in_run(anchored("rId5", "l2"))),
         "X(anchored_image) X(anchored_image) P[a||||] X(chart) X(chart)"},
    };
    for (const auto& c : cases) {
        const ParsedDocx parsed = read_or_fail(with_picture(c.body));
        EXPECT_EQ(describe(parsed.document.blocks), c.expected) << c.what;
    }

    // Document order of same-paragraph fragments, by their own XML.
    const ParsedDocx two = read_or_fail(with_picture(para(text_run("a") + in_run(chart("c1")) + in_run(chart("c2")) +
                                                          in_run(anchored("rId5", "l1")) + in_run(anchored("rId5", "l2")))));
    const auto& blocks = two.document.blocks;
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_NE(raw_at(blocks, 0).content.find("name=\"l1\""), std::string::npos);
    EXPECT_NE(raw_at(blocks, 1).content.find("name=\"l2\""), std::string::npos);
    EXPECT_NE(raw_at(blocks, 3).content.find("name=\"c1\""), std::string::npos);
    EXPECT_NE(raw_at(blocks, 4).content.find("name=\"c2\""), std::string::npos);
    // The runs that held the drawings stay, empty; the anchored picture carries its picture, placement, wrap and alt text.
    const RawXml& logo = raw_at(blocks, 0);
    ASSERT_TRUE(logo.image_ref.has_value());
    EXPECT_EQ(logo.image_ref->mime_type, "image/png");
    EXPECT_EQ(logo.image_ref->width_emu, 100u);
    EXPECT_EQ(logo.image_ref->pos_h_offset_emu, 10);
    EXPECT_EQ(logo.image_ref->rel_from_h, "page");
    EXPECT_EQ(logo.image_ref->alt, "Logo");
    EXPECT_EQ(logo.wrap, AnchorWrap::Square);
    EXPECT_TRUE(two.media_bytes.contains(logo.image_ref->image_id));

    // A floating picture whose relationship is missing keeps its XML and its wrap, with no picture.
    const ParsedDocx missing = read_or_fail(with_picture(para(text_run("a") + in_run(anchored("rId404", "x")))));
    ASSERT_EQ(missing.document.blocks.size(), 2u);
    const RawXml& lost = raw_at(missing.document.blocks, 0);
    EXPECT_NE(lost.content.find("rId404"), std::string::npos);
    EXPECT_FALSE(lost.image_ref.has_value());
    EXPECT_EQ(lost.wrap, AnchorWrap::Square);
}

TEST(DocxReaderPreserved, BlockContentControlsAreKeptWithTheirBlocks) {
    const std::string control =
        "<w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr><w:sdtContent>" + para(text_run("dentro")) + "</w:sdtContent></w:sdt>";
    const std::string row_wrapper = "<w:tbl><w:sdt><w:sdtContent><w:tr><w:tc>" + para(text_run("c")) +
                                    "</w:tc></w:tr></w:sdtContent></w:sdt></w:tbl>";
    const ParsedDocx parsed =
        read_or_fail(with_picture(para(text_run("a")) + control + row_wrapper + para(text_run("b"))));
    // The control wrapping a row stays with its table (its wrapper goes to the row), never at body level.
    EXPECT_EQ(describe(parsed.document.blocks), "P[a] X(content_control){P[dentro]} T[[P[c]]] P[b]");
    EXPECT_EQ(raw_at(parsed.document.blocks, 1).content, control);
    const Table& table = std::get<Table>(parsed.document.blocks.at(2).value);
    ASSERT_TRUE(table.rows.at(0).raw_sdt_wrapper_xml.has_value());
}

TEST(DocxReaderPreserved, HeaderAndFooterSlots) {
    const std::string sect =
        "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"rH2\"/><w:headerReference r:id=\"rH1\"/>"
        "<w:footerReference w:type=\"first\" r:id=\"rF1\"/><w:titlePg/></w:sectPr>";
    const std::string header_ns = std::string(kNamespaces);
    const std::string header1 = "<w:hdr" + header_ns + ">" + para(text_run("cabeçalho") + in_run(anchored("rIdL", "logo"))) +
                                kTextBoxParagraph + "</w:hdr>";
    const std::string header2 = "<w:hdr" + header_ns + ">" + para(text_run("par")) + "</w:hdr>";
    const std::string footer1 = "<w:ftr" + header_ns + "><w:sdt><w:sdtPr><w:docPartObj/></w:sdtPr><w:sdtContent>" +
                                para(text_run("página")) + "</w:sdtContent></w:sdt><w:tbl><w:tblPr><w:tblStyle w:val=\"T\"/>"
                                "</w:tblPr><w:tr><w:tc>" + para(text_run("célula")) + "</w:tc></w:tr></w:tbl></w:ftr>";
    const std::string bytes = package(
        para(text_run("corpo")) + sect,
        relationship("rH1", "header", "header1.xml") + relationship("rH2", "header", "header2.xml") +
            relationship("rF1", "footer", "footer1.xml"),
        {{"word/header1.xml", header1},
         {"word/_rels/header1.xml.rels", relationships(relationship("rIdL", "image", "media/logo.png"))},
         {"word/media/logo.png", kLogoPng},
         {"word/header2.xml", header2},
         {"word/footer1.xml", footer1}});
    const ParsedDocx parsed = read_or_fail(bytes);
    const Document& d = parsed.document;
    // The logo goes before its paragraph, the text box paragraph stays whole once.
    EXPECT_EQ(describe(d.header_variants.default_), "X(anchored_image) P[cabeçalho|] X(text_box)");
    EXPECT_EQ(describe(d.header_variants.even), "P[par]");
    EXPECT_TRUE(d.header_variants.first.empty());
    EXPECT_EQ(describe(d.footer_variants.first), "X(content_control){P[página]} T[[P[célula]]]");
    EXPECT_TRUE(d.footer_variants.default_.empty());
    // The front end's single header and footer are the first variants that hold something.
    EXPECT_EQ(d.headers, d.header_variants.default_);
    EXPECT_EQ(d.footers, d.footer_variants.first);
    // The header's picture resolves through the header's own relationships.
    const RawXml& logo = raw_at(d.header_variants.default_, 0);
    ASSERT_TRUE(logo.image_ref.has_value());
    EXPECT_TRUE(parsed.media_bytes.contains(logo.image_ref->image_id));
    // The footer table got its raw properties.
    EXPECT_TRUE(std::get<Table>(d.footer_variants.first.at(1).value).raw_tbl_pr_xml.has_value());

    // A header named by the first section only is the one the last section shows.
    const ParsedDocx inherited = read_or_fail(package(
        para("<w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH1\"/></w:sectPr></w:pPr>") +
            para(text_run("segunda")) + "<w:sectPr/>",
        relationship("rH1", "header", "header1.xml"), {{"word/header1.xml", header2}}));
    EXPECT_EQ(describe(inherited.document.headers), "P[par]");

    // A referenced part missing from the package leaves its slot empty; the read goes on.
    const ParsedDocx missing = read_or_fail(package(para(text_run("x")) + "<w:sectPr><w:headerReference r:id=\"rH1\"/></w:sectPr>",
                                                    relationship("rH1", "header", "header9.xml")));
    EXPECT_TRUE(missing.document.headers.empty());
}

TEST(DocxReaderPreserved, HeaderFooterReferencesOfTheLastSection) {
    const std::string rels = relationships(relationship("rId7", "header", "header1.xml") +
                                           relationship("rId8", "header", "header2.xml") +
                                           relationship("rId9", "footer", "/word/footer3.xml"));
    struct Case {
        std::string what;
        std::string sect_pr;
        preservation::HeaderFooterTriple headers;
    };
    const std::vector<Case> cases = {
        {"a missing type is default; even from its own reference",
         "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"rId8\"/><w:headerReference r:id=\"rId7\"/></w:sectPr>",
         {"word/header1.xml", std::nullopt, "word/header2.xml"}},
        {"the first reference of a type wins, even without a target",
         "<w:sectPr><w:headerReference r:id=\"rIdX\"/><w:headerReference r:id=\"rId7\"/></w:sectPr>", {}},
        {"a reference without r:id is dropped", "<w:sectPr><w:headerReference w:type=\"first\"/></w:sectPr>", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preservation::header_footer_refs_by_type(c.sect_pr, "w:headerReference", rels), c.headers) << c.what;
    }
    // The last section's own references win; a type it does not name comes from the nearest
    // earlier section that does, never from inside a tracked change.
    const std::string first = para("<w:pPr><w:sectPr><w:headerReference r:id=\"rId7\"/>"
                                   "<w:footerReference r:id=\"rId7\"/></w:sectPr></w:pPr>");
    const std::string second = para("<w:pPr><w:sectPr><w:headerReference r:id=\"rId8\"/><w:sectPrChange><w:sectPr>"
                                    "<w:headerReference w:type=\"even\" r:id=\"rId8\"/></w:sectPr></w:sectPrChange>"
                                    "</w:sectPr></w:pPr>");
    const std::string bytes = package(first + second + "<w:sectPr><w:footerReference r:id=\"rId9\"/></w:sectPr>",
                                      relationship("rId7", "header", "header1.xml") +
                                          relationship("rId8", "header", "header2.xml") +
                                          relationship("rId9", "footer", "/word/footer3.xml"));
    const auto refs = preservation::header_footer_refs_of_document(bytes);
    EXPECT_EQ(refs.headers, (preservation::HeaderFooterTriple{"word/header2.xml", std::nullopt, std::nullopt}));
    EXPECT_EQ(refs.footers.default_, "word/footer3.xml");
    EXPECT_EQ(preservation::header_footer_refs_of_document("not a zip"), preservation::HeaderFooterRefs{});
}

}  // namespace preserved_reading_test
}  // namespace ondrel::docs::reader
