// Raw scans of drawings and alternative texts; see drawing_scans.hpp.
#include "docs/preservation/drawing_scans.hpp"

#include <limits>

#include "core/text/utf8.hpp"
#include "docs/package/docx_text.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/package/xml_scan.hpp"
#include "docs/preservation/paragraph_scans.hpp"

namespace ondrel::docs::preservation {
namespace {

constexpr std::string_view kDocPr = "<wp:docPr";
constexpr std::string_view kDocPrClose = "</wp:docPr>";
constexpr std::string_view kDecorativeUri = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";
constexpr std::string_view kDecorativeExt =
    "<a:ext uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\"><adec:decorative "
    "xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/></a:ext>";
constexpr std::string_view kExtLstOpenWithNs =
    "<a:extLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";

bool holds(std::string_view text, std::string_view token) { return text.find(token) != std::string_view::npos; }

bool is_ascii_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_blank_text(std::string_view text) { return text::trim(text).empty(); }

std::optional<std::uint32_t> read_u32(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    const auto value = parse_plus_decimal(*text, std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::int64_t> read_i64(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    bool negative = false;
    if (digits.starts_with('+') || digits.starts_with('-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::int64_t>::max();
    if (digits.starts_with('+')) return std::nullopt;  // the sign was read above
    const auto value = parse_plus_decimal(digits, limit);
    if (!value) return std::nullopt;
    if (negative) return *value == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                            : -static_cast<std::int64_t>(*value);
    return static_cast<std::int64_t>(*value);
}

std::optional<std::string> copy(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

bool is_true_value(std::optional<std::string_view> value) { return value == "1" || value == "true"; }

bool is_prefix_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool has_decorative_flag(std::string_view element) {
    constexpr std::string_view kName = ":decorative";
    for (auto at = element.find(kName); at != std::string_view::npos; at = element.find(kName, at + 1)) {
        if (!name_boundary_at(element, at + kName.size())) continue;
        const auto lt = element.substr(0, at).rfind('<');
        if (lt == std::string_view::npos) continue;
        const std::string_view prefix = element.substr(lt + 1, at - lt - 1);
        bool valid = !prefix.empty();
        for (const char c : prefix) valid = valid && is_prefix_char(c);
        if (!valid) continue;
        const auto gt = element.find('>', lt);
        const std::string_view tag = element.substr(lt, gt == std::string_view::npos ? std::string_view::npos : gt + 1 - lt);
        if (is_true_value(tag_attr_value(tag, "<", "val"))) return true;
    }
    return false;
}

void erase_all(std::string& text, std::string_view token) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at)) text.erase(at, token.size());
}

// The element of a text or delText holding at least one byte.
bool has_text_element(std::string_view segment, std::string_view open, std::string_view close) {
    for (auto at = segment.find(open); at != std::string_view::npos; at = segment.find(open, at + 1)) {
        if (!name_boundary_at(segment, at + open.size())) continue;
        const auto gt = segment.find('>', at);
        if (gt == std::string_view::npos) return false;
        if (segment[gt - 1] == '/') continue;
        const auto end = segment.find(close, gt + 1);
        if (end == std::string_view::npos ? gt + 1 < segment.size() : end > gt + 1) return true;
    }
    return false;
}

std::optional<RunPosition> run_position_of(std::string_view paragraph, std::size_t drawing_start) {
    const auto spans = run_spans(paragraph);
    bool any_text = false;
    for (const auto& [start, end] : spans) {
        for (const bool empty : run_break_segments(paragraph.substr(start, end - start))) any_text = any_text || !empty;
    }
    if (!any_text) return std::nullopt;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto [start, end] = spans[i];
        if (drawing_start < start || drawing_start >= end) continue;
        const std::string_view run = paragraph.substr(start, end - start);
        const auto segments = run_break_segments(run);
        if (segments.size() != 1 || !segments[0] || drawing_elements(run).size() != 1) return std::nullopt;
        const auto offsets = model_run_offsets(paragraph);
        return RunPosition{offsets[i], offsets.back()};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> tag_attr_value(std::string_view text, std::string_view tag_prefix,
                                               std::string_view name) {
    const auto at = text.find(tag_prefix);
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = text.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    const std::string_view tag = text.substr(at, gt - at);
    const std::string needle = std::string(name) + "=\"";
    const auto attr = tag.find(needle);
    if (attr == std::string_view::npos) return std::nullopt;
    const auto quote = tag.find('"', attr + needle.size());
    if (quote == std::string_view::npos) return std::nullopt;
    return tag.substr(attr + needle.size(), quote - attr - needle.size());
}

std::optional<std::string_view> element_block(std::string_view text, std::string_view name) {
    const auto at = text.find("<" + std::string(name));
    if (at == std::string_view::npos) return std::nullopt;
    const auto close = text.find("</" + std::string(name) + ">", at);
    if (close == std::string_view::npos) return std::nullopt;
    return text.substr(at, close - at);
}

std::optional<std::string_view> element_text(std::string_view text, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const auto at = text.find(open);
    if (at == std::string_view::npos) return std::nullopt;
    const auto close = text.find("</" + std::string(name) + ">", at + open.size());
    if (close == std::string_view::npos) return std::nullopt;
    return text::trim(text.substr(at + open.size(), close - at - open.size()));
}

std::vector<std::string_view> drawing_elements(std::string_view text) {
    constexpr std::string_view kOpen = "<w:drawing";
    constexpr std::string_view kClose = "</w:drawing>";
    std::vector<std::string_view> out;
    std::size_t cursor = 0;
    while (true) {
        const auto at = text.find(kOpen, cursor);
        if (at == std::string_view::npos) break;
        const auto gt = text.find('>', at);
        if (gt == std::string_view::npos) break;
        if (text[gt - 1] == '/') {
            cursor = gt + 1;
            continue;
        }
        const auto close = text.find(kClose, gt + 1);
        if (close == std::string_view::npos) break;
        out.push_back(text.substr(at, close + kClose.size() - at));
        cursor = close + kClose.size();
    }
    return out;
}

std::optional<std::pair<std::size_t, std::size_t>> docpr_span(std::string_view text) {
    const auto at = text.find(kDocPr);
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = text.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    if (text[gt - 1] == '/') return std::pair{at, gt + 1};
    const auto close = text.find(kDocPrClose, gt + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::pair{at, close + kDocPrClose.size()};
}

std::vector<std::string> embed_rel_ids(std::string_view text) {
    constexpr std::string_view kAttr = "r:embed=\"";
    std::vector<std::string> out;
    for (auto at = text.find(kAttr); at != std::string_view::npos; at = text.find(kAttr, at + 1)) {
        const auto quote = text.find('"', at + kAttr.size());
        if (quote == std::string_view::npos) break;
        out.emplace_back(text.substr(at + kAttr.size(), quote - at - kAttr.size()));
    }
    return out;
}

std::string unescape_docx_xml(std::string_view text) {
    std::string out(text);
    for (const auto& [entity, c] : {std::pair{"&quot;", "\""}, {"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}}) {
        const std::string_view from(entity);
        for (auto at = out.find(from); at != std::string::npos; at = out.find(from, at + 1)) out.replace(at, from.size(), c);
    }
    return out;
}

std::optional<std::string> docpr_attr_text(std::string_view drawing, std::string_view name) {
    const auto raw = tag_attr_value(drawing, kDocPr, name);
    if (!raw) return std::nullopt;
    std::string value = unescape_docx_xml(*raw);
    if (is_blank_text(value)) return std::nullopt;
    return value;
}

std::optional<std::string> docpr_description(std::string_view drawing) { return docpr_attr_text(drawing, "descr"); }

DocPrAltText read_docpr_alt_text(std::string_view drawing) {
    const auto span = docpr_span(drawing);
    if (!span) return {};
    const std::string_view element = drawing.substr(span->first, span->second - span->first);
    DocPrAltText out;
    out.alt = docpr_attr_text(element, "descr");
    if (!out.alt) out.alt = docpr_attr_text(element, "title");
    out.decorative = has_decorative_flag(element);
    return out;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> read_extent(std::string_view drawing) {
    const auto cx = read_u32(tag_attr_value(drawing, "<wp:extent", "cx"));
    const auto cy = read_u32(tag_attr_value(drawing, "<wp:extent", "cy"));
    if (!cx || !cy) return std::nullopt;
    return std::pair{*cx, *cy};
}

AnchorPlacement read_anchor_position(std::string_view drawing) {
    AnchorPlacement out;
    if (!holds(drawing, "<wp:anchor")) return out;
    const auto offset_in = [&](std::string_view position) -> std::optional<std::int64_t> {
        const auto block = element_block(drawing, position);
        if (!block) return std::nullopt;
        return read_i64(element_text(*block, "wp:posOffset"));
    };
    const auto align_in = [&](std::string_view position) -> std::optional<std::string> {
        const auto block = element_block(drawing, position);
        if (!block) return std::nullopt;
        return copy(element_text(*block, "wp:align"));
    };
    out.pos_h_offset_emu = offset_in("wp:positionH");
    out.pos_v_offset_emu = offset_in("wp:positionV");
    out.rel_from_h = copy(tag_attr_value(drawing, "<wp:positionH", "relativeFrom"));
    out.rel_from_v = copy(tag_attr_value(drawing, "<wp:positionV", "relativeFrom"));
    out.align_h = align_in("wp:positionH");
    out.align_v = align_in("wp:positionV");
    if (const auto behind = tag_attr_value(drawing, "<wp:anchor", "behindDoc")) out.behind_doc = is_true_value(behind);
    out.dist_l_emu = read_i64(tag_attr_value(drawing, "<wp:anchor", "distL"));
    out.dist_r_emu = read_i64(tag_attr_value(drawing, "<wp:anchor", "distR"));
    out.dist_t_emu = read_i64(tag_attr_value(drawing, "<wp:anchor", "distT"));
    out.dist_b_emu = read_i64(tag_attr_value(drawing, "<wp:anchor", "distB"));
    return out;
}

AnchorWrap read_anchor_wrap(std::string_view drawing) {
    if (contains_tag(drawing, "<wp:wrapTopAndBottom")) return AnchorWrap::TopAndBottom;
    if (contains_tag(drawing, "<wp:wrapTight") || contains_tag(drawing, "<wp:wrapThrough")) return AnchorWrap::Tight;
    if (contains_tag(drawing, "<wp:wrapSquare")) return AnchorWrap::Square;
    if (is_true_value(tag_attr_value(drawing, "<wp:anchor", "behindDoc"))) return AnchorWrap::Behind;
    return AnchorWrap::InFront;
}

bool picture_has_crop_outline_or_shape(std::string_view drawing) {
    if (const auto at = drawing.find("<a:srcRect"); at != std::string_view::npos) {
        if (const auto gt = drawing.find('>', at); gt != std::string_view::npos) {
            const std::string_view tag = drawing.substr(at, gt + 1 - at);
            for (const std::string_view side : {"l=\"", "t=\"", "r=\"", "b=\""}) {
                if (holds(tag, side)) return true;
            }
        }
    }
    if (contains_tag(drawing, "<a:ln")) return true;
    const auto preset = tag_attr_value(drawing, "<a:prstGeom", "prst");
    return preset && *preset != "rect";
}

bool drawing_has_picture_extras(std::string_view drawing) {
    if (picture_has_crop_outline_or_shape(drawing)) return true;
    const auto descr = tag_attr_value(drawing, kDocPr, "descr");
    const auto title = tag_attr_value(drawing, kDocPr, "title");
    return (descr && !is_blank_text(*descr)) || (title && !is_blank_text(*title));
}

RawXmlKind raw_drawing_kind(std::string_view drawing) {
    if (holds(drawing, "dgm:relIds") || holds(drawing, "schemas.openxmlformats.org/drawingml/2006/diagram")) {
        return RawXmlKind::SmartArt;
    }
    if (holds(drawing, "c:chart") || holds(drawing, "schemas.openxmlformats.org/drawingml/2006/chart")) {
        return RawXmlKind::Chart;
    }
    if (holds(drawing, "wps:wsp") || holds(drawing, "v:shape") || holds(drawing, "wordprocessingShape")) {
        return RawXmlKind::Shape;
    }
    if (holds(drawing, "<wp:anchor") || drawing_has_picture_extras(drawing)) return RawXmlKind::AnchoredImage;
    return RawXmlKind::Unknown;
}

std::vector<bool> run_break_segments(std::string_view run) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (auto at = run.find("<w:br"); at != std::string_view::npos; at = run.find("<w:br", at + 1)) {
        if (!name_boundary_at(run, at + 5)) continue;
        segments.push_back(run.substr(start, at - start));
        start = at;
    }
    segments.push_back(run.substr(start));
    std::vector<bool> out;
    out.reserve(segments.size());
    for (const std::string_view segment : segments) {
        const bool filled = has_text_element(segment, "<w:t", "</w:t>") ||
                            has_text_element(segment, "<w:delText", "</w:delText>") || contains_tag(segment, "<w:tab");
        out.push_back(!filled);
    }
    return out;
}

std::vector<std::uint64_t> model_run_offsets(std::string_view paragraph) {
    std::vector<std::uint64_t> out;
    std::uint64_t total = 0;
    for (const auto& [start, end] : run_spans(paragraph)) {
        out.push_back(total);
        const auto segments = run_break_segments(paragraph.substr(start, end - start));
        total += 1;
        for (std::size_t i = 1; i < segments.size(); ++i) total += segments[i] ? 1 : 2;
    }
    out.push_back(total);
    return out;
}

std::vector<RawDrawing> scan_raw_drawings(std::string_view bytes, const RelIdSet& image_rel_ids) {
    std::vector<RawDrawing> out;
    if (!text::is_valid_utf8(bytes)) return out;
    for_each_story_paragraph(bytes, [&](std::uint64_t index, std::string_view paragraph) {
        if (holds(paragraph, "<w:txbxContent") || is_alternate_content_shape_paragraph(paragraph)) return;
        for (const std::string_view drawing : drawing_elements(paragraph)) {
            const bool anchored = holds(drawing, "<wp:anchor");
            const bool extras = drawing_has_picture_extras(drawing);
            if (!anchored && !extras && !image_rel_ids.empty()) {
                bool known = false;
                for (const std::string& id : embed_rel_ids(drawing)) known = known || image_rel_ids.contains(id);
                if (known) continue;
            }
            const RawXmlKind kind = raw_drawing_kind(drawing);
            std::optional<RunPosition> position;
            if (!anchored && extras && kind == RawXmlKind::AnchoredImage) {
                position = run_position_of(paragraph, static_cast<std::size_t>(drawing.data() - paragraph.data()));
            }
            out.push_back({std::string(drawing), index, kind, position});
        }
    });
    return out;
}

AltTextsByRelId image_alt_texts_by_rel_id(std::string_view bytes, const std::set<std::string, std::less<>>& excluded) {
    AltTextsByRelId out;
    if (!text::is_valid_utf8(bytes) || !holds(bytes, kDocPr)) return out;
    std::set<std::string, std::less<>> conflicts;
    for (const std::string_view drawing : drawing_elements(bytes)) {
        if (excluded.contains(drawing)) continue;
        const DocPrAltText value = read_docpr_alt_text(drawing);
        for (std::string& id : embed_rel_ids(drawing)) {
            if (conflicts.contains(id)) continue;
            const auto found = out.find(id);
            if (found == out.end()) {
                out.emplace(std::move(id), value);
            } else if (found->second != value) {
                out.erase(found);
                conflicts.insert(std::move(id));
            }
        }
    }
    return out;
}

std::string reinject_image_alt_text(std::string_view drawing, const std::optional<std::string>& alt, bool decorative) {
    const auto span = docpr_span(drawing);
    if (!span) return std::string(drawing);
    const std::string_view element = drawing.substr(span->first, span->second - span->first);
    const auto gt = element.find('>');
    const bool self_closing = element[gt - 1] == '/';
    std::string attributes(element.substr(kDocPr.size(), (self_closing ? gt - 1 : gt) - kDocPr.size()));
    while (!attributes.empty() && is_ascii_blank(attributes.back())) attributes.pop_back();
    std::string inner = self_closing ? std::string()
                                     : std::string(element.substr(gt + 1, element.size() - kDocPrClose.size() - gt - 1));

    constexpr std::string_view kDescr = "descr=\"";
    for (auto at = attributes.find(kDescr); at != std::string::npos;) {
        const auto quote = attributes.find('"', at + kDescr.size());
        if (at != 0 && !is_ascii_blank(attributes[at - 1])) {
            if (quote == std::string::npos) break;
            at = attributes.find(kDescr, quote + 1);
            continue;
        }
        if (quote == std::string::npos) break;
        std::string head = attributes.substr(0, at);
        while (!head.empty() && is_ascii_blank(head.back())) head.pop_back();
        attributes = head + attributes.substr(quote + 1);
        break;
    }
    if (alt) attributes += " descr=\"" + escape_docx_xml(*alt) + "\"";

    if (const auto uri = inner.find("uri=\"" + std::string(kDecorativeUri)); uri != std::string::npos) {
        const auto ext = inner.substr(0, uri).rfind("<a:ext");
        const auto close = inner.find("</a:ext>", uri);
        if (ext != std::string::npos && close != std::string::npos) inner.erase(ext, close + 8 - ext);
    }
    erase_all(inner, "<a:extLst></a:extLst>");
    erase_all(inner, std::string(kExtLstOpenWithNs) + "</a:extLst>");
    if (decorative) {
        if (const auto close = inner.find("</a:extLst>"); close != std::string::npos) {
            inner.insert(close, kDecorativeExt);
        } else {
            inner += std::string(kExtLstOpenWithNs) + std::string(kDecorativeExt) + "</a:extLst>";
        }
    }
    std::string out(drawing.substr(0, span->first));
    out += kDocPr;
    out += attributes;
    if (inner.empty()) {
        out += "/>";
    } else {
        out += ">" + inner + std::string(kDocPrClose);
    }
    out.append(drawing.substr(span->second));
    return out;
}

}  // namespace ondrel::docs::preservation
