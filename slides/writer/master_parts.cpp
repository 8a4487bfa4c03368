#include "slides/writer/master_parts.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "slides/writer/relationship_remap.hpp"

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

namespace {

struct RReference {
    std::size_t offset = 0;  // of the tag holding it
    std::string rel_id;
};

// Every r: attribute of the text with the tag it stands in; nothing when the text cannot be read.
std::optional<std::vector<RReference>> collect_r_references(std::string_view xml) {
    std::vector<RReference> references;
    xml::Reader reader(xml);
    while (true) {
        auto event = reader.next();
        if (!event) return std::nullopt;
        if (event->kind == xml::EventKind::EndOfInput) return references;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        auto cursor = event->attributes();
        while (auto attribute = cursor.next()) {
            if (*attribute && (*attribute)->name.starts_with("r:")) {
                references.push_back({event->begin, xml::unescape((*attribute)->raw_value)});
            }
        }
    }
}

bool is_body_placeholder(const xml::Event& ph) {
    auto cursor = ph.attributes();
    while (auto attribute = cursor.next()) {
        if (*attribute && (*attribute)->local_name() == "type") return (*attribute)->raw_value == "body";
    }
    return true;
}

// The byte range of the paragraphs of the first body placeholder's text body (an empty range
// before its end tag when it has none).
std::optional<std::pair<std::size_t, std::size_t>> notes_body_region(std::string_view xml) {
    xml::Reader reader(xml);
    std::size_t depth = 0, sp_depth = 0, tx_depth = 0, first_start = 0, last_end = 0;
    bool in_sp = false, is_body = false, in_tx = false, found_first = false, has_p = false, done = false;
    while (!done) {
        auto event = reader.next();
        if (!event) return std::nullopt;
        const xml::Event& e = *event;
        if (e.kind == xml::EventKind::EndOfInput) break;
        const std::string_view local = e.local_name();
        if (e.kind == xml::EventKind::StartTag || e.kind == xml::EventKind::EmptyTag) {
            const bool start = e.kind == xml::EventKind::StartTag;
            if (local == "sp" && start && !in_sp) {
                in_sp = true;
                sp_depth = depth;
                is_body = false;
            } else if (local == "ph" && in_sp) {
                is_body = is_body || is_body_placeholder(e);
            } else if (local == "txBody" && start && is_body && !in_tx) {
                tx_depth = depth;
                in_tx = true;
            } else if (local == "p" && in_tx && depth == tx_depth + 1) {
                if (!start) {
                    last_end = e.end;
                    has_p = true;
                }
                if (!found_first) {
                    first_start = e.begin;
                    found_first = true;
                }
            }
            if (start) ++depth;
            continue;
        }
        if (e.kind != xml::EventKind::EndTag) continue;
        if (depth == 0) return std::nullopt;
        if (local == "p" && in_tx && depth - 1 == tx_depth + 1) {
            last_end = e.end;
            has_p = true;
        } else if (local == "txBody" && in_tx && depth - 1 == tx_depth) {
            if (!found_first) {
                first_start = last_end = e.begin;
                found_first = has_p = true;
            }
            done = true;
        } else if (local == "sp" && in_sp && depth - 1 == sp_depth) {
            done = is_body;
            in_sp = in_tx = is_body = false;
        }
        --depth;
    }
    if (!found_first || !has_p || first_start > last_end || last_end > xml.size()) return std::nullopt;
    return std::pair{first_start, last_end};
}

std::uint64_t max_rid_number(const std::vector<RelationshipEntry>& rels) {
    std::uint64_t max = 0;
    for (const RelationshipEntry& rel : rels) {
        std::string_view digits = rel.id;
        if (!digits.starts_with("rId")) continue;
        digits.remove_prefix(3);
        if (digits.starts_with('+')) digits.remove_prefix(1);
        if (digits.empty() || digits.size() > 20) continue;
        std::uint64_t value = 0;
        bool ok = true;
        for (const char c : digits) {
            if (c < '0' || c > '9' || value > (UINT64_MAX - static_cast<std::uint64_t>(c - '0')) / 10) {
                ok = false;
                break;
            }
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (ok) max = std::max(max, value);
    }
    return max;
}

bool is_kept_notes_target(const RelationshipEntry& rel) {
    if (rel.external) return true;
    for (const std::string_view folder : {"../slides/", "../notesMasters/", "../slideMasters/", "../slideLayouts/", "../theme/"}) {
        if (rel.target.starts_with(folder)) return true;
    }
    return false;
}

void append_notes_paragraphs(std::string& out, const NotesSlide& notes, HyperlinkCollector& collector) {
    for (const Paragraph& paragraph : notes.text_blocks) write_slide_paragraph(out, paragraph, collector);
    if (notes.text_blocks.empty()) out += "<a:p/>";
}

// The kept notes slide with only its body paragraphs replaced, when everything it refers to is
// still in the package.
std::optional<NotesSlideTexts> splice_kept_notes(const NotesSlide& notes, std::uint64_t slide_number,
                                                 std::uint64_t slide_count) {
    if (!notes.raw_xml) return std::nullopt;
    const std::string& raw = *notes.raw_xml;
    const auto references = collect_r_references(raw);
    if (!references) return std::nullopt;
    const std::vector<RelationshipEntry> rels = parse_relationship_list(notes.raw_rels_xml.value_or(""));
    for (const RReference& reference : *references) {
        const auto rel = std::find_if(rels.begin(), rels.end(), [&](const RelationshipEntry& r) { return r.id == reference.rel_id; });
        if (rel == rels.end() || !is_kept_notes_target(*rel)) return std::nullopt;
    }
    const auto region = notes_body_region(raw);
    if (!region) return std::nullopt;

    const std::uint64_t max_id = max_rid_number(rels);
    HyperlinkCollector collector{.rels = {}, .next_number = max_id + 3, .slide_count = slide_count};
    NotesSlideTexts texts;
    texts.xml = raw.substr(0, region->first);
    append_notes_paragraphs(texts.xml, notes, collector);
    texts.xml += std::string_view(raw).substr(region->second);

    const auto inside = [&](const RReference& r) { return r.offset >= region->first && r.offset < region->second; };
    std::set<std::string, std::less<>> dropped;
    for (const RReference& reference : *references) {
        if (!inside(reference)) continue;
        const bool used_outside = std::any_of(references->begin(), references->end(), [&](const RReference& other) {
            return other.rel_id == reference.rel_id && !inside(other);
        });
        if (!used_outside) dropped.insert(reference.rel_id);
    }
    std::string& out = texts.rels;
    out = std::string(xml_declaration) + std::string(relationships_start);
    bool slide_written = false, master_written = false;
    for (const RelationshipEntry& rel : rels) {
        if (dropped.contains(rel.id)) continue;
        if (rel.rel_type.ends_with("/slide")) {
            write_relationship_element(out, rel.id, fmt::format("{}slide", master_office_rel),
                                       fmt::format("../slides/slide{}.xml", slide_number), false);
            slide_written = true;
        } else if (rel.rel_type.ends_with("/notesMaster")) {
            write_relationship_element(out, rel.id, fmt::format("{}notesMaster", master_office_rel),
                                       "../notesMasters/notesMaster1.xml", false);
            master_written = true;
        } else {
            write_relationship_element(out, rel.id, rel.rel_type, rel.target, rel.external);
        }
    }
    if (!slide_written) {
        write_relationship_element(out, fmt::format("rId{}", max_id + 1), fmt::format("{}slide", master_office_rel),
                                   fmt::format("../slides/slide{}.xml", slide_number), false);
    }
    if (!master_written) {
        write_relationship_element(out, fmt::format("rId{}", max_id + 2), fmt::format("{}notesMaster", master_office_rel),
                                   "../notesMasters/notesMaster1.xml", false);
    }
    append_link_relationships(out, collector.rels);
    out += "</Relationships>";
    return texts;
}

}  // namespace

NotesSlideTexts write_notes_slide(const NotesSlide& notes, std::uint64_t slide_number, std::uint64_t slide_count) {
    if (auto kept = splice_kept_notes(notes, slide_number, slide_count)) return std::move(*kept);
    HyperlinkCollector collector{.rels = {}, .next_number = 3, .slide_count = slide_count};
    NotesSlideTexts texts;
    std::string& out = texts.xml;
    out = fmt::format("{}<p:notes {}><p:cSld><p:spTree>{}<p:sp>", xml_declaration, master_namespaces, master_root_group);
    out += R"(<p:nvSpPr><p:cNvPr id="2" name="Notes Placeholder 2"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr>)"
           R"(<p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/>)";
    append_notes_paragraphs(out, notes, collector);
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
