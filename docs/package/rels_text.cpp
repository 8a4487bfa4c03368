// Relationship and content-type text helpers; see rels_text.hpp.
#include "docs/package/rels_text.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "ooxml/relationships.hpp"

namespace ondrel::docs {
namespace {

constexpr std::string_view kLogTarget = "ondrel_docs::xml_preservation";
constexpr std::string_view kTypesEnd = "</Types>";

std::string insert_at(std::string_view text, std::size_t at, std::string_view what) {
    std::string out;
    out.reserve(text.size() + what.size());
    out.append(text.substr(0, at)).append(what).append(text.substr(at));
    return out;
}

std::string default_element(std::string_view extension, std::string_view type) {
    return "<Default Extension=\"" + std::string(extension) + "\" ContentType=\"" + std::string(type) + "\"/>";
}

}  // namespace

std::optional<std::string> xml_attr_value(std::string_view text, std::string_view name) {
    const std::string pattern = " " + std::string(name) + "=\"";
    const auto at = text.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + pattern.size();
    const auto close = text.find('"', begin);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(begin, close - begin));
}

std::vector<std::string> split_relationship_elements(std::string_view rels_text) {
    constexpr std::string_view kOpen = "<Relationship ";
    std::vector<std::string> elements;
    auto at = rels_text.find(kOpen);
    while (at != std::string_view::npos) {
        const std::size_t begin = at + kOpen.size();
        const auto next = rels_text.find(kOpen, begin);
        std::string_view piece = rels_text.substr(begin, next == std::string_view::npos ? std::string_view::npos : next - begin);
        piece = piece.substr(0, piece.find('>'));
        elements.push_back(" " + std::string(piece));
        at = next;
    }
    return elements;
}

std::optional<std::string> rel_target_by_id(std::string_view rels_text, std::string_view id) {
    const std::string needle = " Id=\"" + std::string(id) + "\"";
    for (const auto& element : split_relationship_elements(rels_text)) {
        if (element.find(needle) == std::string::npos) continue;
        if (auto target = xml_attr_value(element, "Target")) return word_part_path(*target);
    }
    return std::nullopt;
}

std::vector<std::string> media_targets_of_rels(std::string_view rels_bytes) {
    std::vector<std::string> media;
    if (!text::is_valid_utf8(rels_bytes)) return media;
    for (const auto& element : split_relationship_elements(rels_bytes)) {
        if (xml_attr_value(element, "TargetMode") == "External") continue;
        const auto target = xml_attr_value(element, "Target");
        if (!target) continue;
        std::string path = word_part_path(*target);
        if (path.size() < 11 || !path.starts_with("word/media/")) continue;
        if (std::find(media.begin(), media.end(), path) == media.end()) media.push_back(std::move(path));
    }
    return media;
}

std::string word_part_path(std::string_view target) {
    const auto first = target.find_first_not_of('/');
    const std::string_view rest = first == std::string_view::npos ? std::string_view() : target.substr(first);
    if (rest.starts_with("word/")) return std::string(rest);
    return resolve_package_path("word", rest);
}

std::string resolve_package_path(std::string_view folder, std::string_view target) {
    // The shared resolver takes the part itself; any name inside the folder stands for it.
    return ooxml::resolve_rel_target(std::string(folder) + "/", target);
}

std::string rels_source_dir(std::string_view rels_path) {
    const auto at = rels_path.rfind("_rels/");
    if (at == std::string_view::npos) return {};
    std::string_view dir = rels_path.substr(0, at);
    while (dir.ends_with('/')) dir.remove_suffix(1);
    return std::string(dir);
}

std::optional<std::string> match_default_extension(std::string_view piece, std::string_view extension) {
    const std::string attrs = " " + std::string(piece.substr(0, piece.find('>')));
    const auto value = xml_attr_value(attrs, "Extension");
    if (!value || !text::equals_ignoring_ascii_case(*value, extension)) return std::nullopt;
    return attrs;
}

std::string ensure_content_type_default(std::string_view ct_text, std::string_view extension,
                                        std::string_view content_type) {
    constexpr std::string_view kOpen = "<Default ";
    for (auto at = ct_text.find(kOpen); at != std::string_view::npos; at = ct_text.find(kOpen, at + 1)) {
        const std::size_t begin = at + kOpen.size();
        const auto next = ct_text.find(kOpen, begin);
        const auto piece = ct_text.substr(begin, next == std::string_view::npos ? std::string_view::npos : next - begin);
        if (match_default_extension(piece, extension)) return std::string(ct_text);
    }
    const auto end = ct_text.find(kTypesEnd);
    if (end == std::string_view::npos) {
        log::warn(kLogTarget, "BUG-204: `[Content_Types].xml` sem `</Types>`; declaração de content type pulada",
                  {{"ext", extension}});
        return std::string(ct_text);
    }
    return insert_at(ct_text, end, default_element(extension, content_type));
}

std::string_view image_content_type_for_extension(std::string_view extension) {
    const std::string ext = text::ascii_lower(extension);
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp") return "image/bmp";
    if (ext == "emf") return "image/x-emf";
    if (ext == "wmf") return "image/x-wmf";
    if (ext == "tif" || ext == "tiff") return "image/tiff";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "ico") return "image/x-icon";
    if (ext == "webp") return "image/webp";
    return "application/octet-stream";
}

std::string ensure_image_content_type_defaults(std::string_view ct_text,
                                               const std::vector<std::string>& extensions) {
    std::string text(ct_text);
    for (const auto& extension : extensions) {
        if (text.find("Extension=\"" + extension + "\"") != std::string::npos) continue;
        const auto end = text.find(kTypesEnd);
        if (end == std::string::npos) continue;
        text = insert_at(text, end, default_element(extension, image_content_type_for_extension(extension)));
    }
    return text;
}

std::string ensure_content_type_override(std::string_view ct_text, std::string_view part_name,
                                         std::string_view content_type) {
    if (ct_text.find("PartName=\"" + std::string(part_name) + "\"") != std::string_view::npos) {
        return std::string(ct_text);
    }
    const auto end = ct_text.rfind(kTypesEnd);
    if (end == std::string_view::npos) return std::string(ct_text);
    return insert_at(ct_text, end,
                     "<Override PartName=\"" + std::string(part_name) + "\" ContentType=\"" +
                         std::string(content_type) + "\"/>");
}

std::vector<std::pair<std::string_view, std::string_view>> preserved_parts_in_set(
    const caches::PreservedEntries& preserved, const std::set<std::string, std::less<>>& names) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const auto& [name, bytes] : preserved) {
        // Relationship parts (the package's and the document's among them) are rebuilt by the save.
        if (name == "[Content_Types].xml" || name.ends_with(".rels") || !names.contains(name)) continue;
        out.emplace_back(name, bytes);
    }
    return out;
}

}  // namespace ondrel::docs
