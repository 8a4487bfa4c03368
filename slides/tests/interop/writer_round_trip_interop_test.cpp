// Written shape elements against an XML checker and the shape reader: escaping of any text,
// one preset shape of every kind, and every text and picture shape of decks that LibreOffice
// Impress and pandoc write. Each set of elements goes into one slide part with the standard
// namespaces; xmllint must accept it and reading it back must give the shapes written.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>

#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/tests/interop/office_fixture.hpp"
#include "slides/tests/interop/writer_fixture.hpp"
#include "slides/writer/shape_elements.hpp"

namespace ondrel::slides {
namespace {

using test::slide_part_around;
using test::xmllint_complaint;

// Characters XML 1.0 allows.
bool xml_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Random bytes weighted towards what breaks XML: controls, markup, CDATA ends, U+FFFE, surrogates
// encoded as UTF-8, stray continuation bytes, and ordinary text.
std::string hostile_text(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        "\x01", "\x0B", "\x1F", "\t", "\r", "\n", "\r\n", "<", ">", "&", "\"", "'", "]]>", "&amp;", "&#0;",
        "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\x80", "\xC3", "\xF4\x90\x80\x80",
        "a", "Ç", "ção", "€", "𝄞", " ", "<a:t>", "</p:sp>", "\x7F", "\xC2\x85"};
    std::uniform_int_distribution<std::size_t> count(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (std::size_t n = count(rng); n > 0; --n) text += pieces[pick(rng)];
    return text;
}

// What a reader must get back: the text decoded as UTF-8 (bad bytes as U+FFFD) less the
// characters XML does not allow.
std::string readable(std::string_view bytes) {
    const std::string decoded = text::to_utf8_lossy(bytes);
    std::string out;
    for (std::size_t at = 0; at < decoded.size();) {
        const char32_t c = text::next_code_point(decoded, at);
        if (xml_char(c)) text::append_utf8(out, c);
    }
    return out;
}

TEST(WriterRoundTrip, AnyTextGivesWellFormedXml) {
    std::mt19937 rng(20261217);
    std::vector<Shape::Text> shapes;
    for (int s = 0; s < 40; ++s) {
        Shape::Text shape;
        shape.position = {s, s, 100, 100, 0, false, false, std::nullopt};
        for (int p = 0; p < 3; ++p) {
            Paragraph paragraph;
            paragraph.bullet_style = BulletStyle{BulletStyle::Char{hostile_text(rng)}};
            for (int r = 0; r < 3; ++r) {
                slides::Run run;
                run.text = hostile_text(rng);
                run.font_face = hostile_text(rng);
                run.lang = hostile_text(rng);
                run.hyperlink = Hyperlink{Hyperlink::Url{"https://x.test/", hostile_text(rng)}};
                paragraph.runs.push_back(std::move(run));
            }
            shape.paragraphs.push_back(std::move(paragraph));
        }
        shapes.push_back(std::move(shape));
    }
    std::string elements;
    HyperlinkCollector collector;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        write_text_shape(elements, static_cast<std::uint32_t>(i + 2), shapes[i], collector);
    }
    const std::string part = slide_part_around(elements);
    ASSERT_EQ(xmllint_complaint(part), "");

    const auto read = parse_sp_tree_shapes(part, {});
    ASSERT_TRUE(read.has_value()) << read.error();
    ASSERT_EQ(read->size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto* back = std::get_if<Shape::Text>(&(*read)[i].value);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->paragraphs.size(), shapes[i].paragraphs.size());
        for (std::size_t p = 0; p < back->paragraphs.size(); ++p) {
            const auto& written = shapes[i].paragraphs[p];
            const auto& got = back->paragraphs[p];
            ASSERT_EQ(got.runs.size(), written.runs.size());
            for (std::size_t r = 0; r < got.runs.size(); ++r) {
                EXPECT_EQ(got.runs[r].text, readable(written.runs[r].text));
                EXPECT_EQ(got.runs[r].font_face.value_or(""), readable(*written.runs[r].font_face));  // an empty typeface reads as none
            }
        }
    }
}

