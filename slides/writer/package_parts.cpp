#include "slides/writer/package_parts.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view package_log_target = "ondrel_slides::writer";

bool is_layout_id_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

constexpr std::pair<std::string_view, std::string_view> content_types[] = {
    {"png", "image/png"},        {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"bmp", "image/bmp"},        {"tif", "image/tiff"},      {"tiff", "image/tiff"},       {"webp", "image/webp"},
    {"svg", "image/svg+xml"},    {"emf", "image/x-emf"},     {"wmf", "image/x-wmf"},       {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},  {"avi", "video/x-msvideo"}, {"wmv", "video/x-ms-wmv"},    {"webm", "video/webm"},
    {"mp3", "audio/mpeg"},       {"wav", "audio/wav"},       {"ogg", "audio/ogg"},         {"m4a", "audio/mp4"},
};

bool starts_with_bytes(std::string_view bytes, std::string_view magic) { return bytes.starts_with(magic); }

}  // namespace

std::string_view content_type_for_extension(std::string_view extension) {
    const std::string lower = text::ascii_lower(extension);
    for (const auto& [known, type] : content_types) {
        if (lower == known) return type;
    }
    return "application/octet-stream";
}

std::string_view image_extension(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (starts_with_bytes(bytes, "\x49\x49\x2A\x00"sv) || starts_with_bytes(bytes, "\x4D\x4D\x00\x2A"sv)) return "tiff";
    if (starts_with_bytes(bytes, "\x89PNG"sv)) return "png";
    if (starts_with_bytes(bytes, "\xFF\xD8\xFF"sv)) return "jpeg";
    if (starts_with_bytes(bytes, "GIF8"sv)) return "gif";
    // An enhanced metafile starts with record type 1 and carries " EMF" at byte 40.
    if (starts_with_bytes(bytes, "\x01\x00\x00\x00"sv) && bytes.size() >= 44 && bytes.substr(40, 4) == " EMF") return "emf";
    // A placeable metafile header, or a plain one in memory or on disk.
    if (starts_with_bytes(bytes, "\xD7\xCD\xC6\x9A"sv) || starts_with_bytes(bytes, "\x01\x00\x09\x00"sv) ||
        starts_with_bytes(bytes, "\x02\x00\x09\x00"sv)) {
        return "wmf";
    }
    return "bin";
}

Result<void, PptxWriteError> write_package_entry(zip::Writer& writer, const zip::EntryOptions& options,
                                                 std::string_view name, std::string_view bytes) {
    // The archive writer starts and fills an entry in one step, so both failures come back as
    // the archive's refusal of the entry.
    if (auto added = writer.add(name, bytes, options); !added) {
        return std::unexpected(PptxWriteError{PptxWriteError::Zip{std::string(name), added.error().message()}});
    }
    return {};
}

std::string insert_master_hf(std::string_view master_xml, const std::optional<FooterSettings>& footer) {
    std::string xml(master_xml);
    if (!footer || xml.find("<p:hf ") != std::string::npos || xml.find("<p:hf/>") != std::string::npos) return xml;
    const std::string hf = fmt::format(R"(<p:hf sldNum="{}" hdr="0" ftr="{}" dt="{}"/>)", footer->slide_number_visible ? 1 : 0,
                                       footer->footer_visible ? 1 : 0, footer->date_visible ? 1 : 0);
    for (const std::string_view anchor : {"<p:txStyles", "<p:extLst"}) {
        if (const auto at = find_tag(xml, anchor, 0)) {
            xml.insert(*at, hf);
            return xml;
        }
    }
    if (const std::size_t end = xml.find("</p:sldMaster>"); end != std::string::npos) xml.insert(end, hf);
    return xml;
}

std::vector<std::string> collect_layouts_used(const std::vector<Slide>& slides) {
    std::vector<std::string> layouts = {"slideLayout1"};
    std::set<std::string, std::less<>> seen = {"slideLayout1"};
    for (const Slide& slide : slides) {
        const std::string_view id = text::trim(slide.layout_id);
        if (id.empty()) continue;
        if (!std::all_of(id.begin(), id.end(), is_layout_id_char)) {
            log::warn(package_log_target, "collect_layouts_used: layout_id inválido — ignorado", {{"layout_id", id}});
            continue;
        }
        if (seen.emplace(id).second) layouts.emplace_back(id);
    }
    return layouts;
}

}  // namespace ondrel::slides
