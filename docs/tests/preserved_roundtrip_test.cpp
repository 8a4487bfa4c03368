#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/passes/image_media_passes.hpp"
#include "docs/passes/inline_drawing.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/writer/writer_state.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs {
namespace preserved_roundtrip_test {

using namespace wml::testing;

const std::string kPicturePng = std::string("\x89PNG\r\n\x1a\n", 8) + "roundtrip-picture";

std::string para(std::string_view inner) { return "<w:p>" + std::string(inner) + "</w:p>"; }
std::string text_run(std::string_view t) { return "<w:r><w:t>" + std::string(t) + "</w:t></w:r>"; }

std::string floating(std::string_view rid, std::string_view name) {
    return "<w:drawing><wp:anchor behindDoc=\"0\" distT=\"0\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\">"
           "<wp:posOffset>100</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>100"
           "</wp:posOffset></wp:positionV><wp:extent cx=\"9525\" cy=\"9525\"/><wp:wrapNone/><wp:docPr id=\"7\" name=\"" +
           std::string(name) + "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:blipFill><a:blip r:embed=\"" + std::string(rid) +
           "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

std::string entry_text(std::string_view package_bytes, std::string_view name) {
    auto archive = zip::Archive::open_view(package_bytes);
    if (!archive) return {};
    auto bytes = read_docx_entry(*archive, name);
    return bytes ? *bytes : std::string();
}

void collect_raw(const std::vector<Block>& blocks, std::vector<std::string>& out) {
    for (const Block& block : blocks) {
        if (const auto* raw = std::get_if<RawXml>(&block.value)) out.push_back(raw->content);
    }
}

// Every raw_xml block read from a file is written back unchanged, in the body or its header.
TEST(PreservedRoundTrip, KeptXmlComesBackUnchanged) {
    const std::string math = para("<m:oMath><m:r><m:t>x+1</m:t></m:r></m:oMath>");
    const std::string field = para("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + text_run("hoje") +
                                   "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    const std::string control = "<w:sdt><w:sdtPr><w:alias w:val=\"bloco\"/></w:sdtPr><w:sdtContent>" + para(text_run("ctl")) +
                                "</w:sdtContent></w:sdt>";
    const std::string header = "<w:hdr" + std::string(kNamespaces) + ">" +
                               para(text_run("topo") + "<w:r>" + floating("rIdH", "logo") + "</w:r>") + "</w:hdr>";
    const std::string body = para(text_run("antes")) + math + field + control + para("<w:r>" + floating("rIdB", "foto") + "</w:r>") +
                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rHd\"/></w:sectPr>";
    const std::string source = package(
        body, relationship("rIdB", "image", "media/foto.png") + relationship("rHd", "header", "header1.xml"),
        {{"word/media/foto.png", kPicturePng},
         {"word/header1.xml", header},
         {"word/_rels/header1.xml.rels", relationships(relationship("rIdH", "image", "media/foto.png"))}});

    auto parsed = reader::parse_docx(source);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    for (auto& [key, bytes] : parsed->media_bytes) image_cache_insert("preserved-roundtrip", key, bytes);
    std::vector<std::string> body_raw;
    std::vector<std::string> header_raw;
    collect_raw(parsed->document.blocks, body_raw);
    collect_raw(parsed->document.headers, header_raw);
    ASSERT_EQ(body_raw.size(), 4u);
    ASSERT_EQ(header_raw.size(), 1u);

    FidelityScope scope;
    auto saved = api::write_docx(parsed->document, std::nullopt, nullptr);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const std::string document_xml = entry_text(*saved, "word/document.xml");
    for (const std::string& raw : body_raw) EXPECT_NE(document_xml.find(raw), std::string::npos) << raw;
    std::string headers_xml;
    auto archive = zip::Archive::open_view(*saved);
    ASSERT_TRUE(archive);
    for (const zip::Entry& entry : archive->entries()) {
        if (entry.name.starts_with("word/header")) headers_xml += entry_text(*saved, entry.name);
    }
    EXPECT_EQ(headers_xml.find("RawXmlMarker"), std::string::npos);
    for (const std::string& raw : header_raw) EXPECT_NE(headers_xml.find(raw), std::string::npos) << raw;

    // Both kept pictures resolve: their relationship exists and names a picture entry with the bytes.
    const std::string body_rels = entry_text(*saved, "word/_rels/document.xml.rels");
    EXPECT_NE(body_rels.find("Id=\"rIdB\""), std::string::npos) << body_rels;
    EXPECT_EQ(entry_text(*saved, "word/media/rIdB.png"), kPicturePng);
    bool header_picture = false;
    for (const zip::Entry& entry : archive->entries()) {
        if (entry.name.starts_with("word/_rels/header")) {
            header_picture = header_picture || entry_text(*saved, entry.name).find("Id=\"rIdH\"") != std::string::npos;
        }
    }
    EXPECT_TRUE(header_picture);
    EXPECT_NE(entry_text(*saved, "[Content_Types].xml").find("Extension=\"png\""), std::string::npos);

    // Read again, the same raw blocks come back.
    auto again = reader::parse_docx(*saved);
    ASSERT_TRUE(again.has_value()) << again.error();
    std::vector<std::string> body_again;
    collect_raw(again->document.blocks, body_again);
    EXPECT_EQ(body_again, body_raw);
}

TEST(PreservedRoundTrip, InlineDrawingMarkersBecomeTheirDrawings) {
    const std::vector<std::string> drawings = {"<w:drawing>0</w:drawing>", "<w:drawing>1</w:drawing>"};
    struct Case {
        std::string what;
        std::string xml;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the marker alone: the text element goes", "<w:r><w:t>__IDRW:0__</w:t></w:r>", "<w:r><w:drawing>0</w:drawing></w:r>"},
        {"text before stays, with its start tag", "<w:r><w:t xml:space=\"preserve\">abc __IDRW:1__</w:t></w:r>",
         "<w:r><w:t xml:space=\"preserve\">abc </w:t><w:drawing>1</w:drawing></w:r>"},
        {"a number past the list removes the marker only", "<w:r><w:t>a__IDRW:7__b</w:t></w:r>", "<w:r><w:t>ab</w:t></w:r>"},
        {"typed text without a closing __ in its element stays",
         "<w:r><w:t>__IDRW:x</w:t></w:r><w:r><w:t>__</w:t></w:r>", "<w:r><w:t>__IDRW:x</w:t></w:r><w:r><w:t>__</w:t></w:r>"},
    };
    for (const auto& c : cases) EXPECT_EQ(passes::replace_drawing_markers(c.xml, drawings), c.expected) << c.what;
    const std::string bytes = zip_of({{"word/document.xml", document_xml(para(text_run("sem marcador")))}});
    EXPECT_EQ(*passes::inline_drawing_pass(bytes, drawings), bytes);
    EXPECT_EQ(*passes::inline_drawing_pass("not a zip", {}), "not a zip");

    // A decorated picture read into its run comes back as its own drawing, with no marker text.
    const std::string cropped = "<w:drawing><wp:inline><wp:extent cx=\"30\" cy=\"40\"/><wp:docPr id=\"3\" name=\"c\" "
                                "descr=\"Gráfico\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdP\"/>"
                                "<a:srcRect l=\"5\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
    const std::string source = package(para(text_run("antes") + "<w:r>" + cropped + "</w:r>" + text_run("depois")),
                                       relationship("rIdP", "image", "media/p.png"), {{"word/media/p.png", kPicturePng}});
    auto parsed = reader::parse_docx(source);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    for (auto& [key, picture_bytes] : parsed->media_bytes) image_cache_insert("inline-drawing", key, picture_bytes);
    const auto& runs = std::get<Paragraph>(parsed->document.blocks.at(0).value).runs;
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_TRUE(runs[1].inline_drawing_xml.has_value());
    auto saved = api::write_docx(parsed->document, std::nullopt, nullptr);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const std::string xml = entry_text(*saved, "word/document.xml");
    EXPECT_EQ(xml.find("__IDRW"), std::string::npos) << xml;
    EXPECT_NE(xml.find(cropped), std::string::npos) << xml;
    EXPECT_NE(entry_text(*saved, "word/_rels/document.xml.rels").find("Id=\"rIdP\""), std::string::npos);
}

TEST(PreservedRoundTrip, PicturesOfKeptDrawingsAreListedMarkersFirst) {
    RawXmlImageRef logo;
    logo.image_id = "docx_logo";
    const auto raw = [](std::string content, std::optional<RawXmlImageRef> ref) {
        return Block{RawXml{std::move(content), RawXmlKind::AnchoredImage, std::move(ref), std::nullopt, std::nullopt}};
    };
    docs::Run attached;
    attached.inline_image = Image{.image_id = "docx_run", .mime_type = "image/png"};
    attached.inline_drawing_xml = "<w:drawing><a:blip r:embed=\"\" r:link=\"rId9\"/></w:drawing>";
    docs::Run bare = attached;
    bare.inline_drawing_xml = "<w:drawing/>";
    TableCell cell;
    cell.blocks = {raw("<a:blip r:embed=\"rIdCell\"/>", logo), Block{Paragraph{.runs = {attached}}}};
    const std::vector<Block> blocks = {
        Block{Paragraph{.runs = {attached, bare}}},
        raw("<a:blip r:embed=\"rIdTop\"/>", logo),
        raw("<a:blip r:embed=\"rIdNone\"/>", std::nullopt),
        Block{Table{.rows = {TableRow{.cells = {cell}}}}},
    };
    std::vector<const Block*> markers;
    writer::collect_marker_blocks(blocks, false, markers);
    const auto found = passes::preserved_drawing_image_refs(markers, blocks);
    // Raw blocks with a picture (a cell's included), then the runs of top-level paragraphs only.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].rel_id, "rIdTop");
    EXPECT_EQ(found[1].rel_id, "rIdCell");
    EXPECT_EQ(found[2].rel_id, "rId9");
    EXPECT_EQ(found[2].image.image_id, "docx_run");
    EXPECT_EQ(found[2].image.mime_type, "image/png");
}

TEST(PreservedRoundTrip, MissingPictureBytesAreReportedAndTheRestIsWritten) {
    const std::string part = para("<w:r>" + floating("rId9", "x") + "</w:r>");
    const std::string bytes = package(part);
    RawXmlImageRef ref;
    ref.image_id = "docx_nao_existe_00000000";
    ref.mime_type = "image/png";
    FidelityScope scope;
    auto out = passes::restore_anchored_image_media(bytes, "word/document.xml", "word/_rels/document.xml.rels",
                                                    {{"rId9", ref}}, "corpo do documento", std::nullopt);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, bytes);
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "imagem_ancorada_sem_arquivo");
    EXPECT_EQ(report[0].location, "corpo do documento");
}

TEST(PreservedRoundTrip, RestoringMediaKeepsSourceNamesAndSkipsWhatExists) {
    image_cache_insert("restore-test", "docx_k1", kPicturePng);
    RawXmlImageRef jpeg_ref;
    jpeg_ref.image_id = "docx_k1";
    jpeg_ref.mime_type = "IMAGE/JPG";
    RawXmlImageRef png_ref;
    png_ref.image_id = "docx_k1";
    const std::string part = para("<w:r>" + floating("rIdA", "a") + floating("rIdB", "b") + floating("rIdC", "c") + "</w:r>");
    const std::string bytes =
        zip_of({{"[Content_Types].xml", "<Types></Types>"},
                {"word/document.xml", document_xml(part)},
                {"word/_rels/document.xml.rels", "<Relationships xmlns=\"x\"/>"}});
    const std::string source_rels = relationships(relationship("rIdA", "image", "media/image3.jpg"));
    auto out = passes::restore_anchored_image_media(bytes, "word/document.xml", "word/_rels/document.xml.rels",
                                                    {{"rIdA", jpeg_ref}, {"rIdB", png_ref}, {"rIdB", png_ref}, {"rIdZ", png_ref}},
                                                    "corpo do documento", source_rels);
    ASSERT_TRUE(out.has_value()) << out.error();
    const std::string rels = entry_text(*out, "word/_rels/document.xml.rels");
    // The source's own name for rIdA (jpg and jpeg agree); a generated name for rIdB, once; rIdZ is not in the part.
    EXPECT_NE(rels.find("Id=\"rIdA\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                        "Target=\"media/image3.jpg\""),
              std::string::npos)
        << rels;
    EXPECT_NE(rels.find("Target=\"media/rIdB.png\""), std::string::npos) << rels;
    EXPECT_EQ(rels.find("rIdZ"), std::string::npos);
    EXPECT_EQ(rels.find("Id=\"rIdB\"", rels.find("Id=\"rIdB\"") + 1), std::string::npos);
    EXPECT_TRUE(rels.ends_with("</Relationships>"));
    EXPECT_EQ(entry_text(*out, "word/media/image3.jpg"), kPicturePng);
    const std::string types = entry_text(*out, "[Content_Types].xml");
    EXPECT_NE(types.find("Extension=\"jpg\""), std::string::npos) << types;
    EXPECT_NE(types.find("Extension=\"png\""), std::string::npos) << types;
    // Nothing missing: the input comes back as it is.
    auto again = passes::restore_anchored_image_media(*out, "word/document.xml", "word/_rels/document.xml.rels",
                                                      {{"rIdA", jpeg_ref}}, "corpo do documento", std::nullopt);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *out);
}

