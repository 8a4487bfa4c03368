#include "sheets/xml_postprocess/custom_xml_part.hpp"

#include "core/text/utf8.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/preserved_parts_pass.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

void add_custom_xml_part(writer::PackageEntries& entries, const CustomXmlPart& part) {
    const std::string_view file = part.item.substr(part.item.rfind('/') + 1);   // item{Rest}.xml
    const std::string_view rest = file.substr(file.find("item") + 4);           // {Rest}.xml
    const std::string props = fmt::format("customXml/itemProps{}", rest);
    entries.put(props,
                fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?><ds:datastoreItem ds:itemID="{}" )"
                            R"(xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"><ds:schemaRefs>)"
                            R"(<ds:schemaRef ds:uri="{}"/></ds:schemaRefs></ds:datastoreItem>)",
                            part.item_id, part.namespace_uri));
    entries.put(fmt::format("customXml/_rels/{}.rels", file),
                fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                            R"(<Relationship Id="rId1" Type="{}customXmlProps" Target="itemProps{}"/></Relationships>)",
                            kRelsBase, rest));
    const std::string relationship = fmt::format(R"(<Relationship Id="{}" Type="{}customXml" Target="../{}"/>)",
                                                 part.relationship, kRelsBase, part.item);
    merge_preserved_rels(entries, "xl/_rels/workbook.xml.rels", std::span<const std::string>(&relationship, 1));
    if (entries.contains("[Content_Types].xml")) {
        auto bytes = entries.bytes("[Content_Types].xml");
        if (!bytes) return;
        const std::string text = text::to_utf8_lossy(**bytes);
        const std::string override_ = fmt::format(
            R"(<Override PartName="/{}" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/>)",
            props);
        entries.put("[Content_Types].xml", add_content_type_overrides(text, std::span<const std::string>(&override_, 1)));
    }
}

std::expected<void, PostProcessError> put_custom_xml_item(writer::PackageEntries& entries, std::string_view item,
                                                          std::string body) {
    const bool existed = entries.contains(item);
    entries.put(item, std::move(body));
    if (existed || !entries.contains("[Content_Types].xml")) return {};
    auto types = entries.text("[Content_Types].xml");
    if (!types) return std::unexpected(types.error());
    std::string& text = **types;
    if (text.find(item) != std::string::npos) return {};
    if (const auto end = text.find("</Types>"); end != std::string::npos)
        text.insert(end, fmt::format(R"(<Override PartName="/{}" ContentType="application/xml"/>)", item));
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
