#include "sheets/xml_postprocess/sheet_part_copy.hpp"

#include "core/text/utf8.hpp"
#include "sheets/writer/package_rels_text.hpp"

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::uint8_t kDeepestFollowed = 3;

std::string replaced_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t hit = text.find(from, at);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(at, hit - at));
        out.append(to);
        at = hit + from.size();
    }
    out.append(text.substr(at));
    return out;
}

// The first "{folder}/{base}{n}.{extension}" not yet kept, the base being the stem without its
// trailing digits.
std::string free_numbered_name(const PreservedParts& parts, std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    std::string_view base = dot == std::string_view::npos ? file : file.substr(0, dot);
    while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.remove_suffix(1);
    for (std::uint32_t n = 1;; ++n) {
        std::string candidate;
        if (!folder.empty()) candidate.append(folder).push_back('/');
        candidate.append(base).append(std::to_string(n));
        if (dot != std::string_view::npos) candidate.append(file.substr(dot));
        if (!parts.parts.contains(candidate)) return candidate;
    }
}

std::string_view file_name_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool follows(const PreservedParts& parts, std::string_view path) {
    return (path.starts_with("xl/charts/") || path.starts_with("xl/drawings/")) &&
           path.find("/_rels/") == std::string_view::npos && parts.parts.contains(std::string(path));
}

// The relationships text of a copy, its chart and drawing targets pointing at copies of their own.
std::string copied_relationships(PreservedParts& parts, std::string_view scan, std::string_view base_folder,
                                 std::uint8_t depth) {
    constexpr std::string_view kElement = "<Relationship ";
    constexpr std::string_view kTarget = " Target=\"";
    std::string out(scan);
    std::size_t at = 0;
    while (true) {
        const std::size_t start = scan.find(kElement, at);
        if (start == std::string_view::npos) break;
        const std::size_t close = scan.find('>', start);
        if (close == std::string_view::npos) break;
        at = close + 1;
        const std::string_view element = scan.substr(start, close + 1 - start);
        if (depth == kDeepestFollowed || element.find("TargetMode=\"External\"") != std::string_view::npos) continue;
        const std::size_t opening = element.find(kTarget);
        if (opening == std::string_view::npos) continue;
        const std::size_t value = opening + kTarget.size();
        const std::size_t value_end = element.find('"', value);
        if (value_end == std::string_view::npos) continue;
        const std::string_view target = element.substr(value, value_end - value);
        const std::string resolved = writer::join_rel_target(base_folder, target);
        if (!follows(parts, resolved)) continue;
        const auto copy = duplicate_preserved_part(parts, resolved, static_cast<std::uint8_t>(depth + 1));
        if (!copy) continue;
        const std::size_t target_slash = target.rfind('/');
        std::string new_target;
        if (target_slash != std::string_view::npos) new_target.append(target.substr(0, target_slash + 1));
        new_target.append(file_name_of(*copy));
        const std::string new_element = replaced_all(element, "Target=\"" + std::string(target) + "\"",
                                                     "Target=\"" + new_target + "\"");
        out = replaced_all(out, element, new_element);
    }
    return out;
}

}  // namespace

std::optional<std::string> duplicate_preserved_part(PreservedParts& parts, std::string_view path, std::uint8_t depth) {
    const auto source = parts.parts.find(std::string(path));
    if (source == parts.parts.end()) return std::nullopt;
    // The bytes are shared, not copied: a later change to either part replaces its buffer.
    auto bytes = source->second;
    std::string name = free_numbered_name(parts, path);
    parts.parts.emplace(name, std::move(bytes));
    if (const auto type = parts.content_types.find("/" + std::string(path)); type != parts.content_types.end()) {
        parts.content_types.emplace("/" + name, type->second);
    }
    const auto rels = parts.parts.find(writer::rels_name_of(path));
    if (rels == parts.parts.end()) return name;
    const std::size_t slash = path.rfind('/');
    const std::string base_folder = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    const auto& rels_bytes = rels->second;
    const std::string scan = text::to_utf8_lossy(
        std::string_view(reinterpret_cast<const char*>(rels_bytes.data()), rels_bytes.size()));
    const std::string text = copied_relationships(parts, scan, base_folder, depth);
    parts.parts.insert_or_assign(writer::rels_name_of(name), Bytes(text.begin(), text.end()));
    return name;
}

}  // namespace ondrel::sheets::xml_postprocess
