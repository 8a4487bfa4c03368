// Header and footer references of the last section; see header_footer_refs.hpp.
#include "docs/preservation/header_footer_refs.hpp"

#include <utility>
#include <vector>

#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/sections/sect_pr_splice.hpp"

namespace ondrel::docs::preservation {

HeaderFooterTriple header_footer_refs_by_type(std::string_view sect_pr_text, std::string_view tag,
                                              std::string_view rels_text) {
    const std::string open = "<" + std::string(tag) + " ";
    std::vector<std::pair<std::string, std::string>> refs;  // (type, r:id) in document order
    for (auto at = sect_pr_text.find(open); at != std::string_view::npos; at = sect_pr_text.find(open, at + 1)) {
        const auto next = sect_pr_text.find(open, at + 1);
        std::string_view piece = sect_pr_text.substr(at + open.size(), next == std::string_view::npos
                                                                            ? std::string_view::npos
                                                                            : next - at - open.size());
        if (const auto gt = piece.find('>'); gt != std::string_view::npos) piece = piece.substr(0, gt);
        const std::string attributes = " " + std::string(piece);
        auto id = xml_attr_value(attributes, "r:id");
        if (!id) continue;
        refs.emplace_back(xml_attr_value(attributes, "w:type").value_or("default"), std::move(*id));
    }
    const auto resolve = [&](std::string_view type) -> std::optional<std::string> {
        for (const auto& [ref_type, id] : refs) {
            if (ref_type == type) return rel_target_by_id(rels_text, id);
        }
        return std::nullopt;
    };
    return HeaderFooterTriple{resolve("default"), resolve("first"), resolve("even")};
}

HeaderFooterRefs header_footer_refs_of_document(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return {};
    auto document = read_docx_entry(*archive, "word/document.xml");
    if (!document) return {};
    auto rels = read_docx_entry(*archive, "word/_rels/document.xml.rels");
    const std::string rels_text = rels ? text::to_utf8_lossy(*rels) : std::string();
    const std::string document_text = text::to_utf8_lossy(*document);
    const std::string_view sect_pr = sections::last_sect_pr_text(document_text);
    return HeaderFooterRefs{header_footer_refs_by_type(sect_pr, "w:headerReference", rels_text),
                            header_footer_refs_by_type(sect_pr, "w:footerReference", rels_text)};
}

}  // namespace ondrel::docs::preservation
