#include "sheets/xml_postprocess/worksheet_raw.hpp"

#include "core/log/log.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <array>
#include <optional>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kRewriteMissing = "sheet XML nao encontrada para rewrite — pulando";

constexpr std::array<std::string_view, 16> kScenariosFollowers{
    "<autoFilter", "<sortState", "<customSheetViews", "<mergeCells", "<phoneticPr", "<conditionalFormatting",
    "<dataValidations", "<hyperlinks", "<printOptions", "<pageMargins", "<pageSetup", "<headerFooter", "<drawing",
    "<legacyDrawing", "<tableParts", "<extLst"};
constexpr std::array<std::string_view, 11> kIgnoredErrorsFollowers{
    "<smartTags", "<drawing", "<legacyDrawing", "<legacyDrawingHF", "<drawingHF", "<picture", "<oleObjects",
    "<controls", "<webPublishItems", "<tableParts", "<extLst"};

std::string_view ext_lst_content(std::string_view e) {
    const auto open = e.find("<extLst");
    if (open == std::string_view::npos) return e.substr(0, std::min(e.find("</extLst>"), e.size()));
    const auto gt = e.find('>', open);
    if (gt == std::string_view::npos) return e;
    const auto close = e.find("</extLst>", gt);
    return e.substr(gt + 1, (close == std::string_view::npos ? e.size() : close) - gt - 1);
}

bool ext_name_end(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

bool blank_only(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The kept entries whose kind the written sheet does not carry yet.
std::string new_entries(std::string_view content, std::string_view sheet) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        auto at = content.find("<ext", pos);
        while (at != std::string_view::npos && (at + 4 >= content.size() || !ext_name_end(content[at + 4])))
            at = content.find("<ext", at + 4);
        if (at == std::string_view::npos) break;
        const auto gt = content.find('>', at);
        if (gt == std::string_view::npos) break;
        std::size_t end = gt + 1;
        if (content[gt - 1] != '/') {
            const auto close = content.find("</ext>", gt);
            if (close == std::string_view::npos) break;
            end = close + 6;
        }
        const std::string_view tag = content.substr(at, gt + 1 - at);
        const std::string_view entry = content.substr(at, end - at);
        pos = end;
        if (const auto uri = tag.find("uri=\""); uri != std::string_view::npos) {
            const auto quote = tag.find('"', uri + 5);
            if (quote != std::string_view::npos && sheet.find(tag.substr(uri + 5, quote - uri - 5)) != std::string_view::npos)
                continue;
        }
        out.append(entry);
    }
    return out;
}

std::string replace_kept_element(std::string_view raw, std::string_view sheet_xml, std::string_view name,
                                 std::span<const std::string_view> followers, std::string_view warning) {
    const std::string text = remove_element(sheet_xml, name);
    std::optional<std::size_t> point = find_insertion_point(text, followers);
    if (!point) {
        if (const auto end = text.find("</worksheet>"); end != std::string::npos) point = end;
    }
    if (!point) {
        log::warn(kXmlPostprocessTarget, warning);
        return std::string(sheet_xml);
    }
    return insert_str_at(text, *point, raw);
}

template <class Field, class Edit>
std::expected<void, PostProcessError> each_sheet(writer::PackageEntries& entries, const Workbook& workbook, Field field,
                                                 Edit edit) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const std::optional<std::string>& raw = workbook.sheets[i].*field;
        if (!raw) continue;
        auto ok = edit_sheet_part(entries, i, kRewriteMissing, [&](std::string& text) { text = edit(*raw, text); });
        if (!ok) return ok;
    }
    return {};
}

}  // namespace

std::string inject_worksheet_ext_lst_into_sheet_xml(std::string_view ext_lst, std::string_view sheet_xml) {
    const std::string_view content = ext_lst_content(ext_lst);
    if (blank_only(content)) return std::string(sheet_xml);
    const std::string entries = new_entries(content, sheet_xml);
    if (blank_only(entries)) return std::string(sheet_xml);
    if (const auto top = find_insertion_point(sheet_xml, {"extLst"})) {
        if (const auto close = sheet_xml.find("</extLst>", *top); close != std::string_view::npos)
            return insert_str_at(sheet_xml, close, entries);
    }
    const auto end = sheet_xml.find("</worksheet>");
    if (end == std::string_view::npos) {
        log::warn(kXmlPostprocessTarget, "inject_worksheet_ext_lst_into_sheet_xml: nenhum ponto de insercao — preservando original");
        return std::string(sheet_xml);
    }
    return insert_str_at(sheet_xml, end, "<extLst>" + entries + "</extLst>");
}

std::string inject_worksheet_scenarios_into_sheet_xml(std::string_view scenarios, std::string_view sheet_xml) {
    return replace_kept_element(scenarios, sheet_xml, "scenarios", kScenariosFollowers,
                                "inject_worksheet_scenarios_into_sheet_xml: nenhum ponto de insercao — preservando original");
}

std::string inject_ignored_errors_into_sheet_xml(std::string_view ignored_errors, std::string_view sheet_xml) {
    return replace_kept_element(ignored_errors, sheet_xml, "ignoredErrors", kIgnoredErrorsFollowers,
                                "inject_ignored_errors_into_sheet_xml: nenhum ponto de insercao — preservando original");
}

// The sparkline groups of the kept list are not yet reconciled with the model: the list goes back
// as it was kept.
std::expected<void, PostProcessError> inject_worksheet_ext_lsts(writer::PackageEntries& entries, const Workbook& workbook) {
    return each_sheet(entries, workbook, &Sheet::worksheet_ext_lst_raw,
                      [](const std::string& raw, const std::string& text) {
                          return inject_worksheet_ext_lst_into_sheet_xml(raw, text);
                      });
}

std::expected<void, PostProcessError> inject_worksheet_scenarios(writer::PackageEntries& entries,
                                                                 const Workbook& workbook) {
    return each_sheet(entries, workbook, &Sheet::scenarios_raw, [](const std::string& raw, const std::string& text) {
        return inject_worksheet_scenarios_into_sheet_xml(raw, text);
    });
}

std::expected<void, PostProcessError> inject_ignored_errors(writer::PackageEntries& entries, const Workbook& workbook) {
    return each_sheet(entries, workbook, &Sheet::ignored_errors_raw, [](const std::string& raw, const std::string& text) {
        return inject_ignored_errors_into_sheet_xml(raw, text);
    });
}

}  // namespace ondrel::sheets::xml_postprocess
