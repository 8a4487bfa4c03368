// The PDF reader: opening a file and decoding every page's content, inflating one stream, and
// the password setup of an encrypted file.
//
//   build/release/bench/bench_pdf_reader dump FILE [--password P]
//       prints the page count, each page's box, rotation and decoded content length, or the error
//   build/release/bench/bench_pdf_reader open FILE [iterations] [--password P]
//       best time of opening the file and decoding every page's content
//   build/release/bench/bench_pdf_reader inflate FILE.zlib [iterations]
//       best time of inflating a zlib stream (the same bytes `zlib-flate -uncompress` reads)
//   build/release/bench/bench_pdf_reader setup FILE --password P [iterations]
//       best time of opening the file structure, password setup included
//   build/release/bench/bench_pdf_reader text FILE [--password P]
//       each page's text runs (text, box, size, font, bold, italic, colour), rules and images
//       (MIME type, pixels, box): the whole extraction once, for a whole-process timing beside
//       `pdftotext FILE`
//   build/release/bench/bench_pdf_reader lines FILE [--password P]
//       the import's page extraction, then per page the visual lines in reading order with their
//       column id and the formatted runs of each line, then the import notes; progress goes to
//       standard error as "done/total". For a whole-process timing beside `pdftotext FILE`
//
// With iterations 1, `open` and `inflate` do the work once, for whole-process timings beside
// `qpdf --check FILE` and `zlib-flate -uncompress < FILE.zlib`.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "bench/best_time.hpp"
#include "docs/pdf/extracao.hpp"
#include "docs/pdf/reconstrucao.hpp"
#include "docs/pdf/tipos.hpp"

namespace {

namespace pdf = ondrel::docs::pdf;

std::string read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

struct Args {
    std::optional<std::string> password;
    int iterations = 10;
};

Args parse_args(int argc, char** argv, int from) {
    Args args;
    for (int i = from; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--password" && i + 1 < argc) {
            args.password = argv[++i];
        } else {
            args.iterations = std::max(1, std::atoi(argv[i]));
        }
    }
    return args;
}

pdf::Clock::time_point deadline() { return pdf::Clock::now() + std::chrono::seconds(180); }

// Opens the file and decodes every page; the total of decoded bytes, or the error.
pdf::PdfResult<std::size_t> open_and_decode(const std::string& bytes, const Args& args, bool print) {
    auto file = pdf::read_xref_and_trailer(bytes, args.password, deadline());
    if (!file) return std::unexpected(file.error());
    auto pages = pdf::collect_pages(*file);
    if (!pages) return std::unexpected(pages.error());
    if (print) std::printf("páginas: %zu\n", pages->size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < pages->size(); ++i) {
        const auto& page = (*pages)[i];
        auto content = pdf::page_content_bytes(*file, page);
        const std::size_t length = content ? content->size() : 0;
        total += length;
        if (print) {
            std::printf("%zu: [%g %g %g %g] rotação %lld, conteúdo %zu bytes%s\n", i + 1, page.page_box.x0,
                        page.page_box.y0, page.page_box.x1, page.page_box.y1, static_cast<long long>(page.rotate),
                        length, content ? "" : (" (" + content.error().message() + ")").c_str());
        }
    }
    return total;
}

