#include "sheets/vba.hpp"

#include "core/text/utf8.hpp"
#include "sheets/writer/package_entries.hpp"

#include <array>

namespace ondrel::sheets {

namespace {

constexpr std::string_view kContentTypesEntry = "[Content_Types].xml";
constexpr std::string_view kWorkbookRelsEntry = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kVbaProjectRelType = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
constexpr std::array<std::string_view, 5> kVbaParts = {
    "xl/vbaProject.bin", "xl/_rels/vbaProject.bin.rels", "xl/vbaProjectSignature.bin",
    "xl/vbaProjectSignatureAgile.bin", "xl/vbaProjectSignatureV3.bin"};

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_vba_part(std::string_view name) {
    const std::string lower = ascii_lower(name);
    for (std::string_view part : kVbaParts) {
        if (lower == ascii_lower(part)) return true;
    }
    return false;
}

bool override_names_vba_part(std::string_view element) {
    const std::string lower = ascii_lower(element);
    for (std::string_view part : kVbaParts) {
        if (lower.find("partname=\"/" + ascii_lower(part) + "\"") != std::string::npos) return true;
    }
    return false;
}

bool is_vba_relationship(std::string_view element) { return element.find(kVbaProjectRelType) != std::string_view::npos; }

// The text without the elements starting with `start` for which `drop` holds. An element without
// its closing ">" ends the walk with the rest of the text kept.
template <class Drop>
std::string without_elements(std::string_view text, std::string_view start, Drop drop) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find(start, at);
        if (open == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        const std::size_t close = text.find('>', open);
        if (close == std::string_view::npos) {
            at = open;
            break;
        }
        const std::string_view element = text.substr(open, close + 1 - open);
        if (!drop(element)) out.append(element);
        at = close + 1;
    }
    out.append(text.substr(at));
    return out;
}

template <class Drop>
std::expected<bool, PostProcessError> filter_entry(writer::PackageEntries& entries, std::string_view name,
                                                   std::string_view start, Drop drop) {
    auto bytes = entries.bytes(name);
    if (!bytes) return std::unexpected(bytes.error());
    if (*bytes == nullptr) return false;
    const std::string text = text::to_utf8_lossy(**bytes);
    std::string filtered = without_elements(text, start, drop);
    if (filtered == text) return false;
    entries.put(name, std::move(filtered));
    return true;
}

}  // namespace

std::expected<bool, PostProcessError> replace_in_content_types(writer::PackageEntries& entries, std::string_view from,
                                                               std::string_view to) {
    auto bytes = entries.bytes(kContentTypesEntry);
    if (!bytes) return std::unexpected(bytes.error());
    if (*bytes == nullptr || from.empty()) return false;
    const std::string text = text::to_utf8_lossy(**bytes);
    if (text.find(from) == std::string::npos) return false;
    std::string replaced;
    std::size_t at = 0;
    for (std::size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, at)) {
        replaced.append(text, at, hit - at);
        replaced.append(to);
        at = hit + from.size();
    }
    replaced.append(text, at);
    entries.put(kContentTypesEntry, std::move(replaced));
    return true;
}

std::expected<std::string, PostProcessError> apply_macro_enabled_parts(std::string_view bytes, bool macro_enabled) {
    auto entries = writer::PackageEntries::read(std::string(bytes));
    if (!entries) return std::unexpected(entries.error());
    bool changed = false;
    if (macro_enabled) {
        auto replaced = replace_in_content_types(*entries, kPlainWorkbookType, kMacroEnabledWorkbookType);
        if (!replaced) return std::unexpected(replaced.error());
        changed = *replaced;
    } else {
        for (const std::string& name : entries->names()) {
            if (is_vba_part(name)) changed = entries->remove(name) || changed;
        }
        auto overrides = filter_entry(*entries, kContentTypesEntry, "<Override ", override_names_vba_part);
        if (!overrides) return std::unexpected(overrides.error());
        auto relationships = filter_entry(*entries, kWorkbookRelsEntry, "<Relationship ", is_vba_relationship);
        if (!relationships) return std::unexpected(relationships.error());
        auto replaced = replace_in_content_types(*entries, kMacroEnabledWorkbookType, kPlainWorkbookType);
        if (!replaced) return std::unexpected(replaced.error());
        changed = changed || *overrides || *relationships || *replaced;
    }
    if (!changed) return std::string(bytes);
    return entries->write();
}

}  // namespace ondrel::sheets
