#pragma once
// The header and footer parts that a document's last section names, by reference type. Only the
// body's own (last) w:sectPr counts: references of earlier sections, or inside a tracked change
// of the last one, are not seen.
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