// Formatted with fmt into one buffer: printf's float formatting would take as long as the reading.
void print_page(std::size_t number, const pdf::PdfPageContent& page, const pdf::PageCounters& counters) {
    fmt::memory_buffer out;
    fmt::format_to(std::back_inserter(out), "página {}: {} x {}, {} glifos, {} sem Unicode, {} girados, {} imagens ignoradas\n",
                   number, page.page_size[0], page.page_size[1], counters.glyph_count, counters.unmapped_glyph_count,
                   counters.rotated_glyph_count, counters.skipped_image_count);
    for (const auto& run : page.runs) {
        fmt::format_to(std::back_inserter(out), "  texto \"{}\" [{:.2f} {:.2f} {:.2f} {:.2f}] base {:.2f} tamanho {:.2f} fonte \"{}\"{}{}{}{}\n",
                       run.text, run.left, run.top, run.right, run.bottom, run.baseline, run.size, run.font_name,
                       run.bold ? " negrito" : "", run.italic ? " itálico" : "", run.color ? " cor " : "",
                       run.color ? *run.color : std::string());
    }
    for (const auto& rule : page.rules) {
        fmt::format_to(std::back_inserter(out), "  linha [{:.2f} {:.2f} {:.2f} {:.2f}]\n", rule.x0, rule.y0, rule.x1, rule.y1);
    }
    for (const auto& image : page.images) {
        fmt::format_to(std::back_inserter(out), "  imagem {} {}x{} [{:.2f} {:.2f} {:.2f} {:.2f}]\n", image.image->mime,
                       image.image->width_px, image.image->height_px, image.left, image.top, image.right, image.bottom);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Opens the file and converts every page; a page that fails is reported and stays empty.
int extract_text(const std::string& bytes, const Args& args) {
    auto file = pdf::read_xref_and_trailer(bytes, args.password, deadline());
    if (!file) {
        std::printf("%s\n", file.error().message().c_str());
        return 1;
    }
    auto pages = pdf::collect_pages(*file);
    if (!pages) {
        std::printf("%s\n", pages.error().message().c_str());
        return 1;
    }
    for (std::size_t i = 0; i < pages->size(); ++i) {
        auto built = pdf::build_page_content(*file, (*pages)[i]);
        if (!built) {
            std::printf("página %zu: %s\n", i + 1, built.error().message().c_str());
            continue;
        }
        print_page(i + 1, built->content, built->counters);
    }
    return 0;
}

// One page's lines and images in reading order: (item, column id), items being the lines first,
// then the images.
std::vector<pdf::ColumnAssignment> page_reading_order(const pdf::PdfPageContent& page, float threshold,
                                                      std::vector<pdf::LayoutItem>& items) {
    for (pdf::TextLine& line : pdf::build_text_lines(page.runs)) items.push_back({std::move(line)});
    for (std::size_t i = 0; i < page.images.size(); ++i) {
        const auto& image = page.images[i];
        items.push_back({pdf::LayoutItem::Image{{image.left, image.right, image.top, image.bottom}, i}});
    }
    std::vector<std::size_t> region(items.size());
    for (std::size_t i = 0; i < region.size(); ++i) region[i] = i;
    std::uint32_t counter = 0;
    std::vector<pdf::ColumnAssignment> order;
    pdf::segment_reading_order(items, std::move(region), threshold, counter, order);
    return order;
}

int print_lines(const std::string& bytes, const Args& args) {
    auto imported = pdf::open_pdf_document(bytes, args.password, deadline(), [](std::size_t done, std::size_t total) {
        std::fprintf(stderr, "%zu/%zu\n", done, total);
    });
    if (!imported) {
        std::printf("%s\n", imported.error().message().c_str());
        return 1;
    }
    const float threshold = pdf::order_tolerance(pdf::body_text_size(imported->pages));
    fmt::memory_buffer out;
    auto put = std::back_inserter(out);
    for (std::size_t p = 0; p < imported->pages.size(); ++p) {
        fmt::format_to(put, "página {}\n", p + 1);
        std::vector<pdf::LayoutItem> items;
        for (const auto& [index, column] : page_reading_order(imported->pages[p], threshold, items)) {
            const auto* line = std::get_if<pdf::TextLine>(&items[index].value);
            if (!line) {
                fmt::format_to(put, "  coluna {} imagem {}\n", column, std::get<pdf::LayoutItem::Image>(items[index].value).image_index);
                continue;
            }
            fmt::format_to(put, "  coluna {} [{:.2f} {:.2f} {:.2f} {:.2f}]", column, line->x0, line->top, line->x1, line->bottom);
            for (const pdf::ParagraphRun& run : pdf::build_paragraph_runs(std::span(line, 1), false)) {
                fmt::format_to(put, " \"{}\" ({} {}{}{}{}{})", run.text, run.font_name, run.size, run.bold ? " negrito" : "",
                               run.italic ? " itálico" : "", run.color ? " cor " : "", run.color ? *run.color : std::string());
            }
            fmt::format_to(put, "\n");
        }
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    for (const pdf::ImportNote& note : imported->notes) {
        fmt::format_to(put, "nota {} quantidade {} convertidas {} total {}\n", note.tipo(), note.quantidade,
                       note.convertidas, note.total);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s dump|open|inflate|setup|text|lines ARQUIVO [iterações] [--password SENHA]\n", argv[0]);
        return 2;
    }
    const std::string_view mode = argv[1];
    const std::string bytes = read_all(argv[2]);
    const Args args = parse_args(argc, argv, 3);

    if (mode == "dump") {
        auto result = open_and_decode(bytes, args, true);
        if (!result) {
            std::printf("%s\n", result.error().message().c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "text") return extract_text(bytes, args);
    if (mode == "lines") return print_lines(bytes, args);
    if (mode == "open") {
        std::size_t total = 0;
        const double ms = ondrel::bench::best_ms(args.iterations, [&] { total = open_and_decode(bytes, args, false).value_or(0); });
        std::printf("abrir e decodificar todas as páginas: %.2f ms (%zu bytes de conteúdo)\n", ms, total);
        return 0;
    }
    if (mode == "inflate") {
        pdf::PdfDict dict;
        dict.set("Filter", pdf::PdfObject{pdf::PdfName{"FlateDecode"}});
        std::size_t out = 0;
        const double ms = ondrel::bench::best_ms(args.iterations, [&] {
            auto decoded = pdf::decode_stream_filters(dict, bytes);
            out = decoded ? decoded->data.size() : 0;
        });
        std::printf("inflate: %.2f ms, %zu -> %zu bytes, %.0f MB/s\n", ms, bytes.size(), out, out / ms / 1000.0);
        return 0;
    }
    if (mode == "setup") {
        bool ok = true;
        const double ms = ondrel::bench::best_ms(args.iterations, [&] {
            ok = pdf::read_xref_and_trailer(bytes, args.password, deadline()).has_value();
        });
        std::printf("abertura com senha: %.2f ms (%s)\n", ms, ok ? "ok" : "falhou");
        return 0;
    }
    std::fprintf(stderr, "modo desconhecido: %s\n", argv[1]);
    return 2;
}
