#include "slides/writer/slide_part.hpp"

#include <algorithm>
#include <set>

#include "core/fidelity.hpp"
#include "slides/writer/namespaces.hpp"
#include "slides/writer/preserved_blocks.hpp"
#include "slides/writer/transition_timing.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view prolog = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view root_start =
    R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";
constexpr std::string_view default_clr_map_ovr = "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>";
constexpr std::string_view comment_rel_ext =
    R"(<p:ext uri="{6950BFC3-D8DA-4A85-94F7-54DA5524770B}"><p188:commentRel)"
    R"( xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main" r:id="rIdOndrelComments"/></p:ext>)";

constexpr std::string_view ext_lst_dropped_code = "pptx_ext_lst_do_csld_com_rel_descartado";
constexpr std::string_view slide_ext_lst_dropped_code = "pptx_ext_lst_do_slide_com_rel_descartado";
constexpr std::string_view ext_lst_dropped_message =
    "As extensões deste slide referenciam um relacionamento do arquivo original e foram descartadas no salvamento — "
    "mantê-las deixaria o arquivo apontando para o destino errado.";
constexpr std::string_view clr_map_dropped_code = "pptx_clr_map_ovr_com_rel_descartado";
constexpr std::string_view clr_map_dropped_message =
    "O mapeamento de cores deste slide referencia um relacionamento do arquivo original e foi descartado no "
    "salvamento — o slide volta a usar as cores do slide mestre.";

void write_background(std::string& out, const std::optional<SlideBackground>& background) {
    if (!background) return;
    if (const auto* solid = std::get_if<SlideBackground::SolidFill>(&background->value)) {
        if (const auto colour = normalize_hex_color(solid->color)) {
            out += R"(<p:bg><p:bgPr><a:solidFill><a:srgbClr val=")" + *colour +
                   R"("/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)";
        }
        return;
    }
    const std::string& raw = std::get<SlideBackground::Raw>(background->value).xml;
    if (is_single_element(raw, "bg")) out += raw;
}

// A kept extension list, or nothing: one that is not a single extLst is left out quietly, one
// that refers to a relationship of the opened part with the warning `code`.
std::string kept_ext_lst(const std::optional<std::string>& xml, std::string_view code) {
    if (!xml || !is_single_element(*xml, "extLst")) return {};
    if (references_relationship(*xml)) {
        record_fidelity_warning(code, std::string(ext_lst_dropped_message));
        return {};
    }
    return *xml;
}

void write_clr_map_ovr(std::string& out, const std::optional<std::string>& xml) {
    if (!xml || !is_single_element(*xml, "clrMapOvr")) {
        out += default_clr_map_ovr;
        return;
    }
    if (references_relationship(*xml)) {
        record_fidelity_warning(clr_map_dropped_code, std::string(clr_map_dropped_message));
        out += default_clr_map_ovr;
        return;
    }
    out += *xml;
}

bool needs_comment_relationship(const Slide& slide) {
    if (slide.comments_part_xml) return true;
    return std::any_of(slide.comments.begin(), slide.comments.end(), [](const SlideComment& c) { return !c.legacy; });
}

}  // namespace

SlidePartOutput write_slide_part(const Slide& slide, const SlideRelLists& lists, std::uint64_t first_free,
                                 std::uint64_t slide_count) {
    const RelationshipRemap remap = build_relationship_remap(slide, first_free);
    HyperlinkCollector collector{.rels = {}, .next_number = first_free + remap.block_rels.size(), .slide_count = slide_count};

    SlidePartOutput output;
    std::string& out = output.xml;
    out += prolog;
    out += root_start;
    out += slide_namespace_declarations(slide);
    if (slide.hidden) out += R"( show="0")";
    if (slide.master_shapes_hidden) out += R"( showMasterSp="0")";
    if (slide.master_placeholder_anim_hidden) out += R"( showMasterPhAnim="0")";
    out += "><p:cSld>";
    write_background(out, slide.background);

    const std::size_t tree_start = out.size();
    const ShapeTreeIds ids = write_shape_tree(out, slide, lists, collector, remap);
    std::set<std::uint32_t> written_ids;
    collect_cnvpr_ids(std::string_view(out).substr(tree_start), written_ids);
    out += "</p:spTree>";
    if (slide.csld_cust_data_xml) out += *slide.csld_cust_data_xml;
    out += kept_ext_lst(slide.csld_ext_lst_xml, ext_lst_dropped_code);
    out += "</p:cSld>";
    write_clr_map_ovr(out, slide.clr_map_ovr_xml);
    write_transition_and_timing(out, slide, ids, written_ids);

    std::string ext_lst = kept_ext_lst(slide.ext_lst_xml, slide_ext_lst_dropped_code);
    if (needs_comment_relationship(slide)) {
        const std::size_t last_close = ext_lst.rfind("</");
        if (!ext_lst.empty() && last_close != std::string::npos) {
            ext_lst.insert(last_close, comment_rel_ext);
        } else {
            ext_lst = "<p:extLst>" + std::string(comment_rel_ext) + "</p:extLst>";
        }
    }
    out += ext_lst;
    out += "</p:sld>";

    output.hyperlink_rels = std::move(collector.rels);
    output.block_rels = remap.block_rels;
    return output;
}

}  // namespace ondrel::slides
