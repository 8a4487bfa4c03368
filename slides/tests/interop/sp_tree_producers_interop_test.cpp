// Shape trees written by independent producers: a flat ODF presentation converted by
// LibreOffice Impress, and markdown converted by pandoc. For every slide, layout and master part
// each a:t text must come back, in order, from the model's runs or a raw shape's XML, and every
// p:sp must become one text or raw shape; then the features the sources hold are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/tests/temp_dir.hpp"
#include "core/text/ascii.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/tests/interop/office_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::run;
using test::write_text;

// The a:t texts and the number of p:sp elements of a part, read straight from its XML.
struct PartFacts {
    std::vector<std::string> texts;
    std::size_t sp_count = 0;
};

PartFacts facts_of(std::string_view xml) {
    PartFacts facts;
    xml::Reader reader(xml);
    bool in_t = false;
    for (auto event = reader.next(); event && event->kind != xml::EventKind::EndOfInput; event = reader.next()) {
        if (event->is_tag("sp") && event->prefix() == "p") ++facts.sp_count;
        if (event->kind == xml::EventKind::StartTag && event->name == "a:t") {
            in_t = true;
            facts.texts.emplace_back();
        }
        if (event->kind == xml::EventKind::EndTag && event->name == "a:t") in_t = false;
        if (in_t && event->kind == xml::EventKind::Text) facts.texts.back() += xml::unescape(event->body);
    }
    return facts;
}

// The texts the model holds, in shape order: run texts of text shapes, a:t texts of raw shapes.
void model_texts(const std::vector<Shape>& shapes, std::vector<std::string>& out, std::size_t& sp_shapes) {
    for (const auto& shape : shapes) {
        if (const auto* text = std::get_if<Shape::Text>(&shape.value)) {
            ++sp_shapes;
            for (const auto& paragraph : text->paragraphs) {
                for (const auto& run : paragraph.runs) {
                    if (!run.line_break) out.push_back(run.text);
                }
            }
        } else if (const auto* raw = std::get_if<Shape::CustomGeometry>(&shape.value)) {
            ++sp_shapes;
            const auto facts = facts_of(raw->raw_xml);
            out.insert(out.end(), facts.texts.begin(), facts.texts.end());
        }
    }
}

// Reads every slide, layout and master part of the package and checks texts and shape counts;
// returns the slide parts' reads by name.
void check_package(const std::filesystem::path& path, std::map<std::string, SpTreeRead>& slides) {
    auto archive = zip::Archive::open_file(path);
    ASSERT_TRUE(archive.has_value());
    const std::regex part_name(R"(ppt/(slides|slideLayouts|slideMasters)/[A-Za-z]+[0-9]+\.xml)");
    std::size_t parts = 0;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        const std::string name = archive->entries()[i].name;
        if (!std::regex_match(name, part_name)) continue;
        ++parts;
        auto bytes = archive->read_up_to(i, 64 << 20);
        ASSERT_TRUE(bytes.has_value()) << name;
        ASSERT_TRUE(bytes->complete) << name;
        const std::string& xml = bytes->bytes;
        auto read = parse_sp_tree(xml, {});
        ASSERT_TRUE(read.has_value()) << name << ": " << (read ? "" : read.error());
        const auto facts = facts_of(xml);
        std::vector<std::string> texts;
        std::size_t sp_shapes = 0;
        model_texts(read->shapes, texts, sp_shapes);
        EXPECT_EQ(texts, facts.texts) << name;
        EXPECT_EQ(sp_shapes, facts.sp_count) << name;
        if (name.starts_with("ppt/slides/")) slides.emplace(name, std::move(*read));
    }
    EXPECT_GE(parts, 3u) << "a slide, a layout and a master at least";
}

const slides::Run* find_run(const SpTreeRead& read, std::string_view text) {
    for (const auto& shape : read.shapes) {
        if (const auto* t = std::get_if<Shape::Text>(&shape.value)) {
            for (const auto& paragraph : t->paragraphs) {
                for (const auto& run : paragraph.runs) {
                    if (run.text == text) return &run;
                }
            }
        }
    }
    return nullptr;
}

const Paragraph* paragraph_with(const SpTreeRead& read, std::string_view text) {
    for (const auto& shape : read.shapes) {
        if (const auto* t = std::get_if<Shape::Text>(&shape.value)) {
            for (const auto& paragraph : t->paragraphs) {
                for (const auto& run : paragraph.runs) {
                    if (run.text == text) return &paragraph;
                }
            }
        }
    }
    return nullptr;
}

