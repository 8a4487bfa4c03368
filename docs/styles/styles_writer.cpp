#include "docs/styles/styles_writer.hpp"

#include "docs/model/enum_text.hpp"
#include "docs/package/docx_text.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/styles/styles_scan.hpp"

namespace ondrel::docs::styles {
namespace {

enum class ChildGroup { Aliases, TableProperties, Other };

ChildGroup group_of(std::string_view name) {
    if (name == "w:aliases") return ChildGroup::Aliases;
    if (name == "w:tblPr" || name == "w:trPr" || name == "w:tcPr" || name == "w:tblStylePr") {
        return ChildGroup::TableProperties;
    }
    return ChildGroup::Other;
}

void append_val_element(std::string& out, std::string_view element, std::string_view value) {
    out += '<';
    out += element;
    out += " w:val=\"";
    out += escape_docx_xml(value);
    out += "\"/>";
}

void append_group(std::string& out, const std::vector<ChildElement>& children, ChildGroup group) {
    for (const ChildElement& child : children) {
        if (group_of(child.name) == group) out += child.raw;
    }
}

void append_style(std::string& out, const StyleDefinition& style) {
    out += "<w:style w:type=\"";
    out += to_text(style.style_type);
    out += '"';
    if (style.default_) out += " w:default=\"1\"";
    if (style.custom) out += " w:customStyle=\"1\"";
    out += " w:styleId=\"";
    out += escape_docx_xml(style.style_id);
    out += "\">";
    const std::vector<ChildElement> children = split_child_elements(style.raw_children);
    if (!style.name.empty()) append_val_element(out, "w:name", style.name);
    append_group(out, children, ChildGroup::Aliases);
    if (style.based_on) append_val_element(out, "w:basedOn", *style.based_on);
    if (style.next) append_val_element(out, "w:next", *style.next);
    append_group(out, children, ChildGroup::Other);
    if (style.para_props_xml) out += "<w:pPr>" + *style.para_props_xml + "</w:pPr>";
    if (style.run_props_xml) out += "<w:rPr>" + *style.run_props_xml + "</w:rPr>";
    append_group(out, children, ChildGroup::TableProperties);
    out += "</w:style>";
}

}  // namespace

std::string write_styles_xml(const std::vector<StyleDefinition>& styles, const std::optional<StylesPreamble>& preamble) {
    std::string out;
    out.reserve(128 * styles.size() + 256);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    if (preamble && preamble->root_extra_attrs) {
        out += STYLES_ROOT_TAG.substr(0, STYLES_ROOT_TAG.size() - 1);
        out += *preamble->root_extra_attrs;
        out += '>';
    } else {
        out += STYLES_ROOT_TAG;
    }
    if (preamble) {
        if (preamble->doc_defaults_xml) out += *preamble->doc_defaults_xml;
        if (preamble->latent_styles_xml) out += *preamble->latent_styles_xml;
    }
    for (const StyleDefinition& style : styles) append_style(out, style);
    out += "</w:styles>";
    return out;
}

Result<std::string, zip::ZipError> styles_pass(std::string_view package, const std::vector<StyleDefinition>& styles,
                                               const std::optional<StylesPreamble>& preamble) {
    if (styles.empty()) return std::string(package);
    std::string text = write_styles_xml(styles, preamble);
    return patch_package(package, [&](EntryList& entries) -> Result<bool, zip::ZipError> {
        entries.upsert("word/styles.xml", std::move(text));
        return true;
    });
}

}  // namespace ondrel::docs::styles
