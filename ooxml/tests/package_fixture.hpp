#pragma once
// Small OOXML packages built in the tests, and their entries read back in order.
#include "core/time/civil.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"

#include <string>
#include <utility>
#include <vector>

namespace ondrel::ooxml::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string make_package(const Entries& entries) {
    zip::Writer w(time::UtcTime{1'600'000'000, 0});
    for (const auto& [name, bytes] : entries) (void)w.add(name, bytes);
    return *w.finish();
}

inline Entries entries_of(std::string_view package) {
    Entries out;
    auto zip = zip::Archive::open_view(package);
    if (!zip) return out;
    for (std::size_t i = 0; i < zip->entries().size(); ++i) {
        out.emplace_back(zip->entries()[i].name, zip->read_up_to(i, UINT64_MAX)->bytes);
    }
    return out;
}

inline const std::string* entry(const Entries& entries, std::string_view name) {
    for (const auto& [n, bytes] : entries) {
        if (n == name) return &bytes;
    }
    return nullptr;
}

inline const char* const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

inline const char* const kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

inline const char* const kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:p><w:r><w:t>Olá</w:t></w:r></w:p></w:body></w:document>";

// The start and end of a core-properties part as Office writes it.
inline const std::string kCoreHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
inline const std::string kCoreTail = "</cp:coreProperties>";

// A word-processing package without document-properties parts.
inline Entries minimal_docx() {
    return {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRootRels}, {"word/document.xml", kDocument}};
}

}  // namespace ondrel::ooxml::testing
