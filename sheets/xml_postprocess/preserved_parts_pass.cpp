#include "sheets/xml_postprocess/preserved_parts_pass.hpp"

#include "core/log/log.hpp"
#include "ooxml/relationships.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/relationships_xml.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ondrel::sheets::xml_postprocess {

namespace {

template <class Map>
std::vector<typename Map::const_pointer> sorted_entries(const Map& map) {
    std::vector<typename Map::const_pointer> out;
    out.reserve(map.size());
    for (const auto& entry : map) out.push_back(&entry);
    std::sort(out.begin(), out.end(), [](auto a, auto b) { return a->first < b->first; });
    return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const auto at = text.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos)).append(to);
        pos = at + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

void put_parts(writer::PackageEntries& entries, const PreservedParts& preserved) {
    for (const auto* part : sorted_entries(preserved.parts)) {
        const auto& [name, bytes] = *part;
        std::string content(bytes.begin(), bytes.end());
        if (!entries.contains(name)) {
            entries.put(name, std::move(content));
        } else if (name.starts_with("xl/theme/")) {
            // The opened file's theme wins over the library's: its colours and fonts are the ones
            // the cells refer to.
            entries.put(name, std::move(content));
        } else {
            log::warn(kXmlPostprocessTarget, "preserved part ja presente no ZIP — pulando sobrescrita", {{"path", name}});
        }
    }
}

std::string with_content_type(std::string text, std::string_view key, std::string_view type) {
    if (key.size() >= 10 && key.starts_with("__default:")) {
        const std::string_view ext = key.substr(10);
        if (text.find(fmt::format("Extension=\"{}\"", ext)) != std::string::npos) return text;
        const std::string element = fmt::format(R"(<Default Extension="{}" ContentType="{}"/>)", ext, type);
        if (const auto open = text.find("<Types"); open != std::string::npos) {
            if (const auto gt = text.find('>', open); gt != std::string::npos) return insert_str_at(text, gt + 1, element);
        }
        if (const auto close = text.rfind("</Types>"); close != std::string::npos) return insert_str_at(text, close, element);
        return text;
    }
    if (text.find(fmt::format("PartName=\"{}\"", key)) != std::string::npos) return text;
    const auto close = text.rfind("</Types>");
    if (close == std::string::npos) return text;
    return insert_str_at(text, close, fmt::format(R"(<Override PartName="{}" ContentType="{}"/>)", key, type));
}

std::expected<void, PostProcessError> put_content_types(writer::PackageEntries& entries, const PreservedParts& preserved) {
    if (preserved.content_types.empty()) return {};
    constexpr std::string_view kTypes = "[Content_Types].xml";
    auto text = entries.text(kTypes);
    if (!text) return std::unexpected(text.error());
    if (*text == nullptr) {
        log::warn(kXmlPostprocessTarget, "[Content_Types].xml ausente — Overrides de preserved parts nao injetados");
        return {};
    }
    std::string edited = **text;
    for (const auto* entry : sorted_entries(preserved.content_types)) edited = with_content_type(std::move(edited), entry->first, entry->second);
    entries.put(kTypes, std::move(edited));
    return {};
}

// A renumbered relationship is also renamed inside the blocks its source part carries as they
// were read (a worksheet's extLst and scenarios): they referred to it by its old id.
void rename_in_kept_blocks(writer::PackageEntries& entries, std::string_view rels_part,
                           const std::vector<RenamedRelationship>& renamed) {
    if (renamed.empty()) return;
    const auto source = ooxml::rels_source_part(rels_part);
    if (!source) return;
    auto text = utf8_entry(entries, *source);
    if (!text) return;
    std::string edited = *text;
    for (const std::string_view block : {"extLst", "scenarios"}) {
        const auto range = find_element_range(edited, block);
        if (!range) continue;
        std::string inner = edited.substr(range->first, range->second - range->first);
        // Through placeholders, so that a chain a→b, b→c does not rename twice.
        for (std::size_t i = 0; i < renamed.size(); ++i)
            inner = replace_all(inner, fmt::format("r:id=\"{}\"", renamed[i].from), fmt::format("r:id=\"\x01{}\"", i));
        for (std::size_t i = 0; i < renamed.size(); ++i)
            inner = replace_all(inner, fmt::format("r:id=\"\x01{}\"", i), fmt::format("r:id=\"{}\"", renamed[i].to));
        edited.replace(range->first, range->second - range->first, inner);
    }
    if (edited != *text) entries.put(*source, std::move(edited));
}

}  // namespace

std::vector<RenamedRelationship> merge_preserved_rels(writer::PackageEntries& entries, std::string_view rels_part,
                                                      std::span<const std::string> elements) {
    std::vector<RenamedRelationship> renamed;
    if (elements.empty()) return renamed;
    const std::optional<std::string> existing = utf8_entry(entries, rels_part);
    std::string accumulated = existing.value_or("");
    std::string additions;
    for (const std::string& original : elements) {
        std::string element = original;
        if (const auto at = element.find("Target=\""); at != std::string::npos) {
            const auto close = element.find('"', at + 8);
            if (close != std::string::npos && accumulated.find(element.substr(at, close + 1 - at)) != std::string::npos)
                continue;
        }
        if (const auto id = rel_id_of(element); id && accumulated.find(fmt::format("Id=\"{}\"", *id)) != std::string::npos) {
            const std::string old_id(*id);
            std::string candidate;
            for (int n = 1; n <= 10000; ++n) {
                candidate = fmt::format("rIdPreserved{}", n);
                if (accumulated.find(fmt::format("Id=\"{}\"", candidate)) == std::string::npos) break;
            }
            log::debug(kXmlPostprocessTarget, "BUG-512: rId da rel preservada colidiu com o do writer — renumerado",
                       {{"rels", rels_part}, {"de", old_id}, {"para", candidate}});
            element = replace_all(element, fmt::format("Id=\"{}\"", old_id), fmt::format("Id=\"{}\"", candidate));
            renamed.push_back({old_id, candidate});
        }
        accumulated += element;
        additions += element;
    }
    if (additions.empty()) return renamed;
    if (entries.contains(rels_part)) {
        const auto close = existing ? existing->rfind("</Relationships>") : std::string::npos;
        entries.put(rels_part, close == std::string::npos ? writer::wrap_relationships_xml(additions)
                                                          : insert_str_at(*existing, close, additions));
    } else {
        entries.put(rels_part, writer::wrap_relationships_xml(additions));
    }
    return renamed;
}

std::expected<void, PostProcessError> inject_preserved_parts(writer::PackageEntries& entries, const Workbook& workbook) {
    const PreservedParts& preserved = workbook.preserved_parts;
    if (preserved.parts.empty() && preserved.extra_relationships.empty()) return {};
    put_parts(entries, preserved);
    if (auto ok = put_content_types(entries, preserved); !ok) return ok;
    for (const auto* rels : sorted_entries(preserved.extra_relationships)) {
        const auto renamed = merge_preserved_rels(entries, rels->first, rels->second);
        rename_in_kept_blocks(entries, rels->first, renamed);
    }
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
