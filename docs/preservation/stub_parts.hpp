#pragma once
// The last save stage, "33 drop_unused_stub_parts": leftovers of the earlier stages go.
// - A header or footer relationship that the body never cites, while another relationship of the
//   same type to the same part is cited (an alias the variant stages left), is removed.
// - A comments, extended-comments or footnotes part without a single item, or a numbering part no
//   relationship reaches, is removed with its <Override> and its document relationship: Word
//   accepts them, but stricter readers complain about empty parts, and they only grow the file.
// A package with nothing to remove comes back byte for byte.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondrel::docs::preservation {

struct HeaderFooterRelationship {
    std::string id;
    std::string type;
    std::string part;  // the package path of the target
    bool operator==(const HeaderFooterRelationship&) const = default;
};

// The internal header and footer relationships among the elements split_relationship_elements gave.
std::vector<HeaderFooterRelationship> header_footer_relationships(const std::vector<std::string>& element_texts);
// The uncited relationships that have a cited alias (same type and part, another id).
std::vector<std::string> uncited_aliased_header_footer_ids(const std::vector<HeaderFooterRelationship>& relationships,
                                                           std::string_view document_text);

struct NamedBytes {
    std::string name;
    std::string bytes;
};
// The stub candidates present, in the order comments, extended comments, footnotes, numbering.
std::vector<std::string> stub_parts_to_drop(const std::vector<NamedBytes>& entries,
                                            const std::set<std::string>& reachable);

Result<std::string, std::string> drop_unused_stub_parts(std::string_view package);

}  // namespace ondrel::docs::preservation
