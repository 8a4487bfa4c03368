#include "sheets/xml_postprocess/custom_xml_part.hpp"

#include "core/text/utf8.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/preserved_parts_pass.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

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
