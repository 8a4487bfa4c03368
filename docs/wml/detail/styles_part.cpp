#include "docs/wml/detail/styles_part.hpp"

#include <algorithm>
#include <string_view>

#include "docs/wml/detail/content_walk.hpp"
#include "docs/wml/detail/story_writer.hpp"
#include "docs/wml/detail/xml_text.hpp"

namespace ondrel::docs::wml::detail {
namespace {

// Heading run properties of the base styles, level 1 to 6.
constexpr std::string_view kHeadingRuns[] = {
    "<w:color w:val=\"2F5496\"/><w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/>",
    "<w:color w:val=\"2F5496\"/><w:sz w:val=\"26\"/><w:szCs w:val=\"26\"/>",
    "<w:color w:val=\"1F3763\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>",
    "<w:i/><w:iCs/><w:color w:val=\"2F5496\"/>",
    "<w:color w:val=\"2F5496\"/>",
    "<w:color w:val=\"1F3763\"/>",
};

// One w:style: its start tag is written last, so that a default of the tree's can take the
// default mark from a base style of the same kind.
struct Entry {
    std::string id;
    StyleType type = StyleType::Paragraph;
    bool is_default = false;
    std::string content;  // the children
};

std::string_view type_text(StyleType type) {
    switch (type) {
        case StyleType::Paragraph: return "paragraph";
        case StyleType::Character: return "character";
        case StyleType::Table: return "table";
        case StyleType::Numbering: return "numbering";
    }
    return "paragraph";
}

std::vector<Entry> base_styles() {
    std::vector<Entry> out = {
        {"Normal", StyleType::Paragraph, true, "<w:name w:val=\"Normal\"/><w:qFormat/>"},
        {"DefaultParagraphFont", StyleType::Character, true,
         "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/>"},
        {"TableNormal", StyleType::Table, true,
         "<w:name w:val=\"Normal Table\"/><w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/>"
         "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
         "<w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>"
         "<w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"},
    };
    for (int level = 1; level <= 6; ++level) {
        const std::string n = std::to_string(level);
        out.push_back({"Heading" + n, StyleType::Paragraph, false,
                       "<w:name w:val=\"heading " + n +
                           "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/>"
                           "<w:qFormat/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before=\"" +
                           (level == 1 ? "240" : "40") + "\" w:after=\"0\"/><w:outlineLvl w:val=\"" +
                           std::to_string(level - 1) +
                           "\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Calibri Light\" w:hAnsi=\"Calibri Light\" "
                           "w:cs=\"Calibri Light\"/>" +
                           std::string(kHeadingRuns[level - 1]) + "</w:rPr>"});
    }
    out.push_back({"Hyperlink", StyleType::Character, false,
                   "<w:name w:val=\"Hyperlink\"/><w:basedOn w:val=\"DefaultParagraphFont\"/>"
                   "<w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/>"
                   "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr>"});
    return out;
}

void value_child(std::string& out, std::string_view name, const std::optional<std::string>& value) {
    if (!value) return;
    out += '<';
    out += name;
    append_attribute(out, "w:val", *value);
    out += "/>";
}

Entry entry_of(const Style& style) {
    Entry entry{style.id, style.type, style.is_default, {}};
    value_child(entry.content, "w:name", style.name.value_or(style.id));
    value_child(entry.content, "w:basedOn", style.based_on);
    value_child(entry.content, "w:next", style.next);
    append_paragraph_properties(entry.content, style.paragraph, {});
    append_run_properties(entry.content, style.run);
    return entry;
}

// The default style a minimal definition of this kind builds on.
std::optional<std::string> default_base(StyleType type) {
    switch (type) {
        case StyleType::Paragraph: return "Normal";
        case StyleType::Character: return "DefaultParagraphFont";
        case StyleType::Table: return "TableNormal";
        case StyleType::Numbering: break;
    }
    return std::nullopt;
}

// Placeholder paragraphs ("RawXmlMarker" and a number) that a later save stage replaces whole:
// their style ids must not become styles of the saved file.
bool is_marker(std::string_view id) {
    constexpr std::string_view prefix = "RawXmlMarker";
    if (!id.starts_with(prefix) || id.size() == prefix.size()) return false;
    return std::all_of(id.begin() + prefix.size(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct UsedStyle {
    std::string id;
    StyleType type;
};

class UsedStyles : public ContentVisitor {
public:
    std::vector<UsedStyle> used;
    void paragraph(const Paragraph& p) override {
        if (p.properties.style) used.push_back({*p.properties.style, StyleType::Paragraph});
    }
    void table(const Table& t) override {
        if (t.style) used.push_back({*t.style, StyleType::Table});
    }
    void inline_child(const ParagraphChild& child) override {
        const auto* run = std::get_if<Run>(&child.value);
        if (run != nullptr && run->properties.style) used.push_back({*run->properties.style, StyleType::Character});
    }
};

}  // namespace

std::string styles_part(const std::vector<Style>& styles,
                        const std::vector<const std::vector<BlockChild>*>& stories,
                        const Numbering& numbering) {
    std::vector<Entry> entries = base_styles();
    const auto find = [&](std::string_view id) {
        return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id; });
    };
    for (const Style& style : styles) {
        if (style.is_default) {
            for (Entry& e : entries) {
                if (e.type == style.type) e.is_default = false;
            }
        }
        const auto known = find(style.id);
        if (known != entries.end()) {
            *known = entry_of(style);
        } else {
            entries.push_back(entry_of(style));
        }
    }

    UsedStyles used;
    for (const auto* story : stories) walk_blocks(*story, used);
    for (const AbstractNumbering& abstract : numbering.abstract_numberings) {
        for (const NumberingLevel& level : abstract.levels) {
            if (level.paragraph_style) used.used.push_back({*level.paragraph_style, StyleType::Paragraph});
        }
    }
    for (const Style& style : styles) {
        if (style.based_on) used.used.push_back({*style.based_on, style.type});
        if (style.next) used.used.push_back({*style.next, StyleType::Paragraph});
    }
    for (const UsedStyle& u : used.used) {
        if (u.id.empty() || is_marker(u.id) || find(u.id) != entries.end()) continue;
        Entry minimal{u.id, u.type, false, {}};
        value_child(minimal.content, "w:name", u.id);
        value_child(minimal.content, "w:basedOn", default_base(u.type));
        entries.push_back(std::move(minimal));
    }

    std::string out = root_start("w:styles", ns("w", kWordMlNamespace) + ns("r", kRelationshipsNamespace) +
                                                 ns("mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"));
    out += "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" "
           "w:eastAsia=\"Calibri\" w:cs=\"Calibri\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/>"
           "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" "
           "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>";
    for (const Entry& e : entries) {
        out += "<w:style";
        append_attribute(out, "w:type", type_text(e.type));
        if (e.is_default) out += " w:default=\"1\"";
        append_attribute(out, "w:styleId", e.id);
        out += '>';
        out += e.content;
        out += "</w:style>";
    }
    out += "</w:styles>";
    return out;
}

}  // namespace ondrel::docs::wml::detail
