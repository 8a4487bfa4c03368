// Content controls to form fields; see content_controls.hpp.
#include "docs/reader/content_controls.hpp"

#include "core/text/ascii.hpp"
#include "docs/notes/comments_reader.hpp"
#include "docs/preservation/drawing_scans.hpp"

namespace ondrel::docs::reader {
namespace {

using preservation::unescape_docx_xml;

std::optional<FormFieldKind> kind_of(std::string_view properties) {
    if (properties.find("<w:dropDownList") != std::string_view::npos) return FormFieldKind::Dropdown;
    if (properties.find("<w14:checkbox") != std::string_view::npos ||
        properties.find("<w:checkbox") != std::string_view::npos) {
        return FormFieldKind::Checkbox;
    }
    for (const std::string_view text : {"<w:text/>", "<w:text>", "<w:text "}) {
        if (properties.find(text) != std::string_view::npos) return FormFieldKind::Text;
    }
    return std::nullopt;
}

// Checked when the w14:checked (or w:checked) element says so; a "1" elsewhere in the properties,
// such as the control's tag, does not count.
bool is_checked(std::string_view properties) {
    for (const std::string_view element : {"<w14:checked", "<w:checked"}) {
        const auto at = properties.find(element);
        if (at == std::string_view::npos) continue;
        const auto gt = properties.find('>', at);
        const std::string_view tag = properties.substr(at, gt == std::string_view::npos ? gt : gt + 1 - at);
        const std::string_view value =
            sdt_attr_value(tag, element.starts_with("<w14") ? "w14:val" : "w:val").value_or("1");
        return value == "1" || text::equals_ignoring_ascii_case(value, "true") ||
               text::equals_ignoring_ascii_case(value, "on");
    }
    return false;
}

std::vector<std::string> dropdown_options(std::string_view properties) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = properties.find("<w:listItem", at)) != std::string_view::npos) {
        const auto gt = properties.find('>', at);
        if (gt == std::string_view::npos) break;
        const std::string_view tag = properties.substr(at, gt + 1 - at);
        auto label = sdt_attr_value(tag, "w:displayText");
        if (!label) label = sdt_attr_value(tag, "w:value");
        if (label && !label->empty()) out.push_back(unescape_docx_xml(*label));
        at = gt + 1;
    }
    return out;
}

std::optional<FormField> field_of(std::string_view sdt, std::string_view display_text) {
    const auto pr = sdt.find("<w:sdtPr");
    if (pr == std::string_view::npos) return std::nullopt;
    const auto pr_end = sdt.find("</w:sdtPr>", pr);
    if (pr_end == std::string_view::npos) return std::nullopt;
    const std::string_view properties = sdt.substr(pr, pr_end - pr);
    const auto kind = kind_of(properties);
    if (!kind) return std::nullopt;
    FormField field;
    field.kind = *kind;
    if (const auto tag = properties.find("<w:tag w:val=\""); tag != std::string_view::npos) {
        const std::size_t from = tag + 14;
        const auto quote = properties.find('"', from);
        if (quote != std::string_view::npos) field.name = unescape_docx_xml(properties.substr(from, quote - from));
    }
    if (*kind == FormFieldKind::Checkbox) {
        field.value = is_checked(properties) ? "1" : "0";
    } else {
        field.value = std::string(display_text);
    }
    if (*kind == FormFieldKind::Dropdown) field.options = dropdown_options(properties);
    return field;
}

std::string_view trim_blank(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::optional<std::string_view> sdt_attr_value(std::string_view tag, std::string_view name) {
    return notes::quoted_attribute(tag, name);
}

std::string sdt_content_text(std::string_view sdt) {
    const auto open = sdt.find("<w:sdtContent");
    if (open == std::string_view::npos) return {};
    const auto gt = sdt.find('>', open);
    if (gt == std::string_view::npos) return {};
    const auto close = sdt.find("</w:sdtContent>", gt);
    if (close == std::string_view::npos) return {};
    const std::string_view content = sdt.substr(gt + 1, close - gt - 1);
    std::string out;
    std::size_t at = 0;
    while ((at = content.find("<w:t", at)) != std::string_view::npos) {
        const auto end = content.find('>', at);
        if (end == std::string_view::npos) break;
        if (content[end - 1] == '/') {
            at = end + 1;
            continue;
        }
        const auto text_end = content.find("</w:t>", end);
        if (text_end == std::string_view::npos) break;
        out.append(content.substr(end + 1, text_end - end - 1));
        at = text_end + 6;
    }
    return unescape_docx_xml(out);
}

std::vector<ScannedFormField> scan_content_controls(const RawParagraphIndex& index) {
    std::vector<ScannedFormField> out;
    for (std::size_t ordinal = 0; ordinal < index.body.size(); ++ordinal) {
        const std::string_view paragraph = index.body[ordinal];
        std::size_t at = 0;
        while ((at = paragraph.find("<w:sdt", at)) != std::string_view::npos) {
            const std::size_t after = at + 6;
            if (after >= paragraph.size() || (paragraph[after] != ' ' && paragraph[after] != '/' && paragraph[after] != '>')) {
                at = after;
                continue;
            }
            const auto close = paragraph.find("</w:sdt>", after);
            const std::size_t end = close == std::string_view::npos ? paragraph.size() : close + 8;
            const std::string_view sdt = paragraph.substr(at, end - at);
            std::string display = sdt_content_text(sdt);
            if (auto field = field_of(sdt, display)) out.push_back({std::move(display), std::move(*field), ordinal});
            at = end;
        }
    }
    return out;
}

void attach_form_fields(const std::vector<std::vector<Run>*>& paragraphs, const std::vector<ScannedFormField>& found) {
    for (const ScannedFormField& record : found) {
        if (record.paragraph_index >= paragraphs.size()) continue;
        std::vector<Run>& runs = *paragraphs[record.paragraph_index];
        Run* target = nullptr;
        for (Run& run : runs) {
            if (run.form_field) continue;
            if (run.text == record.display_text || trim_blank(run.text) == trim_blank(record.display_text)) {
                target = &run;
                break;
            }
        }
        if (target == nullptr) target = &runs.emplace_back(Run{.text = record.display_text});
        target->form_field = record.field;
    }
}

}  // namespace ondrel::docs::reader