constexpr std::string_view kDeck = R"FODP(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:styles><draw:gradient draw:name="g1" draw:style="linear" draw:start-color="#ff0000" draw:end-color="#0000ff" draw:angle="0" draw:border="0%"/></office:styles>
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
<style:style style:name="T3" style:family="text"><style:text-properties fo:color="#ff0000"/></style:style>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="g1"/></style:style>
</office:automatic-styles>
<office:body><office:presentation><draw:page draw:name="p1">
<draw:frame svg:x="1cm" svg:y="1cm" svg:width="10cm" svg:height="5cm"><draw:text-box>
<text:p>Simples <text:span text:style-name="T1">Negrito</text:span> <text:span text:style-name="T2">Itálico</text:span> <text:span text:style-name="T3">Vermelho</text:span></text:p>
<text:p>Antes<text:line-break/>Depois</text:p>
<text:list><text:list-item><text:p>Item um</text:p></text:list-item><text:list-item><text:p>Item dois</text:p></text:list-item></text:list>
<text:p>Slide <text:page-number>1</text:page-number></text:p>
</draw:text-box></draw:frame>
<draw:frame draw:transform="rotate (0.5235987756) translate (3cm 10cm)" svg:width="6cm" svg:height="2cm"><draw:text-box><text:p>Girado</text:p></draw:text-box></draw:frame>
<draw:ellipse draw:style-name="gr1" svg:x="15cm" svg:y="8cm" svg:width="6cm" svg:height="4cm"/>
</draw:page></office:presentation></office:body></office:document>
)FODP";

TEST(SpTreeProducers, ImpressExport) {
    const testing::TempDir dir;
    write_text(dir / "deck.fodp", std::string(kDeck));
    const auto converted = test::soffice_convert(dir.path(), "deck.fodp", "pptx");
    ASSERT_TRUE(std::filesystem::exists(dir / "out" / "deck.pptx")) << converted.output;
    std::map<std::string, SpTreeRead> slides;
    check_package(dir / "out" / "deck.pptx", slides);
    ASSERT_TRUE(slides.contains("ppt/slides/slide1.xml"));
    const auto& slide = slides.at("ppt/slides/slide1.xml");

    const slides::Run* bold = find_run(slide, "Negrito");
    const slides::Run* italic = find_run(slide, "Itálico");
    const slides::Run* red = find_run(slide, "Vermelho");
    ASSERT_TRUE(bold && italic && red);
    EXPECT_TRUE(bold->bold && !bold->italic);
    EXPECT_TRUE(italic->italic && !italic->bold);
    EXPECT_EQ(text::ascii_lower(red->color.value_or("")), "ff0000");

    const Paragraph* broken = paragraph_with(slide, "Antes");
    ASSERT_NE(broken, nullptr);
    ASSERT_EQ(broken->runs.size(), 3u);
    EXPECT_TRUE(broken->runs[1].line_break);
    EXPECT_EQ(broken->runs[2].text, "Depois");

    const Paragraph* item = paragraph_with(slide, "Item um");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->bullet_style && std::holds_alternative<BulletStyle::Char>(item->bullet_style->value));

    const Paragraph* numbered = paragraph_with(slide, "Slide ");
    ASSERT_NE(numbered, nullptr);
    ASSERT_EQ(numbered->runs.size(), 2u);
    ASSERT_TRUE(numbered->runs[1].field);
    EXPECT_EQ(numbered->runs[1].field->type, "slidenum");

    bool rotated = false;
    bool gradient_ellipse = false;
    for (const auto& shape : slide.shapes) {
        if (const auto* t = std::get_if<Shape::Text>(&shape.value)) rotated = rotated || t->position.rot_60k != 0;
        if (const auto* raw = std::get_if<Shape::CustomGeometry>(&shape.value)) {
            gradient_ellipse = raw->raw_xml.find("prst=\"ellipse\"") != std::string::npos && raw->fill &&
                               std::holds_alternative<Fill::Gradient>(raw->fill->value) &&
                               std::get<Fill::Gradient>(raw->fill->value).stops.size() == 2;
        }
    }
    EXPECT_TRUE(rotated);
    EXPECT_TRUE(gradient_ellipse);
}

TEST(SpTreeProducers, PandocMarkdown) {
    const testing::TempDir dir;
    write_text(dir / "deck.md",
               "# Primeiro título\n\n- um\n- dois com [ligação](https://example.org/a?b=1&c=2)\n\n"
               "# Segundo título\n\n1. número\n2. outro\n");
    const auto converted = run("cd " + dir.path().string() + " && timeout 120 pandoc deck.md -o deck.pptx");
    ASSERT_EQ(converted.status, 0) << converted.output;
    std::map<std::string, SpTreeRead> slides;
    check_package(dir / "deck.pptx", slides);
    ASSERT_FALSE(slides.empty());

    bool first_title = false;
    bool second_title = false;
    const slides::Run* link = nullptr;
    for (const auto& [name, read] : slides) {
        first_title = first_title || find_run(read, "Primeiro título");
        second_title = second_title || find_run(read, "Segundo título");
        if (!link) link = find_run(read, "ligação");
    }
    EXPECT_TRUE(first_title && second_title);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->hyperlink);
    const auto* url = std::get_if<Hyperlink::Url>(&link->hyperlink->value);
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->href.starts_with("__rid:")) << "resolved later through the slide's relationships";
}

}  // namespace
}  // namespace ondrel::slides
