// The JSON form of a whole presentation: a generated 200-slide deck (per slide eight text shapes
// of four paragraphs of three runs, two pictures, a 4x4 table, a chart with a 20 KB workbook side
// part, notes, a kept timing and a transition), written and read back; beside it simdjson's DOM
// parse of the same text, in the same run.
//
//   build/release/bench/bench_slides_json [iterations] [out.json]
//
// With out.json the written text is saved, for a whole-process comparison with another reader.
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "best_time.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"

namespace {

using namespace ondrel::slides;
using ondrel::bench::best_ms;
namespace serde = ondrel::serde;

Position box(std::int64_t i) { return Position{914400 * i, 457200 * i, 2743200, 914400, 0, false, false, std::nullopt}; }

Shape text_shape(std::size_t slide, std::size_t n) {
    Shape::Text text;
    text.position = box(static_cast<std::int64_t>(n));
    text.source_id = static_cast<std::uint32_t>(n + 2);
    for (std::size_t p = 0; p < 4; ++p) {
        Paragraph paragraph;
        for (std::size_t r = 0; r < 3; ++r) {
            ondrel::slides::Run run;
            run.text = "Texto do diapositivo " + std::to_string(slide + 1) + ", parágrafo " + std::to_string(p + 1) + " ";
            run.bold = r == 1;
            if (r == 2) run.size_hundredths = 1800;
            paragraph.runs.push_back(std::move(run));
        }
        text.paragraphs.push_back(std::move(paragraph));
    }
    return Shape{std::move(text)};
}

Shape picture(std::size_t slide, std::size_t n) {
    Shape::Image image;
    image.position = box(static_cast<std::int64_t>(n));
    image.image_id = "img" + std::to_string(slide * 2 + n);
    image.mime_type = "image/png";
    image.source_path_in_zip = "ppt/media/image" + std::to_string(slide * 2 + n) + ".png";
    return Shape{std::move(image)};
}

Shape table() {
    Shape::Table t;
    t.position = box(3);
    for (int c = 0; c < 4; ++c) t.columns.push_back(TableColumn{1828800});
    for (int r = 0; r < 4; ++r) {
        TableRow row;
        row.height_emu = 370840;
        for (int c = 0; c < 4; ++c) {
            TableCell cell;
            Paragraph p;
            p.runs.push_back(ondrel::slides::Run{});
            p.runs.back().text = "Célula " + std::to_string(r) + "," + std::to_string(c);
            cell.text_blocks.push_back(std::move(p));
            row.cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    return Shape{std::move(t)};
}

Shape chart(std::size_t slide) {
    Shape::Chart c;
    c.position = box(4);
    c.chart_xml_path = "ppt/charts/chart" + std::to_string(slide + 1) + ".xml";
    c.chart_xml_raw = std::string(2000, 'x');
    c.chart_type = SlideChartType::Column;
    c.series.push_back(ChartSeries{"Vendas", {"T1", "T2", "T3", "T4"}, {3.5, 2.0, 4.25, 1.0}});
    ChartSidecar workbook;
    workbook.part_name = "ppt/embeddings/Microsoft_Excel_Worksheet" + std::to_string(slide + 1) + ".xlsx";
    workbook.bytes.resize(20 * 1024);
    for (std::size_t i = 0; i < workbook.bytes.size(); ++i) workbook.bytes[i] = static_cast<std::uint8_t>(i * 37 + slide);
    c.chart_sidecars.push_back(std::move(workbook));
    return Shape{std::move(c)};
}

Presentation deck() {
    Presentation p;
    for (std::size_t s = 0; s < 200; ++s) {
        Slide slide;
        for (std::size_t n = 0; n < 8; ++n) slide.shapes.push_back(text_shape(s, n));
        slide.shapes.push_back(picture(s, 0));
        slide.shapes.push_back(picture(s, 1));
        slide.shapes.push_back(table());
        slide.shapes.push_back(chart(s));
        slide.notes = NotesSlide{{}, std::nullopt, std::nullopt};
        Paragraph note;
        note.runs.push_back(ondrel::slides::Run{});
        note.runs.back().text = "Notas do orador para o diapositivo " + std::to_string(s + 1);
        slide.notes->text_blocks.push_back(std::move(note));
        slide.timing_xml = "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\"/></p:par></p:tnLst></p:timing>";
        slide.transition = SlideTransition{TransitionKind{TransitionKind::Push{"l"}}, 700, TransitionSpeed::Fast, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        slide.layout_id = "slideLayout2";
        p.slides.push_back(std::move(slide));
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 5;
    const Presentation presentation = deck();
    const std::string text = serialize_presentation(presentation);
    if (argc > 2) std::ofstream(argv[2], std::ios::binary) << text;
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("deck: 200 slides, %.1f MB of compact JSON; best of %d runs\n\n", mb, iterations);

    simdjson::dom::parser simd;
    const simdjson::padded_string padded(text);
    const double simd_ms = best_ms(iterations, [&] { (void)simd.parse(padded); });
    const double parse_ms = best_ms(iterations, [&] { (void)serde::parse_json(text); });
    const serde::Json tree = *serde::parse_json(text);
    const double tree_ms = best_ms(iterations, [&] { (void)deserialize_presentation(tree); });
    const double text_ms = best_ms(iterations, [&] { (void)serde::from_json_text<Presentation>(text); });
    const double sized_ms = best_ms(iterations, [&] { (void)serialize_presentation(presentation); });
    const double grown_ms = best_ms(iterations, [&] { (void)serde::to_json(presentation); });

    const auto row = [&](const char* what, double ms) {
        std::printf("%-44s %9.2f ms %8.0f MB/s %7.2fx simdjson\n", what, ms, mb / (ms / 1000), ms / simd_ms);
    };
    row("text to DOM (simdjson)", simd_ms);
    row("text to IPC value tree (ours)", parse_ms);
    row("tree to Presentation (command argument)", tree_ms);
    row("text to Presentation (direct)", text_ms);
    row("Presentation to text (sized buffer)", sized_ms);
    row("Presentation to text (growing buffer)", grown_ms);

    const auto back = deserialize_presentation(tree);
    if (!back || *back != presentation) std::printf("!! the presentation read back differs\n");
    return 0;
}
