#include "sheets/xml_postprocess/sheet_links.hpp"

#include "core/log/log.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/relationships_xml.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Where a worksheet child goes, by the elements that must follow it.
std::string insert_before_followers(std::string_view sheet_xml, std::initializer_list<std::string_view> followers,
                                    std::string_view element) {
    if (auto at = find_insertion_point(sheet_xml, followers)) return insert_str_at(sheet_xml, *at, element);
    const auto close = sheet_xml.rfind("</worksheet>");
    if (close == std::string_view::npos) return std::string(sheet_xml);
    return insert_str_at(sheet_xml, close, element);
}

}  // namespace

std::string sheet_part_name(std::size_t position) { return fmt::format("xl/worksheets/sheet{}.xml", position + 1); }

std::string sheet_rels_part_name(std::size_t position) {
    return fmt::format("xl/worksheets/_rels/sheet{}.xml.rels", position + 1);
}

std::optional<std::string> utf8_entry(writer::PackageEntries& entries, std::string_view name) {
    auto text = entries.text(name);
    if (!text || *text == nullptr) return std::nullopt;
    return **text;
}

std::string relationship_element(std::string_view id, std::string_view kind, std::string_view target) {
    return fmt::format(R"(<Relationship Id="{}" Type="{}{}" Target="{}"/>)", id, kRelsBase, kind, target);
}

void add_relationship_element(writer::PackageEntries& entries, std::string_view rels_part, std::string_view element) {
    if (auto text = utf8_entry(entries, rels_part)) {
        if (const auto close = text->rfind("</Relationships>"); close != std::string::npos) {
            entries.put(rels_part, insert_str_at(*text, close, element));
            return;
        }
    }
    entries.put(rels_part, writer::wrap_relationships_xml(element));
}

std::optional<std::string> rel_id_containing(std::string_view rels, std::string_view needle) {
    std::size_t pos = 0;
    while (true) {
        const auto start = rels.find("<Relationship ", pos);
        if (start == std::string_view::npos) return std::nullopt;
        auto end = rels.find('>', start);
        if (end == std::string_view::npos) end = rels.size();
        const std::string_view element = rels.substr(start, end - start);
        if (element.find(needle) != std::string_view::npos) {
            if (auto id = rel_id_of(element)) return std::string(*id);
        }
        pos = end;
    }
}

std::string ensure_xmlns_r(std::string_view sheet_xml) {
    const auto start = find_tag_start(sheet_xml, "worksheet");
    if (!start) return std::string(sheet_xml);
    const auto end = tag_end(sheet_xml, *start);
    if (!end) return std::string(sheet_xml);
    const std::string_view tag = sheet_xml.substr(*start, *end - *start);
    if (tag.find("xmlns:r=") != std::string_view::npos) return std::string(sheet_xml);
    std::size_t at = *end - 1;
    if (at > *start && sheet_xml[at - 1] == '/') --at;
    return insert_str_at(sheet_xml, at, fmt::format(R"( xmlns:r="{}")", kRelationshipsNs));
}

std::string set_drawing_in_sheet_xml(std::string_view sheet_xml, std::string_view id) {
    std::string text = ensure_xmlns_r(sheet_xml);
    const std::string element = fmt::format(R"(<drawing r:id="{}"/>)", id);
    if (auto range = find_element_range(text, "drawing")) {
        text.replace(range->first, range->second - range->first, element);
        return text;
    }
    return insert_before_followers(text,
                                   {"legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
                                    "webPublishItems", "tableParts", "extLst"},
                                   element);
}

std::string inject_table_parts_into_sheet_xml(std::string_view sheet_xml, std::span<const std::string> ids) {
    std::string block = fmt::format(R"(<tableParts count="{}">)", ids.size());
    for (const std::string& id : ids) block += fmt::format(R"(<tablePart r:id="{}"/>)", id);
    block += "</tableParts>";
    const std::string without = remove_element(ensure_xmlns_r(sheet_xml), "tableParts");
    std::string out = insert_before_followers(without, {"extLst"}, block);
    if (out == without) {
        log::warn(kXmlPostprocessTarget, "inject_table_parts_into_sheet_xml: sem ponto de insercao — preservando original");
        return std::string(sheet_xml);
    }
    return out;
}

std::expected<void, PostProcessError> edit_sheet_part(writer::PackageEntries& entries, std::size_t position,
                                                      std::string_view missing,
                                                      const std::function<void(std::string&)>& edit) {
    const std::string name = sheet_part_name(position);
    auto text = entries.text(name);
    if (!text) return std::unexpected(text.error());
    if (*text == nullptr) {
        log::warn(kXmlPostprocessTarget, missing, {{"expected", name}, {"sheet_idx", position}});
        return {};
    }
    edit(**text);
    return {};
}

std::expected<std::string*, PostProcessError> workbook_part_text(writer::PackageEntries& entries, std::string_view missing) {
    auto text = entries.text("xl/workbook.xml");
    if (!text) return std::unexpected(text.error());
    if (*text == nullptr) log::warn(kXmlPostprocessTarget, missing);
    return *text;
}

void remove_first_whole_element(std::string& text, std::string_view name) {
    const std::string open = fmt::format("<{}", name);
    const auto at = text.find(open);
    if (at == std::string::npos) return;
    const auto self = text.find("/>", at);
    if (self != std::string::npos && text.find('>', at) == self + 1) {
        text.erase(at, self + 2 - at);
        return;
    }
    const std::string close = fmt::format("</{}>", name);
    if (const auto end = text.find(close, at); end != std::string::npos) text.erase(at, end + close.size() - at);
}

PostProcessError not_utf8(std::string_view part) { return PostProcessError{PostProcessError::NotUtf8{std::string(part)}}; }

}  // namespace ondrel::sheets::xml_postprocess
