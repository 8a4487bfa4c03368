// Whole decks written by independent producers read through read_pptx: a flat ODF presentation
// converted by LibreOffice Impress and a markdown deck converted by pandoc. The oracle is
// LibreOffice's own reading of each .pptx: its ODF export, parsed by a small Python script, gives
// per slide the paragraph texts, the pictures, the tables and the notes text, which the model must
// hold too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/tests/temp_dir.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/tests/interop/fixture_decks.hpp"
#include "slides/tests/interop/office_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::run;
using test::write_text;
using test::SlideFacts;
using test::oracle_facts;

std::string paragraph_text(const Paragraph& paragraph) {
    std::string text;
    for (const auto& run : paragraph.runs) {
        if (!run.line_break) text += run.text;
    }
    return text;
}

void add_paragraphs(const std::vector<Paragraph>& paragraphs, std::vector<std::string>& out) {
    for (const auto& paragraph : paragraphs) {
        if (std::string text = paragraph_text(paragraph); text.find_first_not_of(' ') != std::string::npos) {
            out.push_back(std::move(text));
        }
    }
}

// The a:t texts of each a:p of raw shape XML.
void add_raw_paragraphs(std::string_view xml_text, std::vector<std::string>& out) {
    xml::Reader reader(xml_text);
    std::string current;
    bool in_t = false;
    for (auto event = reader.next(); event && event->kind != xml::EventKind::EndOfInput; event = reader.next()) {
        if (event->kind == xml::EventKind::StartTag && event->name == "a:t") in_t = true;
        if (event->kind == xml::EventKind::EndTag && event->name == "a:t") in_t = false;
        if (in_t && event->kind == xml::EventKind::Text) current += xml::unescape(event->body);
        if (event->kind == xml::EventKind::EndTag && event->name == "a:p") {
            if (current.find_first_not_of(' ') != std::string::npos) out.push_back(current);
            current.clear();
        }
    }
}

struct ModelCounts {
    std::vector<std::string> texts;
    std::size_t pictures = 0;
    std::size_t tables = 0;
    std::size_t groups = 0;
    std::size_t connectors = 0;
};

void count_shapes(const std::vector<Shape>& shapes, const std::set<std::string>& master_images, ModelCounts& out) {
    for (const Shape& shape : shapes) {
        if (const auto* text = std::get_if<Shape::Text>(&shape.value)) add_paragraphs(text->paragraphs, out.texts);
        if (const auto* raw = std::get_if<Shape::CustomGeometry>(&shape.value)) add_raw_paragraphs(raw->raw_xml, out.texts);
        if (const auto* image = std::get_if<Shape::Image>(&shape.value)) {
            if (!master_images.contains(image->image_id)) ++out.pictures;
        }
        if (const auto* table = std::get_if<Shape::Table>(&shape.value)) {
            ++out.tables;
            for (const auto& row : table->rows) {
                for (const auto& cell : row.cells) add_paragraphs(cell.text_blocks, out.texts);
            }
        }
        if (std::holds_alternative<Shape::Connector>(shape.value)) ++out.connectors;
        if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            ++out.groups;
            count_shapes(group->children, master_images, out);
        }
    }
}

SlideFacts model_facts(const Slide& slide, const std::set<std::string>& master_images, ModelCounts* counts = nullptr) {
    ModelCounts model;
    count_shapes(slide.shapes, master_images, model);
    SlideFacts facts;
    facts.texts = model.texts;
    std::sort(facts.texts.begin(), facts.texts.end());
    facts.pictures = model.pictures;
    facts.tables = model.tables;
    if (slide.notes) add_paragraphs(slide.notes->text_blocks, facts.notes);
    if (counts != nullptr) *counts = std::move(model);
    return facts;
}

std::set<std::string> master_image_ids(const Presentation& presentation) {
    std::set<std::string> ids;
    if (!presentation.master) return ids;
    for (const Shape& shape : presentation.master->shapes) {
        if (const auto* image = std::get_if<Shape::Image>(&shape.value)) ids.insert(image->image_id);
    }
    return ids;
}

class PackageReaderInterop : public ::testing::Test {
protected:
    // Both producers' decks and LibreOffice's reading of them, made once for the suite.
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        const auto& dir = *dir_;
        made_ = test::make_fixture_decks(dir.path());
        oracle_ = test::soffice_convert(dir.path(), "impress.pptx pandoc.pptx", "fodp");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // The deck read by read_pptx, and the oracle's facts for it.
    static void read_deck(const std::string& name, PptxRead& read, std::vector<SlideFacts>& oracle) {
        ASSERT_TRUE(std::filesystem::exists(*dir_ / (name + ".pptx"))) << made_.output;
        ASSERT_TRUE(std::filesystem::exists(*dir_ / "out" / (name + ".fodp"))) << oracle_.output;
        auto result = read_pptx(test::file_bytes(*dir_ / (name + ".pptx")));
        ASSERT_TRUE(result.has_value()) << result.error().message();
        read = std::move(*result);
        test::expect_presentation_round_trip(read.first);
        oracle = oracle_facts(*dir_ / "oracle.py", *dir_ / "out" / (name + ".fodp"));
    }

