// Writing the shape tree of one large slide part: 20,000 text shapes with one bold sized run each
// (about 8 MB of XML: a written text box carries its full body properties), appended to one string
// as the slide writer does, with ids from the allocator and the source names put back.
//
//   build/release/bench/bench_pptx_write_shapes /tmp/written.xml [iterations]
//
// Writes the part `iterations` times and prints the best and median time and the throughput;
// saves the last output to the given path and runs `xmllint --stream --noout` over it once, as
// the peer's whole-process figure: the writer must at least keep up with xmllint reading it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "slides/writer/shape_elements.hpp"
#include "slides/writer/sp_tree_origin.hpp"

namespace {

using namespace ondrel::slides;

std::vector<Shape::Text> make_shapes(std::size_t count) {
    std::vector<Shape::Text> shapes(count);
    for (std::size_t i = 0; i < count; ++i) {
        Shape::Text& shape = shapes[i];
        shape.position = {457200, static_cast<std::int64_t>(i) * 10, 2743200, 369332, 0, false, false, std::nullopt};
        shape.source_id = static_cast<std::uint32_t>(i + 2);
        Run bold;
        bold.text = "Texto " + std::to_string(i) + " & <mais>";
        bold.bold = true;
        bold.size_hundredths = 2400;
        Paragraph paragraph;
        paragraph.runs = {bold};
        shape.paragraphs = {paragraph};
    }
    return shapes;
}

std::string write_tree(const std::vector<Shape::Text>& shapes, const std::map<std::uint32_t, OriginShape>& origin) {
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><p:cSld><p:spTree>)"
        R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)";
    ShapeIdAllocator ids(origin, {});
    ShapeIdMap id_map;
    HyperlinkCollector collector;
    std::string element;
    for (const auto& shape : shapes) {
        const std::uint32_t id = assign_shape_id(ids, shape.source_id, "sp");
        element.clear();
        write_text_shape(element, id, shape, collector);
        append_shape_xml(origin, xml, element, id, shape.source_id, "sp", id_map);
    }
    xml += "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
    return xml;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s ARQUIVO.xml [iterações]\n", argv[0]);
        return 2;
    }
    constexpr std::size_t count = 20000;
    const auto shapes = make_shapes(count);
    std::map<std::uint32_t, OriginShape> origin;
    for (std::size_t i = 0; i < count; ++i) {
        OriginShape entry;
        entry.kind = "sp";
        entry.attrs = " name=\"Espaço reservado " + std::to_string(i) + "\"";
        origin.emplace(static_cast<std::uint32_t>(i + 2), entry);
    }
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    std::vector<double> millis;
    std::string xml;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        xml = write_tree(shapes, origin);
        const auto stop = std::chrono::steady_clock::now();
        millis.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::ofstream(argv[1], std::ios::binary) << xml;
    std::sort(millis.begin(), millis.end());
    const double median = millis[millis.size() / 2];
    const double mb = static_cast<double>(xml.size()) / 1e6;
    const double ours = mb / (median / 1000.0);
    std::printf("%zu bytes, %zu formas, %d escritas\n", xml.size(), count, iterations);
    std::printf("escrita: melhor %.2f ms, mediana %.2f ms, %.1f MB/s\n", millis.front(), median, ours);

    const std::string command = std::string("xmllint --stream --noout ") + argv[1];
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto stop = std::chrono::steady_clock::now();
    const double peer_ms = std::chrono::duration<double, std::milli>(stop - start).count();
    const double peer = mb / (peer_ms / 1000.0);
    std::printf("xmllint --stream (processo inteiro): %.2f ms, %.1f MB/s, estado %d\n", peer_ms, peer, status);
    std::printf("piso: %s\n", ours >= peer ? "atingido" : "NÃO atingido");
    return status == 0 && ours >= peer ? 0 : 1;
}
