// Value parsers and XML helpers; see value_parsers.hpp.
#include "docs/package/value_parsers.hpp"


namespace ondrel::docs {
namespace {

std::optional<std::string> nonempty_attr(std::string_view xml, std::string_view name) {
    const std::string pattern = std::string(name) + "=\"";
    const auto at = xml.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + pattern.size();
    const auto close = xml.find('"', begin);
    if (close == std::string_view::npos || close == begin) return std::nullopt;
    return std::string(xml.substr(begin, close - begin));
}

template <class Get>
std::vector<std::pair<std::uint64_t, std::uint32_t>> collect_refs(const Document& document, const Get& get) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> refs;
    std::uint64_t ordinal = 0;
    const auto paragraph = [&](const std::vector<Run>& runs) {
        for (const Run& run : runs) {
            if (const auto id = get(run)) refs.emplace_back(ordinal, *id);
        }
        ++ordinal;
    };
    for (const Block& block : document.blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            paragraph(p->runs);
        } else if (const auto* h = std::get_if<Heading>(&block.value)) {
            paragraph(h->runs);
        } else if (const auto* l = std::get_if<List>(&block.value)) {
            for (const ListItem& item : l->items) paragraph(item.runs);
        }
    }
    return refs;
}

}  // namespace

BorderStyle parse_border_style(std::string_view value) { return BorderStyle::from_text(value); }

TabAlignment parse_tab_alignment(std::string_view value) {
    if (value == "center") return TabAlignment::Center;
    if (value == "right" || value == "end") return TabAlignment::End;
    if (value == "decimal") return TabAlignment::Decimal;
    if (value == "bar") return TabAlignment::Bar;
    if (value == "clear") return TabAlignment::Clear;
    return TabAlignment::Start;
}

ShadingPattern parse_shading_pattern(std::string_view value) { return ShadingPattern::from_text(value); }

std::string src_rect_xml(const ImageCrop& crop) {
    std::string out = "<a:srcRect";
    for (const auto& [name, value] : {std::pair{"l", crop.l}, {"t", crop.t}, {"r", crop.r}, {"b", crop.b}}) {
        if (value != 0) out += std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
    }
    return out + "/>";
}

std::optional<std::string> drawing_image_rel_id(std::string_view drawing_xml) {
    if (auto embed = nonempty_attr(drawing_xml, "r:embed")) return embed;
    return nonempty_attr(drawing_xml, "r:link");
}

std::string strip_drop_cap_marker(std::string_view paragraph_xml) {
    constexpr std::string_view kOpening = "__DROPCAP:";
    const auto at = paragraph_xml.find(kOpening);
    if (at == std::string_view::npos) return std::string(paragraph_xml);
    const auto close = paragraph_xml.find("__", at + kOpening.size());
    if (close == std::string_view::npos) return std::string(paragraph_xml);
    return std::string(paragraph_xml.substr(0, at)) + std::string(paragraph_xml.substr(close + 2));
}

std::optional<std::uint64_t> parse_plus_decimal(std::string_view text, std::uint64_t limit) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (value > (limit - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

std::string canonical_image_extension(std::string_view extension) {
    return extension == "jpg" ? std::string("jpeg") : std::string(extension);
}

std::vector<std::pair<std::size_t, std::string>> raw_xml_block_texts(const std::vector<Block>& blocks) {
    std::vector<std::pair<std::size_t, std::string>> out;
    for (const Block& block : blocks) {
        if (const auto* raw = std::get_if<RawXml>(&block.value)) out.emplace_back(out.size(), raw->content);
    }
    return out;
}

std::vector<std::pair<std::uint64_t, std::uint32_t>> collect_footnote_refs(const Document& document) {
    return collect_refs(document, [](const Run& run) { return run.footnote_ref; });
}

std::vector<std::pair<std::uint64_t, std::uint32_t>> collect_endnote_refs(const Document& document) {
    return collect_refs(document, [](const Run& run) { return run.endnote_ref; });
}

std::vector<IntactSnapshotPart> intact_snapshot_parts(const std::vector<caches::SnapshotPart>& parts,
                                                      const std::optional<caches::PreservedEntries>& preserved) {
    std::vector<IntactSnapshotPart> out;
    if (!preserved) return out;
    for (const caches::SnapshotPart& part : parts) {
        const auto found = preserved->find(part.part_name);
        if (found != preserved->end() && found->second == part.bytes) {
            out.push_back({part.variant, part.is_header, part.part_name});
        }
    }
    return out;
}

}  // namespace ondrel::docs
