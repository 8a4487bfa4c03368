#pragma once
// Relationship ids for parts that save passes add after the base package (header parts, fonts,
// a missing settings part), and the header and footer references of the body-level section.
// Plain text operations; nothing fails: a missing piece gives an absent result.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ondrel::docs {

// A relationships part without a relationship, for a part that had none (155 bytes).
inline constexpr std::string_view kEmptyRelationshipsPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>";

// The first "rIdHF" + n (n from 1) that no Id="..." of the text holds.
std::string mint_unique_rid(std::string_view rels);
// <Relationship Id Type Target/> (verbatim) before the last </Relationships>; without one, a
// new relationships part holding the element alone.
std::string append_relationship(std::string_view rels, std::string_view id, std::string_view type,
                                std::string_view target);
// The number of word/<prefix>N.xml ("+" allowed, leading zeros too, 32 bits); absent otherwise.
std::optional<std::uint32_t> numbered_part_index(std::string_view prefix, std::string_view part_name);
// The first start tag of `reference_tag` whose w:type="kind" (double quotes only).
std::optional<std::string> find_reference_by_type(std::string_view xml, std::string_view reference_tag,
                                                  std::string_view kind);
// The r:id of the default header (or footer) reference of the body-level section.
std::optional<std::string> sect_pr_header_footer_refs(std::string_view document_xml, bool header);
// (package path of the target, relationship id) of the body-level section's reference of `kind`.
std::optional<std::pair<std::string, std::string>> reference_target(std::string_view document_xml,
                                                                    std::string_view rels,
                                                                    std::string_view reference_tag,
                                                                    std::string_view kind);

}  // namespace ondrel::docs