TEST(PreservedRoundTrip, CropAndAltTextPassesTouchOnlyWhatTheyChange) {
    const std::string picture = "<w:drawing><wp:inline><wp:docPr id=\"1\" name=\"p\"/><a:graphic><pic:pic><pic:blipFill>"
                                "<a:blip r:embed=\"rIdImage2\"/>\n<a:srcRect/></pic:blipFill></pic:pic></a:graphic>"
                                "</wp:inline></w:drawing>";
    const std::string with_children = "<w:drawing><a:blip r:embed=\"rIdImage3\"><a:extLst/></a:blip><a:srcRect/></w:drawing>";
    const std::string cropped = passes::apply_image_crops(picture + with_children,
                                                          {{"rIdImage2", ImageCrop{10000, 0, 5000, 0}},
                                                           {"rIdImage3", ImageCrop{1, 1, 1, 1}},
                                                           {"rIdImage2", ImageCrop{}}});
    EXPECT_NE(cropped.find("<a:srcRect l=\"10000\" r=\"5000\"/>"), std::string::npos) << cropped;
    EXPECT_NE(cropped.find(with_children), std::string::npos);

    // A header part with invalid UTF-8 that no record touches keeps its bytes.
    const std::string broken_header = "<w:hdr>\xFF</w:hdr>";
    const std::string bytes = zip_of({{"word/document.xml", document_xml(para("<w:r>" + picture + "</w:r>"))},
                                      {"word/header1.xml", broken_header}});
    EXPECT_EQ(*passes::image_crop_pass(bytes, {}), bytes);
    EXPECT_EQ(*passes::image_crop_pass(bytes, {{"rIdImage9", ImageCrop{1, 0, 0, 0}}}), bytes);
    auto alt = passes::image_alt_text_pass(bytes, {{"rIdImage2", std::string("Gráfico \"A\""), true}});
    ASSERT_TRUE(alt.has_value());
    EXPECT_EQ(entry_text(*alt, "word/header1.xml"), broken_header);
    const std::string document = entry_text(*alt, "word/document.xml");
    EXPECT_NE(document.find("descr=\"Gráfico &quot;A&quot;\""), std::string::npos) << document;
    EXPECT_NE(document.find("adec:decorative"), std::string::npos);
}

}  // namespace preserved_roundtrip_test
}  // namespace ondrel::docs
