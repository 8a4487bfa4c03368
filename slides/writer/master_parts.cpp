#include "slides/writer/master_parts.hpp"

#include <fmt/format.h>

#include "slides/writer/package_texts.hpp"
#include "slides/writer/text_writer.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view master_namespaces =
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";
constexpr std::string_view master_root_group =
    R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>)"
    R"(<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>)";
constexpr std::string_view master_colour_map =
    R"(<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3")"
    R"( accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>)";
constexpr std::string_view master_background = R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)";
constexpr std::string_view master_office_rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string fixed_rels(std::string_view relationship) {
    return fmt::format("{}\n{}\n{}\n</Relationships>", xml_declaration, relationships_start, relationship);
}

}  // namespace

std::string write_default_layout_xml(std::string_view display_name) {
    return fmt::format(
        "{}\n<p:sldLayout {} type=\"title\" preserve=\"1\">\n<p:cSld name=\"{}\">\n<p:spTree>\n"
        "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>\n"
        "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
        "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>\n</p:spTree>\n</p:cSld>\n"
        "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>\n</p:sldLayout>",
        xml_declaration, master_namespaces, xml_escape(display_name));
}

std::string write_layout_rels() {
    return fixed_rels(R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster" Target="../slideMasters/slideMaster1.xml"/>)");
}

std::string write_notes_master_rels() {
    return fixed_rels(R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="../theme/theme1.xml"/>)");
}

std::string write_package_rels() {
    return fixed_rels(R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/>)");
}

std::string default_theme_xml() {
    const std::string fill = R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)";
    const auto line = [](std::string_view width) {
        return fmt::format(R"(<a:ln w="{}" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:prstDash val="solid"/></a:ln>)",
                           width);
    };
    const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
    const std::vector<std::string> lines = {
        std::string(xml_declaration),
        R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme">)",
        "<a:themeElements>",
        R"(<a:clrScheme name="Office">)",
        R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)",
        R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)",
        R"(<a:dk2><a:srgbClr val="44546A"/></a:dk2>)",
        R"(<a:lt2><a:srgbClr val="E7E6E6"/></a:lt2>)",
        R"(<a:accent1><a:srgbClr val="5B9BD5"/></a:accent1>)",
        R"(<a:accent2><a:srgbClr val="ED7D31"/></a:accent2>)",
        R"(<a:accent3><a:srgbClr val="A5A5A5"/></a:accent3>)",
        R"(<a:accent4><a:srgbClr val="FFC000"/></a:accent4>)",
        R"(<a:accent5><a:srgbClr val="4472C4"/></a:accent5>)",
        R"(<a:accent6><a:srgbClr val="70AD47"/></a:accent6>)",
        R"(<a:hlink><a:srgbClr val="0563C1"/></a:hlink>)",
        R"(<a:folHlink><a:srgbClr val="954F72"/></a:folHlink>)",
        "</a:clrScheme>",
        R"(<a:fontScheme name="Office">)",
        R"(<a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>)",
        R"(<a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont>)",
        "</a:fontScheme>",
        R"(<a:fmtScheme name="Office">)",
        "<a:fillStyleLst>", fill, fill, fill, "</a:fillStyleLst>",
        "<a:lnStyleLst>", line("6350"), line("12700"), line("19050"), "</a:lnStyleLst>",
        "<a:effectStyleLst>", effect, effect, effect, "</a:effectStyleLst>",
        "<a:bgFillStyleLst>", fill, fill, fill, "</a:bgFillStyleLst>",
        "</a:fmtScheme>",
        "</a:themeElements>",
        "</a:theme>",
    };
    return fmt::format("{}", fmt::join(lines, "\n"));
}

std::string write_default_slide_master_xml(const std::vector<std::string>& layout_names,
                                           const std::optional<FooterSettings>& footer) {
    std::string out = fmt::format("{}<p:sldMaster {}><p:cSld>{}<p:spTree>{}</p:spTree></p:cSld>{}<p:sldLayoutIdLst>",
                                  xml_declaration, master_namespaces, master_background, master_root_group, master_colour_map);
    for (std::size_t k = 0; k < layout_names.size(); ++k) {
        fmt::format_to(std::back_inserter(out), R"(<p:sldLayoutId id="{}" r:id="rId{}"/>)", 2147483649ULL + k, k + 1);
    }
    out += "</p:sldLayoutIdLst>";
    if (footer) {
        fmt::format_to(std::back_inserter(out), R"(<p:hf sldNum="{}" hdr="0" ftr="{}" dt="{}"/>)",
                       footer->slide_number_visible ? 1 : 0, footer->footer_visible ? 1 : 0, footer->date_visible ? 1 : 0);
    }
    out += "</p:sldMaster>";
    return out;
}

std::string write_default_master_rels(const std::vector<std::string>& layout_names) {
    std::string out(xml_declaration);
    out += relationships_start;
    for (std::size_t k = 0; k < layout_names.size(); ++k) {
        write_relationship_element(out, fmt::format("rId{}", k + 1), fmt::format("{}slideLayout", master_office_rel),
                                   "../slideLayouts/" + layout_names[k] + ".xml", false);
    }
    write_relationship_element(out, fmt::format("rId{}", layout_names.size() + 1), fmt::format("{}theme", master_office_rel),
                               "../theme/theme1.xml", false);
    out += "</Relationships>";
    return out;
}

std::string write_notes_master_xml() {
    return fmt::format("{}<p:notesMaster {}><p:cSld>{}<p:spTree>{}</p:spTree></p:cSld>{}<p:notesStyle/></p:notesMaster>",
                       xml_declaration, master_namespaces, master_background, master_root_group, master_colour_map);
}

NotesSlideTexts write_notes_slide(const NotesSlide& notes, std::uint64_t slide_number, std::uint64_t slide_count) {
    HyperlinkCollector collector{.rels = {}, .next_number = 3, .slide_count = slide_count};
    NotesSlideTexts texts;
    std::string& out = texts.xml;
    out = fmt::format("{}<p:notes {}><p:cSld><p:spTree>{}<p:sp>", xml_declaration, master_namespaces, master_root_group);
    out += R"(<p:nvSpPr><p:cNvPr id="2" name="Notes Placeholder 2"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr>)"
           R"(<p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/>)";
    for (const Paragraph& paragraph : notes.text_blocks) write_slide_paragraph(out, paragraph, collector);
    if (notes.text_blocks.empty()) out += "<a:p/>";
    out += "</p:txBody></p:sp></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>";

    std::string& rels = texts.rels;
    rels = std::string(xml_declaration) + std::string(relationships_start);
    write_relationship_element(rels, "rId1", fmt::format("{}slide", master_office_rel),
                               fmt::format("../slides/slide{}.xml", slide_number), false);
    write_relationship_element(rels, "rId2", fmt::format("{}notesMaster", master_office_rel),
                               "../notesMasters/notesMaster1.xml", false);
    append_link_relationships(rels, collector.rels);
    rels += "</Relationships>";
    return texts;
}

}  // namespace ondrel::slides
