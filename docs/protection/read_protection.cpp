#include "docs/protection/read_protection.hpp"

#include <memory>

#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "docs/sections/tag_attributes.hpp"

namespace ondrel::docs::protection {

DocumentProtection protection_from_attributes(std::string_view attributes) {
    DocumentProtection protection;
    std::string raw;
    for (const auto& [name, value] : sections::parse_tag_attributes(attributes)) {
        if (name == "w:edit") {
            protection.edit = value == "comments"         ? ProtectionEdit::Comments
                              : value == "trackedChanges" ? ProtectionEdit::TrackedChanges
                              : value == "forms"          ? ProtectionEdit::Forms
                                                          : ProtectionEdit::ReadOnly;
        } else if (name == "w:enforcement") {
            protection.enforced = value == "1" || value == "true";
        } else {
            if (!raw.empty()) raw += ' ';
            raw += name + "=\"" + value + "\"";
        }
    }
    protection.raw_attrs = std::move(raw);
    return protection;
}

std::optional<DocumentProtection> read_document_protection(std::string_view package) {
    auto archive = zip::open_package(std::make_shared<const std::string>(package));
    if (!archive) return std::nullopt;
    auto settings = zip::read_zip_entry(*archive, "word/settings.xml");
    if (!settings || !text::is_valid_utf8(*settings)) return std::nullopt;
    constexpr std::string_view kElement = "<w:documentProtection";
    const std::size_t at = settings->find(kElement);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t close = settings->find('>', at);
    if (close == std::string::npos) return std::nullopt;
    std::string_view attributes = std::string_view(*settings).substr(at + kElement.size(), close - at - kElement.size());
    if (attributes.ends_with('/')) attributes.remove_suffix(1);
    return protection_from_attributes(attributes);
}

}  // namespace ondrel::docs::protection
