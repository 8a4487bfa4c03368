#pragma once
// One start or empty tag parsed from a literal, for the attribute readers' tables. The event
// points into the held text, so the fixture is neither copied nor moved.
#include <string>

#include "core/xml/reader.hpp"

namespace ondrel::slides::test {

struct TagFixture {
    explicit TagFixture(std::string text) : xml(std::move(text)) {
        xml::Reader reader(xml);
        auto next = reader.next();
        if (next) event = *next;
    }
    TagFixture(const TagFixture&) = delete;
    TagFixture& operator=(const TagFixture&) = delete;

    std::string xml;
    xml::Event event;
};

// A slide part around a shape tree's content.
inline std::string slide_with(const std::string& tree, const std::string& after_csld = "") {
    return R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p" xmlns:r="urn:r"><p:cSld><p:spTree>)" + tree +
           "</p:spTree></p:cSld>" + after_csld + "</p:sld>";
}

// One p:sp with the given spPr content and text body content.
inline std::string sp_with(const std::string& sppr, const std::string& body, const std::string& nvpr = "",
                           const std::string& cnvpr_children = "") {
    std::string cnvpr = cnvpr_children.empty() ? R"(<p:cNvPr id="2" name="s"/>)"
                                               : R"(<p:cNvPr id="2" name="s">)" + cnvpr_children + "</p:cNvPr>";
    return "<p:sp><p:nvSpPr>" + cnvpr + "<p:cNvSpPr/><p:nvPr>" + nvpr + "</p:nvPr></p:nvSpPr><p:spPr>" + sppr +
           "</p:spPr>" + (body.empty() ? "" : "<p:txBody><a:bodyPr/>" + body + "</p:txBody>") + "</p:sp>";
}

}  // namespace ondrel::slides::test
