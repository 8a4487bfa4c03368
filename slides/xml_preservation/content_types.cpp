#include "slides/xml_preservation/content_types.hpp"

#include <map>
#include <set>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "ooxml/relationships.hpp"
#include "slides/xml_preservation/package_edit.hpp"

namespace ondrel::slides {
namespace {

// Each element `<{element} .../>` of the text: (first, second attribute).
std::vector<ContentTypePair> elements(std::string_view text, std::string_view element, std::string_view first,
                                      std::string_view second) {
    std::vector<ContentTypePair> out;
    const std::string open = "<" + std::string(element);
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string_view::npos) {
        const std::size_t end = text.find('>', at);
        if (end == std::string_view::npos) break;
        const std::string_view tag = text.substr(at, end - at);
        at = end;
        const auto a = tag_attribute(tag, first);
        const auto b = tag_attribute(tag, second);
        if (a && b) out.emplace_back(std::string(*a), std::string(*b));
    }
    return out;
}

std::string bare_part(std::string_view part) {
    while (part.starts_with('/')) part.remove_prefix(1);
    return std::string(part);
}

std::string extension_of(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? part : part.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? std::string() : text::ascii_lower(last.substr(dot + 1));
}

}  // namespace

std::optional<std::string_view> tag_attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool after_space = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' ||
                                            tag[at - 1] == '\r');
        std::size_t i = at + name.size();
        at = i;
        if (!after_space) continue;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const std::size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

std::vector<ContentTypePair> declared_overrides(std::string_view content_types) {
    auto pairs = elements(content_types, "Override", "PartName", "ContentType");
    for (auto& [part, type] : pairs) part = bare_part(part);
    return pairs;
}

std::optional<std::string> merge_override_content_types(std::string_view content_types,
                                                        const std::vector<ContentTypePair>& pairs) {
    std::map<std::string, std::string> declared;
    for (auto& [part, type] : declared_overrides(content_types)) declared.emplace(std::move(part), std::move(type));
    std::string insertion;
    for (const auto& [part, type] : pairs) {
        const std::string bare = bare_part(part);
        const auto [found, added] = declared.emplace(bare, type);
        if (!added) {
            if (found->second != type) {
                log::warn(preservation_log_target,
                          "content types: dois ContentType para o mesmo PartName — mantendo o primeiro",
                          {{"part", bare}, {"content_type_mantido", found->second}, {"content_type_ignorado", type}});
            }
            continue;
        }
        insertion += "<Override PartName=\"/" + bare + "\" ContentType=\"" + type + "\"/>";
    }
    if (insertion.empty()) return std::nullopt;
    const std::size_t end = content_types.rfind("</Types>");
    if (end == std::string_view::npos) return std::nullopt;
    std::string out(content_types.substr(0, end));
    out += insertion;
    out += content_types.substr(end);
    return out;
}

std::optional<std::string> declare_copied_parts(std::string_view written_types, std::string_view opened_types,
                                                const std::vector<std::string>& copied) {
    std::map<std::string, std::string> opened_overrides;
    for (auto& [part, type] : declared_overrides(opened_types)) opened_overrides.emplace(std::move(part), std::move(type));
    std::map<std::string, std::string> opened_defaults;
    for (auto& [ext, type] : elements(opened_types, "Default", "Extension", "ContentType")) {
        opened_defaults.emplace(text::ascii_lower(ext), std::move(type));
    }
    std::set<std::string> written_defaults;
    for (const auto& [ext, type] : elements(written_types, "Default", "Extension", "ContentType")) {
        written_defaults.insert(text::ascii_lower(ext));
    }
    std::vector<ContentTypePair> overrides;
    std::string defaults;
    for (const std::string& part : copied) {
        if (ooxml::rels_source_part(part)) continue;
        if (const auto found = opened_overrides.find(part); found != opened_overrides.end()) {
            overrides.emplace_back(part, found->second);
            continue;
        }
        const std::string ext = extension_of(part);
        const auto type = opened_defaults.find(ext);
        if (ext.empty() || type == opened_defaults.end() || !written_defaults.insert(ext).second) continue;
        defaults += "<Default Extension=\"" + ext + "\" ContentType=\"" + type->second + "\"/>";
    }
    std::optional<std::string> merged = merge_override_content_types(written_types, overrides);
    if (defaults.empty()) return merged;
    const std::string base = merged.value_or(std::string(written_types));
    const std::size_t end = base.rfind("</Types>");
    if (end == std::string::npos) return merged;
    return base.substr(0, end) + defaults + base.substr(end);
}

}  // namespace ondrel::slides
