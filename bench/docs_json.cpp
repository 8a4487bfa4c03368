// The JSON form of a document: the body of the 200-page document that
// bench/docs_wml_make_200_pages.py writes (a heading, four paragraphs of three runs, a bulleted and
// a numbered item per page, a 4x4 table every fourth page), built in the model, written and read
// back; beside it the engine's generic parse and write of the same text.
//
//   build/release/bench/bench_docs_json blocks [iterations] [out.json]
//   build/release/bench/bench_docs_json document [iterations] [out.json]
//   build/release/bench/bench_docs_json document FILE.json
//
// `blocks` times the body alone; `document` the whole document record around it (styles with
// their cascade, numbering, sections, notes and comments), and beside it Python's json.loads and
// json.dumps of the same text, run by Debian's python3 in the same run. Given a JSON file instead
// of a count, `document` reads that document text and writes it back to standard output.
//
// With out.json the written text is saved, for a whole-process comparison with Python's
// json.loads / json.dumps of the same file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "best_time.hpp"
#include "docs_bench_text.hpp"
#include "docs/model/block.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace {

using namespace ondrel::docs;
using ondrel::bench::best_ms;
using ondrel::bench::sentence;

Run run_of(std::string text) {
    Run run;
    run.text = std::move(text);
    return run;
}

ListItem item_of(std::string text) {
    ListItem item;
    item.runs.push_back(run_of(std::move(text)));
    return item;
}

std::vector<Block> body_of_200_pages() {
    std::vector<Block> blocks;
    for (std::size_t page = 0; page < 212; ++page) {
        Heading heading;
        heading.level = page % 10 == 0 ? 1 : 2;
        std::string title = "Capítulo ";
        title += std::to_string(page + 1);
        heading.runs.push_back(run_of(std::move(title)));
        blocks.push_back(Block{std::move(heading)});
        for (std::size_t k = 0; k < 4; ++k) {
            Paragraph p;
            p.runs.push_back(run_of(sentence(page + k, 40) + " "));
            Run bold = run_of(sentence(page * 3 + k, 12));
            bold.bold = true;
            p.runs.push_back(bold);
            std::string tail_text = " ";
            tail_text += sentence(page * 5 + k, 30);
            Run tail = run_of(std::move(tail_text));
            tail.italic = k % 2 == 0;
            tail.size = 22;
            p.runs.push_back(tail);
            blocks.push_back(Block{std::move(p)});
        }
        blocks.push_back(Block{List{ListKind::Bullet, {item_of(sentence(page, 10))}, 1}});
        blocks.push_back(Block{List{ListKind::Numbered, {item_of(sentence(page + 1, 10))}, 2}});
        if (page % 4 == 0) {
            Table t;
            for (int i = 0; i < 4; ++i) {
                TableRow row;
                for (int j = 0; j < 4; ++j) {
                    TableCell cell;
                    Paragraph text;
                    text.runs.push_back(run_of(std::to_string(page) + "." + std::to_string(i) + "." + std::to_string(j)));
                    cell.blocks.push_back(Block{std::move(text)});
                    row.cells.push_back(std::move(cell));
                }
                t.rows.push_back(std::move(row));
            }
            blocks.push_back(Block{std::move(t)});
        }
    }
    return blocks;
}