TEST(WriterRoundTrip, EveryPresetKind) {
    std::string elements;
    HyperlinkCollector collector;
    for (std::size_t k = 0; k < geometric_kind_count; ++k) {
        Shape::Geometric shape;
        shape.kind = static_cast<GeometricKind>(k);
        shape.position = {static_cast<std::int64_t>(k) * 1000, 500, 0, 20000, 0, false, k % 2 == 1, std::nullopt};
        shape.fill_color = "4472C4";
        shape.fill_opacity = 60;
        shape.stroke_color = "#000000";
        shape.stroke_dash = "dash";
        shape.tail_end = LineEnd{"triangle", std::nullopt, std::nullopt};
        write_geometric_shape(elements, static_cast<std::uint32_t>(k + 2), shape, collector);
    }
    const std::string part = slide_part_around(elements);
    ASSERT_EQ(xmllint_complaint(part), "");
    const auto read = parse_sp_tree_shapes(part, {});
    ASSERT_TRUE(read.has_value()) << read.error();
    ASSERT_EQ(read->size(), geometric_kind_count);
    for (std::size_t k = 0; k < geometric_kind_count; ++k) {
        const auto* raw = std::get_if<Shape::CustomGeometry>(&(*read)[k].value);
        ASSERT_NE(raw, nullptr) << k;
        const std::string prst = "prst=\"" + std::string(preset_geometry_name(static_cast<GeometricKind>(k))) + "\"";
        EXPECT_NE(raw->raw_xml.find(prst), std::string::npos) << prst;
        EXPECT_EQ(raw->position.width_emu, 1) << prst;
        EXPECT_EQ(raw->position.flip_v, k % 2 == 1) << prst;
        ASSERT_TRUE(raw->fill) << prst;
        const auto* solid = std::get_if<Fill::Solid>(&raw->fill->value);
        ASSERT_NE(solid, nullptr) << prst;
    }
}

// Links written through the collector point at "rIdN"; the reader gives them back as "__rid:rIdN"
// placeholders. Put back the link each relationship was made for.
void relink_through(std::optional<Hyperlink>& link, const HyperlinkCollector& collector) {
    auto* url = link ? std::get_if<Hyperlink::Url>(&link->value) : nullptr;
    if (url == nullptr || !url->href.starts_with("__rid:")) return;
    const std::string id = url->href.substr(6);
    for (const auto& rel : collector.rels) {
        if (rel.id == id) url->href = rel.target;
    }
}

void relink_runs(std::vector<Paragraph>& paragraphs, const HyperlinkCollector& collector) {
    for (auto& paragraph : paragraphs) {
        for (auto& run : paragraph.runs) {
            relink_through(run.hyperlink, collector);
            relink_through(run.hyperlink_mouse_over, collector);
        }
    }
}

