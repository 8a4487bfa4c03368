#include "sheets/reader/caixa_das_parts.hpp"

#include "core/log/log.hpp"
#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "ooxml/relationships.hpp"
#include "sheets/package_entry_text.hpp"
#include "sheets/xml_postprocess/repack.hpp"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ondrel::sheets::reader {
namespace {

constexpr std::string_view kCaixaTarget = "ondrel_sheets::caixa_das_parts";
constexpr std::string_view kContentTypes = "[Content_Types].xml";

using NameMap = std::unordered_map<std::string, std::string>;

bool is_rels_part(std::string_view name) { return name.size() > 4 && name.ends_with(".rels"); }

// Override part names that differ only in case from an entry's final name take that name.
std::optional<std::string> align_content_types(std::string_view text, const NameMap& final_map) {
    constexpr std::string_view kKey = "PartName=\"";
    std::string out;
    bool changed = false;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t key = text.find(kKey, pos);
        const std::size_t close = key == std::string_view::npos ? key : text.find('"', key + kKey.size());
        if (close == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        const std::size_t value_start = key + kKey.size();
        out.append(text.substr(pos, value_start - pos));
        std::string_view value = text.substr(value_start, close - value_start);
        std::string_view rest = value;
        while (rest.starts_with('/')) rest.remove_prefix(1);
        const auto found = final_map.find(text::to_lower(rest));
        if (found != final_map.end() && found->second != rest) {
            out += '/';
            out += found->second;
            changed = true;
        } else {
            out.append(value);
        }
        pos = close;
    }
    if (!changed) return std::nullopt;
    return out;
}

}  // namespace

std::shared_ptr<const std::string> align_part_name_case(std::shared_ptr<const std::string> package_bytes) {
    auto opened = zip::open_package(package_bytes);
    if (!opened) return package_bytes;
    const zip::Archive& package = *opened;

    std::vector<std::string> names;
    NameMap lower;
    for (const zip::Entry& e : package.entries()) {
        names.push_back(e.name);
        if (!lower.emplace(text::to_lower(e.name), e.name).second) {
            log::warn(kCaixaTarget, "dois nomes de part iguais sem caixa — pacote fica como está", {{"nome", e.name}});
            return package_bytes;
        }
    }
    const std::unordered_set<std::string> name_set(names.begin(), names.end());

    NameMap renames;
    for (const std::string& name : names) {
        if (!is_rels_part(name)) continue;
        const auto source = ooxml::rels_source_part(name);
        if (!source) continue;
        const auto bytes = read_zip_entry_text(package, name);
        if (!bytes) continue;
        for (const ooxml::Relationship& rel : ooxml::parse_relationships(*source, *bytes).entries) {
            if (rel.external) continue;
            const std::string target = ooxml::resolve_rel_target(*source, rel.target);
            if (name_set.contains(target)) continue;
            const auto found = lower.find(text::to_lower(target));
            if (found != lower.end() && found->second != target) renames.emplace(found->second, target);
        }
    }

    NameMap final_map = build_part_name_index(names, renames);
    std::vector<std::pair<std::string, std::string>> rels_moves;
    for (const std::string& name : names) {
        if (!is_rels_part(name)) continue;
        const auto source = ooxml::rels_source_part(name);
        if (!source || source->empty()) continue;
        const auto found = final_map.find(text::to_lower(*source));
        if (found == final_map.end() || found->second == *source) continue;
        rels_moves.emplace_back(name, ooxml::rels_part_for(found->second));
    }
    for (auto& [from, to] : rels_moves) renames.emplace(from, std::move(to));
    final_map = build_part_name_index(names, renames);

    std::optional<std::string> content_types;
    if (const auto text = read_zip_entry_text(package, kContentTypes)) {
        content_types = align_content_types(*text, final_map);
    }
    if (renames.empty() && !content_types) return package_bytes;
    log::info(kCaixaTarget, "BUG-736: caixa dos nomes de part alinhada", {{"renomes", renames.size()}});
    auto rewritten = xml_postprocess::repack_with_renames(package, renames, content_types);
    if (!rewritten) return package_bytes;
    return std::make_shared<const std::string>(std::move(*rewritten));
}

}  // namespace ondrel::sheets::reader
