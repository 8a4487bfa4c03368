// Raw XML blocks put back in place of their placeholders; see xml_preservation.hpp.
#include "docs/preservation/xml_preservation.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::preservation {
namespace {

constexpr std::string_view kLogTarget = "ondrel_docs::xml_diff";
constexpr std::string_view kMarkerText = "<w:pStyle w:val=\"RawXmlMarker";

constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kKnownNamespaces = {{
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
}};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim_blank(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::size_t first_paragraph_start(std::string_view text) {
    return std::min(text.find("<w:p>"), text.find("<w:p "));
}

// A run holding at most its properties and empty text elements.
bool run_is_empty(std::string_view content) {
    std::string_view rest = trim_blank(content);
    if (rest.starts_with("<w:rPr")) {
        const auto gt = rest.find('>');
        if (gt == std::string_view::npos) return false;
        if (rest[gt - 1] == '/') {
            rest = rest.substr(gt + 1);
        } else if (rest.starts_with("<w:rPr>") || rest.starts_with("<w:rPr ")) {
            const auto close = rest.find("</w:rPr>");
            if (close == std::string_view::npos) return false;
            rest = rest.substr(close + 8);
        } else {
            return false;
        }
    }
    while (true) {
        rest = trim_blank(rest);
        if (rest.empty()) return true;
        if (!(rest.starts_with("<w:t>") || rest.starts_with("<w:t ") || rest.starts_with("<w:t/>"))) return false;
        const auto gt = rest.find('>');
        if (rest[gt - 1] == '/') {
            rest = rest.substr(gt + 1);
            continue;
        }
        if (!rest.substr(gt + 1).starts_with("</w:t>")) return false;
        rest = rest.substr(gt + 1 + 6);
    }
}

// The "</w:r>" of the paragraph's first empty run, or none.
std::optional<std::size_t> first_empty_run_close(std::string_view text, std::size_t paragraph_start,
                                                 std::size_t paragraph_end) {
    std::size_t pos = paragraph_start;
    while (true) {
        const auto at = text.find("<w:r", pos);
        if (at == std::string_view::npos || at >= paragraph_end) return std::nullopt;
        const std::size_t after = at + 4;
        if (after >= text.size() || !(text[after] == '>' || is_blank(text[after]))) {
            pos = after;
            continue;
        }
        const auto gt = text.find('>', at);
        if (gt == std::string_view::npos) return std::nullopt;
        const auto close = text.find("</w:r>", gt);
        if (close == std::string_view::npos) return std::nullopt;
        if (run_is_empty(text.substr(gt + 1, close - gt - 1))) return close;
        pos = close + 6;
    }
}

void report_missing(const MarkerBlock& block) {
    log::warn(kLogTarget, "bloco preservado descartado no save: nenhum RawXmlMarker correspondente no document.xml",
              {{"raw_xml_index", block.index}, {"bytes", static_cast<std::uint64_t>(block.xml.size())}});
    record_fidelity_warning("raw_xml_descartado",
                            "Um bloco preservado do documento original (índice " + std::to_string(block.index) +
                                ", " + std::to_string(block.xml.size()) +
                                " bytes) não pôde ser reinserido no arquivo salvo: o marcador de posição dele não "
                                "existe no documento. Conteúdo desse tipo costuma ser gráfico, SmartArt ou controle "
                                "de conteúdo.");
}

// The placeholder paragraph without its style reference.
std::string without_style_reference(std::string_view paragraph) {
    const auto at = paragraph.find(kMarkerText);
    const auto gt = paragraph.find('>', at);
    if (at == std::string_view::npos || gt == std::string_view::npos) return std::string(paragraph);
    std::size_t end = gt + 1;
    if (paragraph[gt - 1] != '/') {
        const auto close = paragraph.find("</w:pStyle>", gt);
        if (close != std::string_view::npos) end = close + 11;
    }
    return std::string(paragraph.substr(0, at)) + std::string(paragraph.substr(end));
}

void place_block(std::string& out, std::string_view xml, std::vector<std::string>& pending) {
    if (xml.empty()) return;  // an empty block removes its placeholder
    std::string_view head = xml;
    while (!head.empty() && is_blank(head.front())) head.remove_prefix(1);
    if (head.starts_with("<w:sdt>") || head.starts_with("<w:sdt ") || head.starts_with("<w:p>") ||
        head.starts_with("<w:p ")) {
        out.append(xml);
    } else if (xml.find("<wp:anchor") != std::string_view::npos ||
               xml.find("/drawingml/2006/picture") != std::string_view::npos) {
        pending.emplace_back(xml);
    } else {
        out.append("<w:p><w:r>").append(xml).append("</w:r></w:p>");
    }
}

}  // namespace

std::optional<std::size_t> first_paragraph_content_start(std::string_view stretch) {
    const auto start = first_paragraph_start(stretch);
    if (start == std::string_view::npos) return std::nullopt;
    const auto gt = stretch.find('>', start);
    if (gt == std::string_view::npos || stretch[gt - 1] == '/') return std::nullopt;
    const std::string_view after = stretch.substr(gt + 1);
    if (after.starts_with("<w:pPr/>")) return gt + 1 + 8;
    if (after.starts_with("<w:pPr>") || after.starts_with("<w:pPr ")) {
        const auto close = stretch.find("</w:pPr>", gt + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return close + 8;
    }
    return gt + 1;
}

void append_placing_pending_drawings(std::string& out, std::string_view stretch, std::vector<std::string>& pending) {
    if (pending.empty() || !first_paragraph_content_start(stretch)) {
        out.append(stretch);
        return;
    }
    std::string copy(stretch);
    std::vector<std::string> set_aside;
    for (std::string& drawing : pending) {
        const auto start = first_paragraph_start(copy);
        const auto close = copy.find("</w:p>", start);
        const std::size_t end = close == std::string::npos ? copy.size() : close;
        if (const auto run_close = first_empty_run_close(copy, start, end)) {
            copy.insert(*run_close, drawing);
        } else {
            set_aside.push_back(std::move(drawing));
        }
    }
    pending.clear();
    if (!set_aside.empty()) {
        std::string runs;
        for (const std::string& drawing : set_aside) runs.append("<w:r>").append(drawing).append("</w:r>");
        if (const auto at = first_paragraph_content_start(copy)) copy.insert(*at, runs);
    }
    out.append(copy);
}

void append_flushing_pending_drawings(std::string& out, std::string_view stretch, std::vector<std::string>& pending) {
    if (!pending.empty() && !first_paragraph_content_start(stretch)) {
        for (const std::string& drawing : pending) out.append("<w:p><w:r>").append(drawing).append("</w:r></w:p>");
        pending.clear();
    }
    append_placing_pending_drawings(out, stretch, pending);
}

Result<std::string, std::string> replace_raw_xml_markers(std::string_view xml, const std::vector<MarkerBlock>& blocks) {
    if (!text::is_valid_utf8(xml)) return std::unexpected(std::string("parte não é UTF-8 válido"));
    std::size_t reserve = xml.size();
    for (const MarkerBlock& block : blocks) reserve += block.xml.size();
    std::string out;
    out.reserve(reserve);
    std::set<std::uint64_t> used;
    std::vector<std::string> pending;
    std::size_t cursor = 0;
    while (true) {
        const auto marker = xml.find(kMarkerText, cursor);
        if (marker == std::string_view::npos) break;
        const auto skip = [&] {
            out.append(xml.substr(cursor, marker + 1 - cursor));
            cursor = marker + 1;
        };
        const auto digits_start = marker + kMarkerText.size();
        const auto quote = xml.find('"', digits_start);
        if (quote == std::string_view::npos) break;
        const auto number = parse_plus_decimal(xml.substr(digits_start, quote - digits_start));
        const std::string_view before = xml.substr(cursor, marker - cursor);
        const auto p1 = before.rfind("<w:p>");
        const auto p2 = before.rfind("<w:p ");
        const std::size_t p_rel = p1 == std::string_view::npos ? p2 : p2 == std::string_view::npos ? p1 : std::max(p1, p2);
        const auto close = xml.find("</w:p>", marker);
        if (!number || p_rel == std::string_view::npos || close == std::string_view::npos) {
            skip();
            continue;
        }
        const std::size_t paragraph_start = cursor + p_rel;
        const std::size_t paragraph_end = close + 6;
        append_placing_pending_drawings(out, xml.substr(cursor, paragraph_start - cursor), pending);
        cursor = paragraph_end;
        const auto block = std::find_if(blocks.begin(), blocks.end(),
                                        [&](const MarkerBlock& b) { return b.index == *number; });
        if (block == blocks.end()) {
            out.append(without_style_reference(xml.substr(paragraph_start, paragraph_end - paragraph_start)));
            continue;
        }
        used.insert(*number);
        place_block(out, block->xml, pending);
    }
    append_flushing_pending_drawings(out, xml.substr(cursor), pending);
    for (const MarkerBlock& block : blocks) {
        if (!used.contains(block.index)) report_missing(block);
    }
    return out;
}

std::string declare_missing_namespaces(std::string_view xml) {
    std::vector<std::size_t> used;
    for (std::size_t i = 0; i < kKnownNamespaces.size(); ++i) {
        std::string open("<");
        open.append(kKnownNamespaces[i].first).append(":");
        const std::string close = "</" + std::string(kKnownNamespaces[i].first) + ":";
        // Attributes count too (w14:paraId on a kept paragraph needs its declaration as much as
        // an element does).
        const std::string attribute = " " + std::string(kKnownNamespaces[i].first) + ":";
        if (xml.find(open) != std::string_view::npos || xml.find(close) != std::string_view::npos ||
            xml.find(attribute) != std::string_view::npos) {
            used.push_back(i);
        }
    }
    if (used.empty()) return std::string(xml);
    std::size_t root = 0;
    while (true) {
        root = xml.find('<', root);
        if (root == std::string_view::npos) return std::string(xml);
        if (root + 1 < xml.size() && (xml[root + 1] == '?' || xml[root + 1] == '!')) {
            root += 2;
            continue;
        }
        break;
    }
    const auto gt = xml.find('>', root);
    if (gt == std::string_view::npos) return std::string(xml);
    const std::string_view tag = xml.substr(root, gt - root);
    std::string declarations;
    for (const std::size_t i : used) {
        const auto& [prefix, uri] = kKnownNamespaces[i];
        if (tag.find("xmlns:" + std::string(prefix) + "=") != std::string_view::npos) continue;
        declarations.append(" xmlns:").append(prefix).append("=\"").append(uri).append("\"");
    }
    if (declarations.empty()) return std::string(xml);
    const std::size_t insert_at = xml[gt - 1] == '/' ? gt - 1 : gt;
    return std::string(xml.substr(0, insert_at)) + declarations + std::string(xml.substr(insert_at));
}

Result<std::string, std::string> apply_raw_xml_markers(std::string_view package, const std::vector<MarkerBlock>& blocks) {
    std::optional<std::string> failure;
    auto out = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        const auto i = list.find("word/document.xml");
        if (!i) return false;
        auto content = list.content(*i);
        if (!content) return std::unexpected(content.error());
        auto replaced = replace_raw_xml_markers(**content, blocks);
        if (!replaced) {
            failure = replaced.error();
            return false;
        }
        list.replace(*i, declare_missing_namespaces(*replaced));
        return true;
    });
    if (failure) return std::unexpected(*failure);
    if (!out) return std::unexpected(out.error().message());
    return std::move(*out);
}

}  // namespace ondrel::docs::preservation
