#pragma once
// Blocks the model keeps only as WordprocessingML text go back into a part in the place of the
// base writer's placeholder paragraphs (paragraph style "RawXmlMarker" + n). A content control or
// paragraph replaces its placeholder as it is; a drawing moves into the first empty run of the
// paragraph after it (a drawing cannot stand alone between paragraphs); anything else gets a
// paragraph and run of its own. The part's root start tag then gains the namespace declarations
// the inserted text needs. A block whose placeholder is missing is dropped with a warning and a
// fidelity entry; a placeholder without a block keeps its paragraph, without the style.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/zip/zip_error.hpp"

namespace ondrel::docs::preservation {

struct MarkerBlock {
    std::uint64_t index = 0;
    std::string xml;
};

// Fails only for a part that is not UTF-8.
Result<std::string, std::string> replace_raw_xml_markers(std::string_view xml, const std::vector<MarkerBlock>& blocks);
// Stage "06 markers RawXml": word/document.xml replaced and its namespaces repaired.
Result<std::string, std::string> apply_raw_xml_markers(std::string_view package, const std::vector<MarkerBlock>& blocks);
std::string declare_missing_namespaces(std::string_view xml);
// Where new runs go in the stretch's first paragraph: after its start tag and properties.
std::optional<std::size_t> first_paragraph_content_start(std::string_view stretch);
void append_placing_pending_drawings(std::string& out, std::string_view stretch, std::vector<std::string>& pending);
void append_flushing_pending_drawings(std::string& out, std::string_view stretch, std::vector<std::string>& pending);

}  // namespace ondrel::docs::preservation
