#include "ooxml/relationships.hpp"

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/xml/reader.hpp"
#include "ooxml/detail/package_rebuild.hpp"

#include <algorithm>

namespace ondrel::ooxml {
namespace {

using text::equals_ignoring_ascii_case;

std::string slashes(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

}  // namespace

const Relationship* Relationships::find(std::string_view id) const {
    const auto it = by_id.find(std::string(id));
    return it == by_id.end() ? nullptr : &entries[it->second];
}

Relationships parse_relationships(std::string_view source_part, std::string_view bytes) {
    Relationships rels;
    rels.source_part = std::string(source_part);
    // Bytes that are not UTF-8 only disqualify the name or value that holds them.
    xml::Reader reader(bytes, {.validate_utf8 = false});
    for (;;) {
        auto ev = reader.next();
        if (!ev || ev->kind == xml::EventKind::EndOfInput) break;
        if (!ev->is_tag("Relationship") || !text::is_valid_utf8(ev->name)) continue;
        std::optional<std::string_view> id;
        std::optional<std::string_view> target;
        Relationship r;
        xml::AttributeCursor cursor = ev->attributes();
        while (auto a = cursor.next()) {
            if (!*a || !text::is_valid_utf8((*a)->raw_value)) continue;
            const std::string_view key = (*a)->local_name();
            const std::string_view value = (*a)->raw_value;
            if (key == "Id") id = value;
            if (key == "Type") r.rel_type = std::string(value);
            if (key == "Target") target = value;
            if (key == "TargetMode") r.external = equals_ignoring_ascii_case(value, "external");
        }
        if (!id || !target || rels.by_id.contains(std::string(*id))) continue;
        r.id = std::string(*id);
        r.target = std::string(*target);
        rels.by_id.emplace(r.id, rels.entries.size());
        rels.entries.push_back(std::move(r));
    }
    return rels;
}

std::optional<std::string> rels_source_part(std::string_view entry) {
    std::string path = slashes(entry);
    const std::size_t first = path.find_first_not_of('/');
    path.erase(0, first == std::string::npos ? path.size() : first);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const bool root_folder = path.starts_with("_rels/") && slash == 5;
    const bool nested = slash >= 6 && std::string_view(path).substr(slash - 6, 6) == "/_rels";
    if (!root_folder && !nested) return std::nullopt;
    const std::string_view file = std::string_view(path).substr(slash + 1);
    if (file.size() < 5 || !file.ends_with(".rels")) return std::nullopt;
    const std::string_view name = file.substr(0, file.size() - 5);
    if (root_folder) return std::string(name);
    if (name.empty()) return std::nullopt;
    return path.substr(0, slash - 6) + "/" + std::string(name);
}

std::string rels_part_for(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
    return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

std::string resolve_rel_target(std::string_view source_part, std::string_view target) {
    const std::string t = slashes(target);
    if (t.starts_with('/')) return t.substr(1);
    std::vector<std::string_view> segments;
    const auto split = [](std::string_view text, auto&& each) {
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('/', start), text.size());
            each(text.substr(start, end - start));
            start = end + 1;
        }
    };
    const std::size_t folder_end = source_part.rfind('/');
    if (folder_end != std::string_view::npos) {
        split(source_part.substr(0, folder_end), [&](std::string_view s) {
            if (!s.empty()) segments.push_back(s);
        });
    }
    split(t, [&](std::string_view s) {
        if (s.empty() || s == ".") return;
        if (s == "..") {
            if (!segments.empty()) segments.pop_back();
            return;
        }
        segments.push_back(s);
    });
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out.push_back('/');
        out.append(segments[i]);
    }
    return out;
}

std::optional<Referrer> find_part_referencing(const RelationshipMap& map, std::string_view part) {
    for (const auto& [key, rels] : map) {
        for (const Relationship& r : rels.entries) {
            if (!r.external && resolve_rel_target(rels.source_part, r.target) == part) return Referrer{&key, &r};
        }
    }
    return std::nullopt;
}

std::set<std::string> reachable_parts(const RelationshipMap& map) {
    std::vector<std::string> stack{""};
    std::set<std::string> visited;
    std::set<std::string> reached;
    while (!stack.empty()) {
        std::string path = std::move(stack.back());
        stack.pop_back();
        if (!visited.insert(path).second) continue;
        const auto it = map.find(path);
        if (it == map.end()) continue;
        for (const Relationship& r : it->second.entries) {
            if (r.external) continue;
            std::string next = resolve_rel_target(it->second.source_part, r.target);
            reached.insert(next);
            stack.push_back(std::move(next));
        }
    }
    return reached;
}

std::optional<std::string> insert_relationship_xml(std::string_view rels_xml, std::string_view element) {
    if (auto inserted = detail::insert_before_last(rels_xml, "</Relationships>", element)) return inserted;
    const std::size_t self_closing = rels_xml.rfind("/>");
    if (self_closing == std::string_view::npos) return std::nullopt;
    std::string out(rels_xml.substr(0, self_closing));
    out.push_back('>');
    out.append(element);
    out.append("</Relationships>");
    return out;
}

}  // namespace ondrel::ooxml
