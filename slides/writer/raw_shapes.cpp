#include "slides/writer/raw_shapes.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "core/fidelity.hpp"
#include "slides/writer/shape_elements.hpp"
#include "slides/writer/text_writer.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool is_xml_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_prefix_char(char c) { return is_ascii_alnum(c) || c == '_' || c == '-' || c == '.'; }

// True when the element name at `at` begins a start tag: "<name" or "<prefix:name".
bool starts_element(std::string_view text, std::size_t at) {
    if (at == 0) return false;
    if (text[at - 1] == '<') return true;
    if (text[at - 1] != ':') return false;
    std::size_t p = at - 1;
    while (p > 0 && is_prefix_char(text[p - 1])) --p;
    return p < at - 1 && p > 0 && text[p - 1] == '<';
}

struct AnchorEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::optional<std::uint32_t> new_id;  // none: the anchor goes
};

constexpr std::string_view dangling_anchor_code = "pptx_conector_ancorado_em_forma_que_o_save_nao_emitiu";
constexpr std::string_view dangling_anchor_message =
    "Um conector deste slide estava preso a uma forma que não existe mais no arquivo salvo. A ancoragem foi "
    "removida — a linha continua exatamente onde estava, agora como conector solto — porque mantê-la faria a "
    "seta grudar no objeto errado ao reabrir.";

}  // namespace

void write_preserved_block(std::string& out, std::string_view block, const RelationshipRemap& remap,
                           std::string_view code, std::string_view message) {
    std::string written;
    written.reserve(block.size());
    std::size_t copied = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = block.find("r:", from);
        if (at == std::string_view::npos) break;
        const std::size_t eq = block.find('=', at + 2);
        if (eq == std::string_view::npos) break;
        const bool name_ok = eq > at + 2 && std::all_of(block.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                                        block.begin() + static_cast<std::ptrdiff_t>(eq), is_ascii_alnum);
        // A single-quoted value is as much a reference as a double-quoted one: copying it unchanged
        // would leave it naming whatever the written part happens to number the same.
        const char quote = eq + 1 < block.size() ? block[eq + 1] : '\0';
        if (at == 0 || !is_xml_blank(block[at - 1]) || !name_ok || (quote != '"' && quote != '\'')) {
            from = at + 2;
            continue;
        }
        const std::size_t value = eq + 2;
        const std::size_t close = block.find(quote, value);
        if (close == std::string_view::npos) break;
        const auto renamed = remap.new_ids.find(std::string(block.substr(value, close - value)));
        if (renamed == remap.new_ids.end()) {
            record_fidelity_warning(code, std::string(message));
            return;
        }
        written.append(block.substr(copied, value - copied));
        written += renamed->second;
        copied = close;
        from = close;
    }
    written.append(block.substr(copied));
    out += written;
}

