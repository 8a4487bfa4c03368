#pragma once
// The header and footer parts that a document's last section shows, by reference type: its own
// reference of that type, else (as a section without one shows the previous section's) the
// nearest earlier section's. References inside a tracked change of a section are not seen.
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::docs::preservation {

struct HeaderFooterTriple {
    std::optional<std::string> default_;
    std::optional<std::string> first;
    std::optional<std::string> even;
    bool operator==(const HeaderFooterTriple&) const = default;
};

struct HeaderFooterRefs {
    HeaderFooterTriple headers;
    HeaderFooterTriple footers;
    bool operator==(const HeaderFooterRefs&) const = default;
};

// `tag` is "w:headerReference" or "w:footerReference"; for each type the first reference of that
// type, resolved through the document's relationships (no target: absent).
HeaderFooterTriple header_footer_refs_by_type(std::string_view sect_pr_text, std::string_view tag,
                                              std::string_view rels_text);
// Never fails: an unreadable package or main part gives six absent references.
HeaderFooterRefs header_footer_refs_of_document(std::string_view package);

}  // namespace ondrel::docs::preservation
