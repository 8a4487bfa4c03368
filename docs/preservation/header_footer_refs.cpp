// Header and footer references of the last section; see header_footer_refs.hpp.
#include "docs/preservation/header_footer_refs.hpp"

#include <utility>
#include <vector>

#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/preservation/table_raw_preserve.hpp"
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

namespace {

// Every section's properties in document order, each cut before its tracked change (the last is
// the body's own); nested w:sectPr (inside a tracked change) are not sections of their own.
std::vector<std::string_view> section_texts(std::string_view xml) {
    std::vector<std::string_view> out;
    constexpr std::string_view kOpen = "<w:sectPr";
    std::size_t at = 0;
    while ((at = xml.find(kOpen, at)) != std::string_view::npos) {
        const std::size_t next = at + kOpen.size();
        if (next < xml.size() && xml[next] != '>' && xml[next] != ' ' && xml[next] != '/' && xml[next] != '\t' &&
            xml[next] != '\n' && xml[next] != '\r') {
            at = next;
            continue;
        }
        const std::size_t end = element_end(xml, at, "w:sectPr");
        std::string_view section = xml.substr(at, end - at);
        if (const auto change = section.find("<w:sectPrChange"); change != std::string_view::npos) {
            section = section.substr(0, change);
        }
        out.push_back(section);
        at = end;
    }
    return out;
}

}  // namespace

HeaderFooterRefs header_footer_refs_of_document(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return {};
    auto document = read_docx_entry(*archive, "word/document.xml");
    if (!document) return {};
    auto rels = read_docx_entry(*archive, "word/_rels/document.xml.rels");
    const std::string rels_text = rels ? text::to_utf8_lossy(*rels) : std::string();
    const std::string document_text = text::to_utf8_lossy(*document);
    HeaderFooterRefs out{header_footer_refs_by_type(sections::last_sect_pr_text(document_text), "w:headerReference", rels_text),
                         header_footer_refs_by_type(sections::last_sect_pr_text(document_text), "w:footerReference", rels_text)};
    // A section that names no header of a type shows the previous section's: so does the last
    // one (files written by LibreOffice name their headers in the first section only).
    const std::vector<std::string_view> sections = section_texts(document_text);
    for (std::size_t k = sections.size(); k-- > 0;) {
        const HeaderFooterTriple headers = header_footer_refs_by_type(sections[k], "w:headerReference", rels_text);
        const HeaderFooterTriple footers = header_footer_refs_by_type(sections[k], "w:footerReference", rels_text);
        const auto inherit = [](std::optional<std::string>& slot, const std::optional<std::string>& earlier) {
            if (!slot && earlier) slot = earlier;
        };
        inherit(out.headers.default_, headers.default_);
        inherit(out.headers.first, headers.first);
        inherit(out.headers.even, headers.even);
        inherit(out.footers.default_, footers.default_);
        inherit(out.footers.first, footers.first);
        inherit(out.footers.even, footers.even);
    }
    return out;
}

}  // namespace ondrel::docs::preservation