void repair_connector_anchors(std::string& out, std::size_t tree_start, const ShapeIdMap& id_remap) {
    const std::string_view tree = std::string_view(out).substr(tree_start);
    if (tree.find("Cxn ") == std::string_view::npos) return;
    std::set<std::uint32_t> written_ids;
    collect_cnvpr_ids(tree, written_ids);

    std::vector<AnchorEdit> edits;
    for (const std::string_view name : {std::string_view("stCxn"), std::string_view("endCxn")}) {
        for (std::size_t at = tree.find(name); at != std::string_view::npos; at = tree.find(name, at + 1)) {
            if (!starts_element(tree, at)) continue;
            const std::size_t close = tag_end_outside_quotes(tree, at);
            if (close == tree.size()) continue;
            const auto id = id_attr_u32(tree.substr(at, close - at));
            if (!id) continue;
            const std::size_t start = tree.rfind('<', at);
            const auto mapped = id_remap.find(*id);
            if (mapped != id_remap.end()) {
                if (mapped->second != *id) edits.push_back({start, close + 1, mapped->second});
            } else if (!written_ids.contains(*id)) {
                edits.push_back({start, close + 1, std::nullopt});
            }
        }
    }
    if (edits.empty()) return;
    std::stable_sort(edits.begin(), edits.end(), [](const AnchorEdit& a, const AnchorEdit& b) { return a.start < b.start; });

    std::string rebuilt;
    rebuilt.reserve(tree.size());
    std::size_t cursor = 0;
    for (const AnchorEdit& edit : edits) {
        if (edit.end <= cursor) continue;
        const std::size_t from = std::max(cursor, edit.start);
        rebuilt.append(tree.substr(cursor, from - cursor));
        const std::string_view element = tree.substr(from, edit.end - from);
        if (!edit.new_id) {
            record_fidelity_warning(dangling_anchor_code, std::string(dangling_anchor_message));
        } else if (const auto range = attr_value_range(element, "id")) {
            rebuilt.append(element.substr(0, range->first));
            rebuilt += std::to_string(*edit.new_id);
            rebuilt.append(element.substr(range->second));
        } else {
            rebuilt.append(element);
        }
        cursor = edit.end;
    }
    rebuilt.append(tree.substr(cursor));
    out.resize(tree_start);
    out += rebuilt;
}

std::string write_connector(std::uint32_t id, std::string_view xml, const Position& position,
                            const std::optional<std::string>& prst, const std::optional<ConnectionEnd>& start,
                            const std::optional<ConnectionEnd>& end) {
    if (!xml.empty()) return std::string(xml);
    std::string out = fmt::format(R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="{0}" name="Connector {0}"/><p:cNvCxnSpPr>)", id);
    if (start) fmt::format_to(std::back_inserter(out), R"(<a:stCxn id="{}" idx="{}"/>)", start->shape_id, start->index);
    if (end) fmt::format_to(std::back_inserter(out), R"(<a:endCxn id="{}" idx="{}"/>)", end->shape_id, end->index);
    out += "</p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr>";
    write_xfrm(out, position);
    // The preset name crosses the IPC boundary: a value that is not a plain token would break the
    // attribute, so it falls back to the straight connector.
    const std::string_view geometry = prst && is_ascii_token(*prst) ? std::string_view(*prst) : "straightConnector1";
    fmt::format_to(std::back_inserter(out), R"(<a:prstGeom prst="{}"><a:avLst/></a:prstGeom>)", geometry);
    out += "</p:spPr></p:cxnSp>";
    return out;
}

std::string finish_custom_geometry(std::uint32_t id, std::string_view xml, const Position& position,
                                   const std::optional<std::string>& image_rid,
                                   const std::optional<std::string>& svg_rid) {
    if (xml.empty()) {
        std::string out = fmt::format(
            R"(<p:sp><p:nvSpPr><p:cNvPr id="{0}" name="Freeform {0}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>)", id);
        write_xfrm(out, position);
        out += "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:pathLst/></a:custGeom></p:spPr>"
               "<p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>";
        return out;
    }
    std::string result(xml);
    if (const auto blip = find_tag(xml, "<a:blip", 0)) {
        const std::size_t tag_close = xml.find('>', *blip);
        const std::string_view tag = xml.substr(*blip, tag_close == std::string_view::npos ? xml.size() - *blip
                                                                                             : tag_close - *blip);
        const auto range = attr_value_range(tag, "r:embed");
        if (range && range->first > 0 && tag[range->first - 1] == '"') {
            const std::size_t value = *blip + range->first;
            const std::size_t close = *blip + range->second;
            if (image_rid) {
                result = std::string(xml.substr(0, value)) + *image_rid + std::string(xml.substr(close));
            } else {
                std::size_t cut = *blip + tag.rfind("r:embed", range->first);
                while (cut > *blip && xml[cut - 1] == ' ') --cut;
                result = std::string(xml.substr(0, cut)) + std::string(xml.substr(close + 1));
            }
        }
    }
    return rewrite_svg_blip_embed(result, svg_rid);
}

}  // namespace ondrel::slides
