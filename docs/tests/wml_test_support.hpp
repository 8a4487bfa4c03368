#pragma once
// Small packages built in the tests of the package reader and builder.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include <optional>

namespace ondrel::docs::wml::testing {

inline constexpr std::string_view kNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";

inline constexpr std::string_view kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

using Parts = std::vector<std::pair<std::string, std::string>>;

inline std::string zip_of(const Parts& parts) {
    zip::Writer writer(time::system_clock());
    for (const auto& [name, bytes] : parts) (void)writer.add(name, bytes);
    return writer.finish().value();
}

// One entry of a package, whole; nothing when the package or the entry cannot be read.
inline std::optional<std::string> entry_of(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::nullopt;
    auto bytes = zip::read_zip_entry(*archive, name);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// The entry names in archive order.
inline std::vector<std::string> entry_names(std::string_view package) {
    std::vector<std::string> names;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return names;
    for (const auto& e : archive->entries()) names.push_back(e.name);
    return names;
}

inline std::string relationship(std::string_view id, std::string_view type, std::string_view target,
                                bool external = false) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRelType) + std::string(type) +
           "\" Target=\"" + std::string(target) + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

inline std::string relationships(std::string_view inner) {
    return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\">" +
           std::string(inner) + "</Relationships>";
}

inline std::string document_xml(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document" + std::string(kNamespaces) + "><w:body>" +
           std::string(body) + "</w:body></w:document>";
}

// A package whose main part word/document.xml holds `body` inside w:body; `document_rels` are the
// main part's relationship elements; `extra` parts are added as given.
inline std::string package(std::string_view body, std::string_view document_rels = "", Parts extra = {}) {
    Parts parts = {
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/document.xml"))},
        {"word/document.xml", document_xml(body)},
        {"word/_rels/document.xml.rels", relationships(document_rels)},
    };
    for (auto& part : extra) parts.push_back(std::move(part));
    return zip_of(parts);
}

}  // namespace ondrel::docs::wml::testing
