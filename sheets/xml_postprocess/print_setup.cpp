#include "sheets/xml_postprocess/print_setup.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "sheets/print_layout.hpp"
#include "sheets/writer/number_text.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kPrintMissing = "sheet XML nao encontrada para rewrite — pulando";
constexpr std::array<std::string_view, 6> kPrintTags{"printOptions", "pageMargins", "pageSetup",
                                                     "headerFooter", "rowBreaks",   "colBreaks"};
constexpr std::array<std::string_view, 11> kPrintFollowers{
    "<customProperties", "<cellWatches", "<ignoredErrors", "<smartTags", "<drawing", "<legacyDrawing", "<picture",
    "<oleObjects", "<controls", "<tableParts", "<extLst"};

std::optional<std::string> raw_element(const std::optional<std::string>& raw, std::string_view name) {
    if (!raw) return std::nullopt;
    const auto range = find_element_range(*raw, name);
    if (!range) return std::nullopt;
    return raw->substr(range->first, range->second - range->first);
}

std::string write_tag(std::string_view name, const AttrList& list) {
    std::string out = fmt::format("<{}", name);
    for (const auto& [n, v] : list) out += fmt::format(" {}=\"{}\"", n, v);
    return out + "/>";
}

void remove_attr(AttrList& list, std::string_view name) {
    std::erase_if(list, [&](const auto& pair) { return pair.first == name; });
}

std::string margin(double v) { return writer::format_xml_number(v); }

std::string print_options(const std::optional<PageSetup>& p, const std::optional<std::string>& raw) {
    if (!p || !p->print_options) return raw.value_or("");
    const PrintOptions& o = *p->print_options;
    AttrList list = parse_tag_attributes(raw ? *raw : o.extra_attrs_xml);
    const std::pair<std::string_view, bool> flags[] = {{"headings", o.headings},
                                                       {"gridLines", o.grid_lines},
                                                       {"horizontalCentered", o.horizontal_centered},
                                                       {"verticalCentered", o.vertical_centered}};
    for (const auto& [name, on] : flags) {
        if (on) upsert_attr(list, name, "1");
        else remove_attr(list, name);
    }
    return write_tag("printOptions", list);
}

std::string page_margins(const std::optional<PageSetup>& p, const std::optional<std::string>& raw) {
    if (p && p->margins) {
        const PageMargins& m = *p->margins;
        return fmt::format(R"(<pageMargins left="{}" right="{}" top="{}" bottom="{}" header="{}" footer="{}"/>)",
                           margin(m.left), margin(m.right), margin(m.top), margin(m.bottom), margin(m.header),
                           margin(m.footer));
    }
    if (raw) return *raw;
    return R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)";
}

std::string page_setup(const std::optional<PageSetup>& p, const std::optional<std::string>& raw) {
    AttrList list = raw ? parse_tag_attributes(*raw) : AttrList{};
    remove_attr(list, "r:id");
    if (p) {
        if (p->paper_size) upsert_attr(list, "paperSize", std::to_string(*p->paper_size));
        if (p->scale) upsert_attr(list, "scale", std::to_string(*p->scale));
        if (p->fit_to_width) upsert_attr(list, "fitToWidth", std::to_string(*p->fit_to_width));
        if (p->fit_to_height) upsert_attr(list, "fitToHeight", std::to_string(*p->fit_to_height));
        if (p->orientation)
            upsert_attr(list, "orientation", *p->orientation == Orientation::landscape ? "landscape" : "portrait");
    }
    return list.empty() ? std::string() : write_tag("pageSetup", list);
}

std::string header_footer(const std::optional<PageSetup>& p, const std::optional<std::string>& raw) {
    if (!p || !p->header_footer) return raw.value_or("");
    if (raw && parse_header_footer(*raw) == p->header_footer) return *raw;
    return write_header_footer_xml(*p->header_footer).value_or("");
}

std::string page_breaks(std::string_view tag, const std::optional<std::vector<PageBreak>>& list,
                        const std::optional<std::string>& raw) {
    if (!list) return raw.value_or("");
    if (raw && parse_page_breaks(*raw) == *list) return *raw;
    return write_page_breaks_xml(tag, *list).value_or("");
}

bool fits_to_page(const PageSetup& p) {
    if (p.fit_to_page) return *p.fit_to_page;
    return p.fit_to_width || p.fit_to_height;
}

}  // namespace

AttrList parse_tag_attributes(std::string_view text) {
    AttrList out;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    std::size_t pos = 0;
    while (pos < text.size() && !blank(text[pos])) ++pos;
    if (pos >= text.size()) return out;
    while (true) {
        const auto eq = text.find('=', pos);
        if (eq == std::string_view::npos) break;
        const std::string_view name = text::trim(text.substr(pos, eq - pos));
        const auto open = text.find_first_of("\"'", eq + 1);
        if (open == std::string_view::npos) break;
        const auto close = text.find(text[open], open + 1);
        if (close == std::string_view::npos) break;
        if (!name.empty() && name.find_first_of("<>\"/") == std::string_view::npos)
            out.emplace_back(std::string(name), std::string(text.substr(open + 1, close - open - 1)));
        pos = close + 1;
    }
    return out;
}