    // LibreOffice's import keeps only the placeholders of a notes page, so notes it wrote itself as
    // a plain text box are compared with the source instead (compare_notes false).
    static void expect_oracle(const Presentation& presentation, const std::vector<SlideFacts>& oracle,
                              bool compare_notes) {
        ASSERT_EQ(presentation.slides.size(), oracle.size());
        const auto master_images = master_image_ids(presentation);
        for (std::size_t i = 0; i < oracle.size(); ++i) {
            SlideFacts ours = model_facts(presentation.slides[i], master_images);
            if (!compare_notes) ours.notes = oracle[i].notes;
            EXPECT_EQ(ours, oracle[i]) << "slide " << i + 1;
        }
    }

    static testing::TempDir* dir_;
    static test::Ran made_;
    static test::Ran oracle_;
};

testing::TempDir* PackageReaderInterop::dir_ = nullptr;
test::Ran PackageReaderInterop::made_;
test::Ran PackageReaderInterop::oracle_;

TEST_F(PackageReaderInterop, ImpressDeckMatchesLibreOfficesReading) {
    PptxRead read;
    std::vector<SlideFacts> oracle;
    read_deck("impress", read, oracle);
    const Presentation& presentation = read.first;
    expect_oracle(presentation, oracle, false);
    ASSERT_EQ(presentation.slides.size(), 3u);
    std::vector<std::string> notes;
    if (presentation.slides[0].notes) add_paragraphs(presentation.slides[0].notes->text_blocks, notes);
    EXPECT_EQ(notes, (std::vector<std::string>{"Lembrar dos números"}));
    EXPECT_FALSE(presentation.slides[1].notes && !presentation.slides[1].notes->text_blocks.empty());

    // The master's logo and bar come first on every slide, and the logo's bytes are in the map.
    ASSERT_TRUE(presentation.master.has_value());
    const auto master_images = master_image_ids(presentation);
    ASSERT_EQ(master_images.size(), 1u);
    EXPECT_EQ(read.second.count(*master_images.begin()), 1u);
    for (const Slide& slide : presentation.slides) {
        ASSERT_FALSE(slide.shapes.empty());
        const auto* logo = std::get_if<Shape::Image>(&slide.shapes.front().value);
        ASSERT_NE(logo, nullptr);
        EXPECT_TRUE(master_images.contains(logo->image_id));
    }
    EXPECT_TRUE(presentation.slides[0].transition_xml.has_value());
    EXPECT_TRUE(presentation.slides[0].transition.has_value());
    EXPECT_FALSE(presentation.slides[0].hidden);
    EXPECT_TRUE(presentation.slides[2].hidden);
    ModelCounts counts;
    model_facts(presentation.slides[1], master_images, &counts);
    EXPECT_EQ(counts.groups, 1u);
    EXPECT_EQ(counts.connectors, 1u);
    // 28 x 15.75 cm, as LibreOffice rounds them.
    EXPECT_NEAR(static_cast<double>(presentation.slide_width_emu), 10080000.0, 1000.0);
    EXPECT_NEAR(static_cast<double>(presentation.slide_height_emu), 5670000.0, 1000.0);
    EXPECT_FALSE(presentation.available_layouts.empty());
    EXPECT_EQ(presentation.layouts.size(), presentation.available_layouts.size());
}

TEST_F(PackageReaderInterop, PandocDeckMatchesLibreOfficesReading) {
    PptxRead read;
    std::vector<SlideFacts> oracle;
    read_deck("pandoc", read, oracle);
    const Presentation& presentation = read.first;
    expect_oracle(presentation, oracle, true);
    ASSERT_EQ(presentation.slides.size(), 3u);
    ASSERT_TRUE(presentation.slides[0].notes.has_value());

    // The link resolved through the slide's relationships.
    bool link_found = false;
    for (const Shape& shape : presentation.slides[0].shapes) {
        const auto* text = std::get_if<Shape::Text>(&shape.value);
        if (text == nullptr) continue;
        for (const auto& paragraph : text->paragraphs) {
            for (const auto& run : paragraph.runs) {
                if (run.text != "ligação" || !run.hyperlink) continue;
                const auto* url = std::get_if<Hyperlink::Url>(&run.hyperlink->value);
                link_found = url != nullptr && url->href == "https://example.org/a";
            }
        }
    }
    EXPECT_TRUE(link_found);
    EXPECT_EQ(read.second.size(), 1u) << "the one picture of the deck";
}

}  // namespace
}  // namespace ondrel::slides
