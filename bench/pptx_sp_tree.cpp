// Reading the shape tree of one large slide part: 20,000 text shapes with a bold run each
// (about 5 MB of XML), generated here so that every run reads the same bytes. Then slides of
// 200 and 2,000 pictures, each with its own picture relationship, read and resolved to content
// ids: the time must grow linearly (2,000 at most 12 times 200).
//
//   build/release/bench/bench_pptx_sp_tree /tmp/slide.xml [iterations]
//
// Writes the part to the given path, reads it `iterations` times with the shape-tree reader and
// prints the best and median time, the throughput and the heap allocations per shape; then runs
// `xmllint --stream --noout` over the same file once as the peer's whole-process figure.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/heap.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/sp_tree.hpp"

namespace {

std::atomic<std::size_t> allocations{0};

std::string make_part(std::size_t shapes) {
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><p:cSld><p:spTree>)"
        R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)";
    for (std::size_t i = 0; i < shapes; ++i) {
        const std::string id = std::to_string(i + 2);
        xml += R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + id + R"(" name=""/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>)"
               R"(<p:spPr><a:xfrm><a:off x="457200" y=")" + id + R"("/><a:ext cx="2743200" cy="369332"/></a:xfrm></p:spPr>)"
               R"(<p:txBody><a:bodyPr/><a:p><a:r><a:rPr b="1"/><a:t>Texto )" + id + R"(</a:t></a:r></a:p></p:txBody></p:sp>)";
    }
    xml += "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
    return xml;
}

std::string picture_part(std::size_t pictures) {
    std::string xml =
        R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><p:cSld><p:spTree>)";
    for (std::size_t i = 0; i < pictures; ++i) {
        const std::string id = std::to_string(i + 2);
        xml += R"(<p:pic><p:nvPicPr><p:cNvPr id=")" + id + R"(" name="Imagem )" + id +
               R"("/><p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>)"
               R"(<p:blipFill><a:blip r:embed="rId)" + id + R"("/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
               R"(<p:spPr><a:xfrm><a:off x="457200" y=")" + id +
               R"("/><a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>)";
    }
    return xml + "</p:spTree></p:cSld></p:sld>";
}

// Best time of parse and resolve over `iterations` reads of a slide of `pictures` pictures.
double best_picture_read_ms(std::size_t pictures, int iterations) {
    const std::string part = picture_part(pictures);
    ondrel::slides::ResolvedImages resolved;
    for (std::size_t i = 0; i < pictures; ++i) {
        const std::string n = std::to_string(i + 2);
        resolved.emplace("rId" + n, ondrel::slides::ResolvedImage{std::pair<std::int64_t, std::int64_t>{914400, 914400},
                                                                  "ppt/media/image" + n + ".png",
                                                                  ondrel::slides::short_sha256_hex(n), "image/png"});
    }
    ondrel::slides::SpTreeContext context;
    context.pictures = &resolved;
    double best = 1e300;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto read = ondrel::slides::parse_sp_tree(part, context);
        const auto stop = std::chrono::steady_clock::now();
        if (!read || read->shapes.size() != pictures) return -1.0;
        const auto* last = std::get_if<ondrel::slides::Shape::Image>(&read->shapes.back().value);
        if (last == nullptr || last->image_id.empty()) return -1.0;
        best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return best;
}

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s ARQUIVO.xml [iterações]\n", argv[0]);
        return 2;
    }
    ondrel::core::keep_freed_heap_memory();  // as the application does at start
    constexpr std::size_t shapes = 20000;
    const std::string part = make_part(shapes);
    std::ofstream(argv[1], std::ios::binary) << part;
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    std::vector<double> millis;
    std::size_t allocated = 0;
    for (int i = 0; i < iterations; ++i) {
        const std::size_t before = allocations.load();
        const auto start = std::chrono::steady_clock::now();
        const auto read = ondrel::slides::parse_sp_tree(part, {});
        const auto stop = std::chrono::steady_clock::now();
        allocated = allocations.load() - before;
        if (!read || read->shapes.size() != shapes) {
            std::fprintf(stderr, "leitura falhou: %s\n", read ? "formas faltando" : read.error().c_str());
            return 1;
        }
        millis.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(millis.begin(), millis.end());
    const double median = millis[millis.size() / 2];
    const double mb = static_cast<double>(part.size()) / 1e6;
    std::printf("%zu bytes, %zu formas, %d leituras\n", part.size(), shapes, iterations);
    std::printf("parse_sp_tree: melhor %.2f ms, mediana %.2f ms, %.1f MB/s; %.1f alocações por forma\n", millis.front(),
                median, mb / (median / 1000.0), static_cast<double>(allocated) / shapes);

    const std::string command = std::string("xmllint --stream --noout ") + argv[1];
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto stop = std::chrono::steady_clock::now();
    const double peer = std::chrono::duration<double, std::milli>(stop - start).count();
    std::printf("xmllint --stream (processo inteiro): %.2f ms, %.1f MB/s, estado %d\n", peer, mb / (peer / 1000.0), status);

    const double small = best_picture_read_ms(200, iterations * 50);
    const double large = best_picture_read_ms(2000, iterations * 5);
    if (small <= 0 || large <= 0) {
        std::fprintf(stderr, "leitura de imagens falhou\n");
        return 1;
    }
    const double ratio = large / small;
    std::printf("200 imagens: %.3f ms; 2000 imagens: %.3f ms; razão %.2f (%s de 12)\n", small, large, ratio,
                ratio <= 12.0 ? "dentro" : "FORA");
    return ratio <= 12.0 ? 0 : 1;
}