int blocks_mode(int iterations, const char* out_path) {
    const std::vector<Block> body = body_of_200_pages();
    std::string text;
    serialize_blocks(text, body);
    if (out_path != nullptr) std::ofstream(out_path, std::ios::binary) << text;

    const auto tree = ondrel::serde::parse_json(text);
    if (!tree) {
        std::fprintf(stderr, "%s\n", tree.error().message().c_str());
        return 1;
    }
    const auto back = deserialize_blocks(*tree);
    if (!back || *back != body) {
        std::fprintf(stderr, "o corpo lido de volta difere do escrito\n");
        return 1;
    }

    std::size_t sink = 0;
    const double write_model = best_ms(iterations, [&] {
        std::string out;
        serialize_blocks(out, body);
        sink += out.size();
    });
    const double write_tree = best_ms(iterations, [&] { sink += ondrel::serde::to_json_text(*tree).size(); });
    const double parse_tree = best_ms(iterations, [&] { sink += ondrel::serde::parse_json(text).has_value(); });
    const double read_tree = best_ms(iterations, [&] { sink += deserialize_blocks(*tree)->size(); });
    const double read_text = best_ms(iterations, [&] {
        sink += ondrel::serde::from_json_text<std::vector<Block>>(text)->size();
    });

    std::printf("%zu blocos, %zu bytes de JSON, melhor de %d (%zu)\n", body.size(), text.size(), iterations,
                sink % 10);
    std::printf("escrever o modelo:             %8.2f ms\n", write_model);
    std::printf("escrever a árvore genérica:    %8.2f ms\n", write_tree);
    std::printf("analisar o texto em árvore:    %8.2f ms\n", parse_tree);
    std::printf("ler o modelo da árvore:        %8.2f ms\n", read_tree);
    std::printf("ler o modelo do texto:         %8.2f ms\n", read_text);
    return 0;
}

// The styles, numbering, sections, notes and comments of a document of that size: the 20 styles
// its text uses with their resolved formats, two list numberings of nine levels, one section with
// its three headers, a note and a comment thread every tenth page.
Document document_of_200_pages() {
    Document d;
    d.blocks = body_of_200_pages();
    const char* style_ids[] = {"Normal", "Title", "Subtitle", "Heading1", "Heading2", "Heading3", "ListBullet",
                               "ListNumber", "TableGrid", "Caption", "Quote", "IntenseQuote", "FootnoteText",
                               "Header", "Footer", "Hyperlink", "Strong", "Emphasis", "NoSpacing", "TOC1"};
    for (const char* id : style_ids) {
        StyleDefinition style;
        style.style_id = id;
        style.name = id;
        style.based_on = std::string_view(id) == "Normal" ? std::nullopt : std::optional<std::string>("Normal");
        style.run_props_xml = R"(<w:rFonts w:asciiTheme="minorHAnsi"/><w:sz w:val="22"/>)";
        style.para_props_xml = R"(<w:spacing w:after="160" w:line="259" w:lineRule="auto"/>)";
        d.styles.push_back(style);
        StyleFormat format;
        format.spacing = ParagraphSpacing{std::nullopt, 160, 259, LineRule::Auto};
        format.size = 22;
        format.font_family = "Calibri";
        d.style_cascade[id] = format;
    }
    d.styles_preamble = StylesPreamble{"<w:docDefaults/>", "<w:latentStyles/>", std::nullopt};
    d.doc_defaults = DocDefaults{"Calibri", 22, 259, LineRule::Auto, 160};
    for (std::uint64_t id : {1u, 2u}) {
        auto& levels = d.numbering[id];
        for (std::uint8_t level = 0; level < 9; ++level) {
            levels.push_back(NumberingLevel{level, id == 1 ? "bullet" : "decimal", id == 1 ? "•" : "%1.", 1,
                                            Indent{720 * (level + 1), std::nullopt, std::nullopt, 360}, "tab",
                                            std::nullopt});
        }
    }
    Section section;
    section.properties = SectionProperties{};
    for (auto kind : {HeaderFooterKind::Default, HeaderFooterKind::First, HeaderFooterKind::Even}) {
        section.headers.push_back(SectionHeaderFooter{kind, "rId1", "header1.xml"});
    }
    d.sections.push_back(section);
    Paragraph header;
    header.runs.push_back(run_of("Relatório"));
    d.header_variants.default_.push_back(Block{std::move(header)});
    for (std::uint32_t page = 0; page < 212; page += 10) {
        d.footnotes.push_back(Footnote{page + 1, sentence(page, 12)});
        Comment comment;
        comment.id = std::to_string(page);
        comment.author = "Ana";
        comment.date = "2024-05-01T10:00:00Z";
        comment.text = sentence(page, 8);
        comment.range_paragraph_index = page * 6;
        d.comments.push_back(comment);
        Comment reply = comment;
        reply.id += "r";
        reply.parent_id = comment.id;
        d.comments.push_back(reply);
    }
    return d;
}