void upsert_attr(AttrList& list, std::string_view name, std::string value) {
    for (auto& [n, v] : list) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    list.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> write_header_footer_xml(const HeaderFooter& hf) {
    const std::pair<std::string_view, const std::optional<std::string>*> sections[] = {
        {"oddHeader", &hf.odd_header},     {"oddFooter", &hf.odd_footer},   {"evenHeader", &hf.even_header},
        {"evenFooter", &hf.even_footer},   {"firstHeader", &hf.first_header}, {"firstFooter", &hf.first_footer}};
    std::string children;
    for (const auto& [name, text] : sections)
        if (*text && !(*text)->empty()) children += fmt::format("<{0}>{1}</{0}>", name, escape_xml(**text).view());
    if (children.empty() && !hf.different_odd_even && !hf.different_first && hf.extra_attrs_xml.empty())
        return std::nullopt;
    std::string out = "<headerFooter";
    if (hf.different_odd_even) out += " differentOddEven=\"1\"";
    if (hf.different_first) out += " differentFirst=\"1\"";
    out += hf.extra_attrs_xml;
    if (children.empty()) return out + "/>";
    return out + ">" + children + "</headerFooter>";
}

std::optional<std::string> write_page_breaks_xml(std::string_view tag, const std::vector<PageBreak>& breaks) {
    if (breaks.empty()) return std::nullopt;
    std::vector<PageBreak> kept = breaks;
    std::stable_sort(kept.begin(), kept.end(), [](const PageBreak& a, const PageBreak& b) { return a.id < b.id; });
    kept.erase(std::unique(kept.begin(), kept.end(), [](const PageBreak& a, const PageBreak& b) { return a.id == b.id; }),
               kept.end());
    const auto manual = std::count_if(kept.begin(), kept.end(), [](const PageBreak& b) { return b.man; });
    std::string out = fmt::format("<{} count=\"{}\" manualBreakCount=\"{}\">", tag, kept.size(), manual);
    for (const PageBreak& b : kept) {
        out += fmt::format("<brk id=\"{}\"", b.id);
        if (b.min) out += fmt::format(" min=\"{}\"", *b.min);
        if (b.max) out += fmt::format(" max=\"{}\"", *b.max);
        if (b.man) out += " man=\"1\"";
        if (b.pt) out += " pt=\"1\"";
        out += "/>";
    }
    return out + fmt::format("</{}>", tag);
}

bool page_setup_non_empty(const std::optional<PageSetup>& s) {
    return s && (s->orientation || s->paper_size || s->scale || s->fit_to_width || s->fit_to_height || s->margins ||
                 s->print_options || s->header_footer || s->row_breaks || s->col_breaks);
}

std::string print_setup_block(const Sheet& sheet) {
    const std::optional<PageSetup> p = page_setup_non_empty(sheet.page_setup) ? sheet.page_setup : std::nullopt;
    const auto& raw = sheet.print_setup_raw;
    return print_options(p, raw_element(raw, "printOptions")) + page_margins(p, raw_element(raw, "pageMargins")) +
           page_setup(p, raw_element(raw, "pageSetup")) + header_footer(p, raw_element(raw, "headerFooter")) +
           page_breaks("rowBreaks", p ? p->row_breaks : std::nullopt, raw_element(raw, "rowBreaks")) +
           page_breaks("colBreaks", p ? p->col_breaks : std::nullopt, raw_element(raw, "colBreaks"));
}

std::optional<std::string> place_print_block(std::string_view sheet_xml, std::string_view block) {
    std::string text(sheet_xml);
    for (const std::string_view tag : kPrintTags) text = remove_element(text, tag);
    std::optional<std::size_t> point = find_insertion_point(text, kPrintFollowers);
    if (!point) {
        if (const auto end = text.find("</worksheet>"); end != std::string::npos) point = end;
    }
    if (!point) return std::nullopt;
    return insert_str_at(text, *point, block);
}

std::string add_fit_to_page(std::string_view text) {
    constexpr std::string_view kFit = R"(<pageSetUpPr fitToPage="1"/>)";
    if (text.find("<pageSetUpPr") != std::string_view::npos) return std::string(text);
    if (const auto pr = find_tag_start(text, "sheetPr")) {
        const auto gt = text.find('>', *pr);
        if (gt == std::string_view::npos) return std::string(text);
        if (text[gt - 1] == '/')
            return fmt::format("{}>{}</sheetPr>{}", text.substr(0, gt - 1), kFit, text.substr(gt + 1));
        const auto close = text.find("</sheetPr>", gt);
        if (close == std::string_view::npos) return std::string(text);
        return insert_str_at(text, close, kFit);
    }
    if (const auto root = find_tag_start(text, "worksheet")) {
        if (const auto gt = text.find('>', *root); gt != std::string_view::npos)
            return insert_str_at(text, gt + 1, fmt::format("<sheetPr>{}</sheetPr>", kFit));
    }
    return std::string(text);
}

std::expected<void, PostProcessError> inject_print_setup_into_sheet_xml(writer::PackageEntries& entries,
                                                                        const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        if (!sheet.print_setup_raw && !page_setup_non_empty(sheet.page_setup)) continue;
        const std::string block = print_setup_block(sheet);
        auto ok = edit_sheet_part(entries, i, kPrintMissing, [&](std::string& text) {
            if (auto placed = place_print_block(text, block)) {
                text = std::move(*placed);
                return;
            }
            log::warn(kXmlPostprocessTarget, "inject_print_setup_into_sheet_xml: nenhum ponto de insercao — preservando original");
        });
        if (!ok) return ok;
    }
    return {};
}

std::expected<void, PostProcessError> inject_page_setup_pr_into_sheet_xml(writer::PackageEntries& entries,
                                                                          const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        if (!sheet.page_setup || !fits_to_page(*sheet.page_setup)) continue;
        auto ok = edit_sheet_part(entries, i, kPrintMissing, [](std::string& text) { text = add_fit_to_page(text); });
        if (!ok) return ok;
    }
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
