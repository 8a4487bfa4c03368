#pragma once
// The five document properties the user edits (title, author, subject, keywords, description),
// put into "docProps/core.xml" as text: an element that is set is replaced whole or added before
// the root's end tag; every other byte of the part stays as it is. Tags inside comments, CDATA
// sections and processing instructions are not taken for elements; an element whose prefix (dc
// or cp) the root does not bind carries its own namespace declaration.
//
//   auto saved = ooxml::write_core_properties(package, {.title = "Relatório", .creator = "Ana"});
//
// A package without the part gets a new one, made reachable: its relationship in "_rels/.rels"
// and its override in "[Content_Types].xml" are added when missing (a part nothing points to
// would hold the user's properties where no reader looks).
#include "core/result.hpp"
#include "ooxml/core_properties.hpp"
#include "serde/fwd.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ondrel::ooxml {

// Absent fields leave their element alone; a present one sets it, an empty text included.
struct CorePropertiesEdit {
    std::optional<std::string> title{};
    std::optional<std::string> creator{};
    std::optional<std::string> subject{};
    std::optional<std::string> keywords{};
    std::optional<std::string> description{};
    bool operator==(const CorePropertiesEdit&) const = default;
};

// Its JSON form, the same in every model that carries it: the five keys in this order, each
// written only when present (none present: {}), null for a key or for the whole record reading
// as none.
const serde::Codec& serde_codec(const CorePropertiesEdit*);

Result<std::string, CorePropertiesError> set_core_properties_xml(std::string_view part, const CorePropertiesEdit& edit);

Result<std::string, CorePropertiesError> write_core_properties(std::string_view package, const CorePropertiesEdit& edit,
                                                               const time::Clock& clock);
Result<std::string, CorePropertiesError> write_core_properties(std::string_view package, const CorePropertiesEdit& edit);

}  // namespace ondrel::ooxml