// Python's best time of json.loads and json.dumps of the file, in milliseconds, or -1 each.
void python_times(const std::string& path, int iterations, double& loads, double& dumps) {
    loads = dumps = -1;
    const std::string command =
        "/usr/bin/python3 -c 'import json, sys, time\n"
        "text = open(sys.argv[1], encoding=\"utf-8\").read()\n"
        "n = int(sys.argv[2]); best_l = best_d = 1e300\n"
        "for _ in range(n):\n"
        "    t = time.perf_counter(); v = json.loads(text); best_l = min(best_l, time.perf_counter() - t)\n"
        "    t = time.perf_counter(); json.dumps(v, ensure_ascii=False, separators=(\",\", \":\")); "
        "best_d = min(best_d, time.perf_counter() - t)\n"
        "print(best_l * 1000, best_d * 1000)' " +
        path + " " + std::to_string(iterations);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return;
    if (std::fscanf(pipe, "%lf %lf", &loads, &dumps) != 2) loads = dumps = -1;
    pclose(pipe);
}

int document_mode(int iterations, const char* out_path) {
    const Document document = document_of_200_pages();
    std::string text;
    serialize_document(text, document);
    const std::string path = out_path != nullptr ? out_path : "/tmp/bench_docs_json_document.json";
    std::ofstream(path, std::ios::binary) << text;

    const auto tree = ondrel::serde::parse_json(text);
    if (!tree) {
        std::fprintf(stderr, "%s\n", tree.error().message().c_str());
        return 1;
    }
    const auto back = deserialize_document(*tree);
    if (!back || *back != document) {
        std::fprintf(stderr, "o documento lido de volta difere do escrito\n");
        return 1;
    }

    std::size_t sink = 0;
    const double write_model = best_ms(iterations, [&] {
        std::string out;
        serialize_document(out, document);
        sink += out.size();
    });
    const double write_tree = best_ms(iterations, [&] { sink += ondrel::serde::to_json_text(*tree).size(); });
    const double parse_tree = best_ms(iterations, [&] { sink += ondrel::serde::parse_json(text).has_value(); });
    const double read_tree = best_ms(iterations, [&] { sink += deserialize_document(*tree)->blocks.size(); });
    double loads = 0;
    double dumps = 0;
    python_times(path, iterations, loads, dumps);

    std::printf("documento de %zu blocos, %zu bytes de JSON, melhor de %d (%zu)\n", document.blocks.size(),
                text.size(), iterations, sink % 10);
    std::printf("escrever o modelo:             %8.2f ms\n", write_model);
    std::printf("escrever a árvore genérica:    %8.2f ms\n", write_tree);
    std::printf("analisar o texto em árvore:    %8.2f ms\n", parse_tree);
    std::printf("ler o modelo da árvore:        %8.2f ms\n", read_tree);
    std::printf("python json.loads:             %8.2f ms\n", loads);
    std::printf("python json.dumps:             %8.2f ms\n", dumps);
    return 0;
}

// Reads a document text and writes it back, as the commands that take and return one do.
int document_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "não foi possível ler %s\n", path);
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const auto tree = ondrel::serde::parse_json(buffer.str());
    if (!tree) {
        std::fprintf(stderr, "%s\n", tree.error().message().c_str());
        return 1;
    }
    const auto document = deserialize_document(*tree);
    if (!document) {
        std::fprintf(stderr, "%s\n", document.error().message().c_str());
        return 1;
    }
    std::string out;
    serialize_document(out, *document);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    if (mode == "blocks") return blocks_mode(iterations, argc > 3 ? argv[3] : nullptr);
    if (mode == "document" && argc > 2 && std::string_view(argv[2]).ends_with(".json")) return document_file(argv[2]);
    if (mode == "document") return document_mode(iterations, argc > 3 ? argv[3] : nullptr);
    std::fprintf(stderr, "uso: %s blocks|document [iterações] [saída.json] | document ARQUIVO.json\n", argv[0]);
    return 2;
}