// Which part of two unequal shapes differs, for the failure message.
std::string describe_difference(const Shape& got, const Shape& expected) {
    const auto* a = std::get_if<Shape::Text>(&got.value);
    const auto* b = std::get_if<Shape::Text>(&expected.value);
    if (a == nullptr || b == nullptr) {
        const auto* x = std::get_if<Shape::Image>(&got.value);
        const auto* y = std::get_if<Shape::Image>(&expected.value);
        if (x == nullptr || y == nullptr) return " (kind)";
        std::string out;
        if (x->position != y->position) out += " position";
        if (x->image_id != y->image_id) out += " image_id " + x->image_id + "/" + y->image_id;
        if (x->blip_fill_extras_xml != y->blip_fill_extras_xml) out += " blip extras";
        if (x->geom_xml != y->geom_xml) out += " geom " + x->geom_xml.value_or("-") + "/" + y->geom_xml.value_or("-");
        if (x->mime_type != y->mime_type || x->source_path_in_zip != y->source_path_in_zip) {
            out += " mime/path " + x->mime_type + " " + x->source_path_in_zip + " / " + y->mime_type + " " + y->source_path_in_zip;
        }
        if (x->cust_data_xml != y->cust_data_xml || x->effect_list_xml != y->effect_list_xml) out += " raw";
        return out;
    }
    std::string out;
    if (a->position != b->position) out += " position";
    if (a->placeholder != b->placeholder) out += " placeholder";
    if (a->text_insets != b->text_insets) out += " text_insets";
    if (a->text_body_props != b->text_body_props) out += " text_body_props";
    if (a->text_warp != b->text_warp) out += " text_warp";
    if (a->fill != b->fill) out += " fill";
    if (a->raw != b->raw) {
        out += " raw [" + a->raw.fill_xml.value_or("-") + "|" + a->raw.line_xml.value_or("-") + "] vs [" +
               b->raw.fill_xml.value_or("-") + "|" + b->raw.line_xml.value_or("-") + "]";
    }
    if (a->hyperlink != b->hyperlink) out += " hyperlink";
    if (a->paragraphs.size() != b->paragraphs.size()) return out + " paragraph count";
    for (std::size_t p = 0; p < a->paragraphs.size(); ++p) {
        const Paragraph& x = a->paragraphs[p];
        const Paragraph& y = b->paragraphs[p];
        if (x.runs.size() != y.runs.size()) out += " run count of paragraph " + std::to_string(p);
        for (std::size_t r = 0; r < std::min(x.runs.size(), y.runs.size()); ++r) {
            const slides::Run& u = x.runs[r];
            const slides::Run& v = y.runs[r];
            if (u == v) continue;
            out += " run " + std::to_string(p) + "." + std::to_string(r) + ":";
            if (u.text != v.text) out += " text";
            if (u.lang != v.lang) out += " lang";
            if (u.color != v.color) out += " color " + u.color.value_or("-") + "/" + v.color.value_or("-");
            if (u.rpr_extra_children_xml != v.rpr_extra_children_xml) {
                out += " extras " + u.rpr_extra_children_xml.value_or("-") + " / " + v.rpr_extra_children_xml.value_or("-");
            }
            if (u.hyperlink != v.hyperlink) out += " link";
            if (u.font_face != v.font_face) out += " font";
            if (u.size_hundredths != v.size_hundredths || u.bold != v.bold || u.italic != v.italic) out += " attrs";
            if (u.field != v.field) out += " field";
        }
        Paragraph xs = x, ys = y;
        xs.runs.clear();
        ys.runs.clear();
        if (xs != ys) out += " properties of paragraph " + std::to_string(p);
    }
    return out;
}

// The relationship id a picture placeholder stands for ("__rid:rId3" gives "rId3").
std::string rid_of(std::string_view placeholder) {
    return std::string(placeholder.starts_with("__rid:") ? placeholder.substr(6) : placeholder);
}

// Writes every text and picture shape of a part and reads them back; returns how many there were.
std::size_t check_part(const std::string& name, const std::string& xml) {
    const auto read = parse_sp_tree_shapes(xml, {});
    EXPECT_TRUE(read.has_value()) << name;
    if (!read) return 0;
    std::vector<Shape> originals;
    std::string elements;
    HyperlinkCollector collector{.rels = {}, .next_number = 100, .slide_count = 10};
    std::uint32_t id = 2;
    for (const Shape& shape : *read) {
        if (const auto* text = std::get_if<Shape::Text>(&shape.value)) {
            write_text_shape(elements, id++, *text, collector);
            originals.push_back(shape);
        } else if (const auto* image = std::get_if<Shape::Image>(&shape.value)) {
            if (image->media_kind) continue;
            const std::optional<std::string> svg = image->svg_image_id ? std::optional(rid_of(*image->svg_image_id)) : std::nullopt;
            write_picture(elements, id++, *image, rid_of(image->source_path_in_zip), svg, std::nullopt, collector);
            originals.push_back(shape);
        }
    }
    const std::string part = slide_part_around(elements);
    EXPECT_EQ(xmllint_complaint(part), "") << name;
    auto back = parse_sp_tree_shapes(part, {});
    EXPECT_TRUE(back.has_value()) << name;
    if (!back) return originals.size();
    EXPECT_EQ(back->size(), originals.size()) << name;
    for (std::size_t i = 0; i < std::min(back->size(), originals.size()); ++i) {
        Shape got = (*back)[i];
        Shape expected = originals[i];
        test::clear_source_id(got);
        test::clear_source_id(expected);
        if (auto* text = std::get_if<Shape::Text>(&expected.value)) {
            for (auto& paragraph : text->paragraphs) {
                for (auto& run : paragraph.runs) run.lang = run.lang.value_or("pt-BR");  // the written default
            }
        }
        if (auto* text = std::get_if<Shape::Text>(&got.value)) {
            relink_runs(text->paragraphs, collector);
            relink_through(text->hyperlink, collector);
        }
        if (auto* image = std::get_if<Shape::Image>(&got.value)) relink_through(image->hyperlink, collector);
        EXPECT_TRUE(got == expected) << name << " shape " << i << describe_difference(got, expected);
    }
    return originals.size();
}

