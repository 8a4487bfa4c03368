#include "slides/reader/part_paths.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view reader_log_target = "ondrel_slides::reader";

std::optional<std::uint32_t> numbered_part(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() + 4 || !name.starts_with(prefix) || !name.ends_with(".xml")) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return parse_owned_u32(digits);
}

}  // namespace

std::string resolve_part_target(std::string_view source_part, std::string_view target_in) {
    std::string target(target_in);
    for (char& c : target) {
        if (c == '\\') c = '/';
    }
    if (target.starts_with('/')) return target.substr(1);
    std::vector<std::string_view> segments;
    const std::size_t slash = source_part.rfind('/');
    if (slash != std::string_view::npos && slash != 0) {
        std::string_view folder = source_part.substr(0, slash);
        for (;;) {
            const std::size_t next = folder.find('/');
            segments.push_back(folder.substr(0, next));
            if (next == std::string_view::npos) break;
            folder.remove_prefix(next + 1);
        }
    }
    std::string_view rest = target;
    for (;;) {
        const std::size_t next = rest.find('/');
        const std::string_view segment = rest.substr(0, next);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out.push_back('/');
        out.append(segments[i]);
    }
    return out;
}

std::optional<std::uint32_t> slide_number_of_part(std::string_view part_name) {
    return numbered_part(part_name, "ppt/slides/slide");
}

std::optional<std::uint32_t> layout_number_of_part(std::string_view part_name) {
    return numbered_part(part_name, "ppt/slideLayouts/slideLayout");
}

std::vector<std::string> read_slide_id_list(std::string_view presentation_xml) {
    std::vector<std::string> ids;
    xml::Reader reader(presentation_xml, xml::ReaderOptions{.validate_utf8 = false});
    bool open = false;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return ids;
        const std::string_view local = xml_local_name(event->name);
        if (local == "sldIdLst") {
            if (event->kind == xml::EventKind::StartTag) open = true;
            if (event->kind == xml::EventKind::EndTag) open = false;
        } else if (open && local == "sldId" &&
                   (event->kind == xml::EventKind::StartTag || event->kind == xml::EventKind::EmptyTag)) {
            if (auto id = read_rel_id_attr(*event)) ids.push_back(std::move(*id));
        }
    }
}

CustomShow new_custom_show(const xml::Event& cust_show_tag) {
    CustomShow show;
    show.name = find_attr(cust_show_tag, "name").value_or("");
    const auto id = find_attr(cust_show_tag, "id");
    show.id = id ? parse_owned_u32(*id).value_or(0) : 0;
    return show;
}

std::optional<std::string> read_first_master_theme(const zip::Archive& archive) {
    constexpr std::string_view master = "ppt/slideMasters/slideMaster1.xml";
    const auto rels = read_part_rels(archive, rels_part_path(master));
    if (!rels || rels->empty()) return std::nullopt;
    const auto* theme = rels->first_of_type("theme");
    if (theme == nullptr) return std::nullopt;
    const std::string path = resolve_part_target(master, theme->second.target);
    if (!zip::zip_entry_exists(archive, path)) return std::nullopt;
    auto bytes = zip::read_zip_entry(archive, path);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::optional<std::string> read_comments_part_text(std::string_view source_part, const zip::Archive& archive,
                                                   std::string_view target) {
    const std::string path = resolve_part_target(source_part, target);
    if (!archive.find(path)) {
        log::warn(reader_log_target, "GAP-641: part de comentários referenciada não existe",
                  {{"slide", source_part}, {"part", path}});
        return std::nullopt;
    }
    auto bytes = zip::read_zip_entry(archive, path);
    if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace ondrel::slides
