// Relationship ids and section references; see relationship_ids.hpp.
#include "docs/package/relationship_ids.hpp"

#include "docs/package/rels_text.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/sections/sect_pr_splice.hpp"
#include "docs/sections/sections_reader.hpp"

namespace ondrel::docs {

std::string mint_unique_rid(std::string_view rels) {
    for (std::uint32_t n = 1;; ++n) {
        std::string candidate = "rIdHF" + std::to_string(n);
        if (rels.find("Id=\"" + candidate + "\"") == std::string_view::npos) return candidate;
    }
}

std::string append_relationship(std::string_view rels, std::string_view id, std::string_view type,
                                std::string_view target) {
    const std::string element = "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) +
                                "\" Target=\"" + std::string(target) + "\"/>";
    constexpr std::string_view kClose = "</Relationships>";
    const std::size_t close = rels.rfind(kClose);
    if (close == std::string_view::npos) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
               element + std::string(kClose);
    }
    std::string out(rels);
    out.insert(close, element);
    return out;
}

std::optional<std::uint32_t> numbered_part_index(std::string_view prefix, std::string_view part_name) {
    constexpr std::string_view kFolder = "word/";
    constexpr std::string_view kExtension = ".xml";
    if (!part_name.starts_with(kFolder)) return std::nullopt;
    part_name.remove_prefix(kFolder.size());
    if (!part_name.starts_with(prefix) || !part_name.ends_with(kExtension)) return std::nullopt;
    if (part_name.size() <= prefix.size() + kExtension.size()) return std::nullopt;
    const std::string_view number =
        part_name.substr(prefix.size(), part_name.size() - prefix.size() - kExtension.size());
    const auto value = parse_plus_decimal(number, UINT32_MAX);
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::string> find_reference_by_type(std::string_view xml, std::string_view reference_tag,
                                                  std::string_view kind) {
    const std::string wanted = "w:type=\"" + std::string(kind) + "\"";
    for (std::size_t at = xml.find(reference_tag); at != std::string_view::npos;
         at = xml.find(reference_tag, at + 1)) {
        const std::size_t close = xml.find('>', at);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view tag = xml.substr(at, close - at + 1);
        if (tag.find(wanted) != std::string_view::npos) return std::string(tag);
    }
    return std::nullopt;
}

namespace {

std::optional<std::string> body_reference_id(std::string_view document_xml, std::string_view reference_tag,
                                             std::string_view kind) {
    const auto split = sections::split_last_sect_pr(document_xml);
    if (!split) return std::nullopt;
    const auto tag = find_reference_by_type(split->children, reference_tag, kind);
    if (!tag) return std::nullopt;
    const auto id = sections::attr_text(*tag, "r:id");
    if (!id) return std::nullopt;
    return std::string(*id);
}

}  // namespace

std::optional<std::string> sect_pr_header_footer_refs(std::string_view document_xml, bool header) {
    return body_reference_id(document_xml, header ? "<w:headerReference" : "<w:footerReference", "default");
}

std::optional<std::pair<std::string, std::string>> reference_target(std::string_view document_xml,
                                                                    std::string_view rels,
                                                                    std::string_view reference_tag,
                                                                    std::string_view kind) {
    auto id = body_reference_id(document_xml, reference_tag, kind);
    if (!id) return std::nullopt;
    auto target = rel_target_by_id(rels, *id);
    if (!target) return std::nullopt;
    return std::pair(std::move(*target), std::move(*id));
}

}  // namespace ondrel::docs