std::size_t check_package(const std::filesystem::path& path) {
    auto archive = zip::Archive::open_file(path);
    EXPECT_TRUE(archive.has_value()) << path;
    if (!archive) return 0;
    const std::regex part_name(R"(ppt/(slides|slideLayouts|slideMasters)/[A-Za-z]+[0-9]+\.xml)");
    std::size_t shapes = 0;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        const std::string name = archive->entries()[i].name;
        if (!std::regex_match(name, part_name)) continue;
        auto bytes = archive->read_up_to(i, 64 << 20);
        EXPECT_TRUE(bytes.has_value() && bytes->complete) << name;
        if (bytes) shapes += check_part(name, bytes->bytes);
    }
    return shapes;
}

constexpr std::string_view kWriterDeck = R"FODP(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" fo:font-size="28pt"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic" style:text-underline-style="solid" fo:color="#c00000"/></style:style>
<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:text-align="center" fo:margin-top="0.2cm"/></style:style>
</office:automatic-styles>
<office:body><office:presentation><draw:page draw:name="p1">
<draw:frame svg:x="1cm" svg:y="1cm" svg:width="12cm" svg:height="6cm"><draw:text-box>
<text:p text:style-name="P1">Simples &amp; &lt;marcado&gt; <text:span text:style-name="T1">Negrito</text:span> <text:span text:style-name="T2">Itálico "aspas"</text:span></text:p>
<text:p>Antes<text:line-break/>Depois<text:tab/>tab</text:p>
<text:list><text:list-item><text:p>Item um</text:p><text:list><text:list-item><text:p>Subitem</text:p></text:list-item></text:list></text:list-item></text:list>
<text:p>Ligação <text:a xlink:href="https://example.org/?a=1&amp;b=2">aqui</text:a> e slide <text:page-number>1</text:page-number></text:p>
</draw:text-box></draw:frame>
<draw:frame draw:transform="rotate (0.5235987756) translate (3cm 10cm)" svg:width="6cm" svg:height="2cm"><draw:text-box><text:p>Girado</text:p></draw:text-box></draw:frame>
<draw:frame svg:x="16cm" svg:y="1cm" svg:width="4cm" svg:height="3cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==</office:binary-data></draw:image></draw:frame>
</draw:page></office:presentation></office:body></office:document>
)FODP";

TEST(WriterRoundTrip, ImpressDeck) {
    const testing::TempDir dir;
    test::write_text(dir / "deck.fodp", std::string(kWriterDeck));
    const auto converted = test::soffice_convert(dir.path(), "deck.fodp", "pptx");
    ASSERT_TRUE(std::filesystem::exists(dir / "out" / "deck.pptx")) << converted.output;
    EXPECT_GE(check_package(dir / "out" / "deck.pptx"), 3u);
}

TEST(WriterRoundTrip, PandocDeck) {
    const testing::TempDir dir;
    test::write_text(dir / "deck.md",
                     "# Primeiro título\n\n- um **forte**\n- dois com [ligação](https://example.org/a?b=1&c=2)\n\n"
                     "# Segundo título\n\n1. número\n2. outro `código`\n\n::: notes\nNotas\n:::\n");
    const auto converted = test::run("cd " + dir.path().string() + " && timeout 120 pandoc deck.md -o deck.pptx");
    ASSERT_EQ(converted.status, 0) << converted.output;
    EXPECT_GE(check_package(dir / "deck.pptx"), 2u);
}

}  // namespace
}  // namespace ondrel::slides
