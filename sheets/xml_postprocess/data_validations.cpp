#include "sheets/xml_postprocess/data_validations.hpp"

#include "core/log/log.hpp"
#include "sheets/formula/translation.hpp"
#include "sheets/styles/data_validation.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <array>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::array<std::string_view, 9> kValidationFollowers{
    "<hyperlinks", "<printOptions", "<pageMargins", "<pageSetup", "<headerFooter", "<drawing", "<legacyDrawing",
    "<tableParts", "<extLst"};

void attr(std::string& out, std::string_view name, const std::optional<std::string>& value) {
    if (value) out += fmt::format(" {}=\"{}\"", name, escape_xml_string(*value));
}

void formula(std::string& out, std::string_view tag, const std::optional<std::string>& text) {
    if (!text) return;
    out += fmt::format("<{}>", tag);
    push_escaped_text(out, formula::formula_to_en(*text, true).view());
    out += fmt::format("</{}>", tag);
}

}  // namespace

std::string data_validations_xml(const std::vector<DataValidation>& validations) {
    std::string out = fmt::format("<dataValidations count=\"{}\">", validations.size());
    for (const DataValidation& v : validations) {
        out += "<dataValidation";
        attr(out, "type", v.type);
        attr(out, "operator", v.op);
        out += v.allow_blank ? " allowBlank=\"1\"" : " allowBlank=\"0\"";
        if (v.show_input_message) out += " showInputMessage=\"1\"";
        if (v.show_error_alert) out += " showErrorMessage=\"1\"";
        attr(out, "errorStyle", v.error_style);
        attr(out, "errorTitle", v.error_title);
        attr(out, "error", v.error);
        attr(out, "promptTitle", v.prompt_title);
        attr(out, "prompt", v.prompt);
        attr(out, "sqref", v.sqref);
        out += '>';
        formula(out, "formula1", v.formula1);
        formula(out, "formula2", v.formula2);
        out += "</dataValidation>";
    }
    return out + "</dataValidations>";
}

std::string remove_data_validations(std::string_view text) {
    const auto at = text.find("<dataValidations");
    if (at == std::string_view::npos) return std::string(text);
    std::size_t end = 0;
    if (const auto close = text.find("</dataValidations>", at); close != std::string_view::npos) end = close + 18;
    else if (const auto self = text.find("/>", at); self != std::string_view::npos) end = self + 2;
    else return std::string(text);
    return std::string(text.substr(0, at)) + std::string(text.substr(end));
}

bool raw_validations_current(const Sheet& sheet) {
    if (!sheet.data_validations_raw) return false;
    return styles::scan_data_validations("<worksheet>" + *sheet.data_validations_raw + "</worksheet>") ==
           sheet.data_validations;
}

std::optional<std::string> replace_data_validations(std::string_view sheet_xml, std::string_view block) {
    const std::string text = remove_data_validations(sheet_xml);
    std::optional<std::size_t> point = find_insertion_point(text, kValidationFollowers);
    if (!point) {
        if (const auto end = text.find("</worksheet>"); end != std::string::npos) point = end;
    }
    if (!point) return std::nullopt;
    return insert_str_at(text, *point, block);
}

std::expected<void, PostProcessError> inject_data_validations_into_sheet_xml(writer::PackageEntries& entries,
                                                                             const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        if (sheet.data_validations.empty() && !sheet.data_validations_raw) continue;
        const bool raw = raw_validations_current(sheet);
        const std::string block = raw ? *sheet.data_validations_raw
                                      : sheet.data_validations.empty() ? std::string()
                                                                       : data_validations_xml(sheet.data_validations);
        auto ok = edit_sheet_part(entries, i, "sheet XML nao encontrada para injetar dataValidations — pulando",
                                  [&](std::string& text) {
                                      if (auto replaced = replace_data_validations(text, block)) {
                                          text = std::move(*replaced);
                                          return;
                                      }
                                      log::warn(kXmlPostprocessTarget,
                                                raw ? "inject_data_validations_raw_into_sheet_xml: nenhum ponto de "
                                                      "insercao — preservando original"
                                                    : "inject_data_validations_into_sheet_xml: nenhum ponto de "
                                                      "insercao — preservando original");
                                  });
        if (!ok) return ok;
    }
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
