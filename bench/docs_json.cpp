// The JSON form of a document body: the body of the 200-page document that
// bench/docs_wml_make_200_pages.py writes (a heading, four paragraphs of three runs, a bulleted and
// a numbered item per page, a 4x4 table every fourth page), built in the model, written and read
// back; beside it the engine's generic parse and write of the same text.
//
//   build/release/bench/bench_docs_json blocks [iterations] [out.json]
//
// With out.json the written text is saved, for a whole-process comparison with Python's
// json.loads / json.dumps of the same file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    if (mode == "blocks") return blocks_mode(iterations, argc > 3 ? argv[3] : nullptr);
    std::fprintf(stderr, "uso: %s blocks [iterações] [saída.json]\n", argv[0]);
    return 2;
}
