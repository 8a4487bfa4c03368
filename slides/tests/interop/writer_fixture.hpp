#pragma once
// Written shape elements put into a slide part with the standard namespaces, read back through
// the shape reader and checked by xmllint, for the writers' round-trip tests.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "slides/reader/sp_tree.hpp"

namespace ondrel::slides::test {

inline std::string slide_part_around(const std::string& elements) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
           R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)"
           R"(<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>)"
           R"(<p:grpSpPr/>)" +
           elements + "</p:spTree></p:cSld></p:sld>";
}

// xmllint's verdict on the text: empty when well-formed, its complaint otherwise.
inline std::string xmllint_complaint(const std::string& xml) {
    const testing::TempDir dir;
    const auto path = dir / "part.xml";
    std::ofstream(path, std::ios::binary) << xml;
    FILE* pipe = ::popen(("xmllint --noout " + path.string() + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return "xmllint did not start";
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return status == 0 ? std::string() : "xmllint: " + output;
}

// Source ids are what the reader takes from the written ids; they are not compared.
inline void clear_source_id(Shape& shape) {
    std::visit([](auto& s) { s.source_id.reset(); }, shape.value);
}

}  // namespace ondrel::slides::test
