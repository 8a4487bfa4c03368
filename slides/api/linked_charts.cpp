#include "slides/api/linked_charts.hpp"

#include <map>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/xml_preservation/content_types.hpp"
#include "slides/xml_preservation/package_edit.hpp"

namespace ondrel::slides::api {
namespace {

constexpr std::string_view element_name = "externalData";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Empty, ":" or "name:": what may stand between "<" and the element's local name.
bool is_element_prefix(std::string_view prefix) {
    if (prefix.empty() || prefix == ":") return true;
    if (!prefix.ends_with(':')) return false;
    for (char c : prefix.substr(0, prefix.size() - 1)) {
        if (!is_name_char(c)) return false;
    }
    return true;
}

// The value of the first "…:id" attribute of the tag that has one.
std::optional<std::string_view> relationship_id(std::string_view tag) {
    std::size_t at = 0;
    while ((at = tag.find(":id", at)) != std::string_view::npos) {
        std::size_t begin = at;
        while (begin > 0 && (is_name_char(tag[begin - 1]) || tag[begin - 1] == ':')) --begin;
        const std::string_view name = tag.substr(begin, at + 3 - begin);
        at += 3;
        if (auto value = tag_attribute(tag, name)) return value;
    }
    return std::nullopt;
}

std::string rels_name_of(std::string_view chart) {
    const std::size_t slash = chart.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(chart) + ".rels";
    return std::string(chart.substr(0, slash)) + "/_rels/" + std::string(chart.substr(slash + 1)) + ".rels";
}

std::unordered_set<std::string> external_ids_of(std::string_view rels) {
    std::unordered_set<std::string> ids;
    std::size_t at = 0;
    while ((at = rels.find("<Relationship", at)) != std::string_view::npos) {
        const std::size_t end = rels.find('>', at);
        const std::string_view tag = rels.substr(at, end == std::string_view::npos ? end : end - at);
        at += 1;
        if (tag_attribute(tag, "TargetMode") != "External") continue;
        if (auto id = tag_attribute(tag, "Id")) ids.emplace(*id);
    }
    return ids;
}

bool is_chart_part(std::string_view name) {
    return name.size() > 10 && name.starts_with("ppt/charts/") && name.ends_with(".xml") &&
           name.find("/_rels/") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> declare_chart_auto_update(std::string_view chart,
                                                     const std::unordered_set<std::string>& external_ids) {
    std::string out;
    std::size_t copied = 0;  // chart text before this is in `out`
    bool changed = false;
    std::size_t at = 0;
    while ((at = chart.find(element_name, at)) != std::string_view::npos) {
        const std::size_t occurrence = at;
        at += element_name.size();
        const std::size_t open = chart.rfind('<', occurrence);
        if (open == std::string_view::npos || open < copied) continue;
        const std::string_view prefix = chart.substr(open + 1, occurrence - open - 1);
        if (!is_element_prefix(prefix)) continue;
        if (at >= chart.size() || !(is_space(chart[at]) || chart[at] == '/' || chart[at] == '>')) continue;
        const std::size_t close = chart.find('>', at);
        if (close == std::string_view::npos) break;
        const std::string_view tag = chart.substr(open, close + 1 - open);
        const auto id = relationship_id(tag);
        if (!id || !external_ids.contains(std::string(*id))) continue;
        const std::string auto_update = "<" + std::string(prefix) + "autoUpdate val=\"0\"/>";
        const std::string end_tag = "</" + std::string(prefix) + std::string(element_name) + ">";
        if (tag.ends_with("/>")) {
            std::string_view start_tag = tag.substr(0, tag.size() - 2);
            while (!start_tag.empty() && is_space(start_tag.back())) start_tag.remove_suffix(1);
            out.append(chart.substr(copied, open - copied));
            out.append(start_tag);
            out += ">" + auto_update + end_tag;
            copied = close + 1;
        } else {
            const std::size_t end = chart.find(end_tag, close + 1);
            if (end == std::string_view::npos) continue;
            if (chart.substr(close + 1, end - close - 1).find("autoUpdate") != std::string_view::npos) {
                at = end + end_tag.size();
                continue;
            }
            out.append(chart.substr(copied, end - copied));
            out += auto_update;
            copied = end;
        }
        changed = true;
        at = std::max(at, copied);
    }
    if (!changed) return std::nullopt;
    out.append(chart.substr(copied));
    return out;
}

std::string declare_linked_chart_auto_update(std::string package, const time::Clock& clock) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return package;
    std::map<std::string, std::string> patched;
    for (const std::string& name : zip_entry_names(*archive)) {
        if (!is_chart_part(name)) continue;
        const auto rels = read_package_entry_opt(*archive, rels_name_of(name));
        if (!rels || !text::is_valid_utf8(*rels)) continue;
        const auto ids = external_ids_of(*rels);
        if (ids.empty()) continue;
        const auto chart = read_package_entry_opt(*archive, name);
        if (!chart || !text::is_valid_utf8(*chart)) continue;
        if (auto updated = declare_chart_auto_update(*chart, ids)) patched.emplace(name, std::move(*updated));
    }
    if (patched.empty()) return package;
    auto rewritten = apply_part_overrides(package, patched, clock);
    if (!rewritten) {
        log::warn("ondrel_slides::chart_links", "BUG-774: autoUpdate do gráfico vinculado não declarado",
                  {{"error", rewritten.error().message()}});
        return package;
    }
    return std::move(*rewritten);
}

}  // namespace ondrel::slides::api
