#include "sheets/writer/calc_pr.hpp"

#include "core/log/log.hpp"
#include "sheets/writer/number_text.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ondrel::sheets::writer {

namespace {

bool mode_written(const CalcProperties& calc) {
    return calc.calc_mode == CalcMode::auto_no_table || calc.calc_mode == CalcMode::manual;
}

std::string delta_text(double delta) {
    if (std::isfinite(delta) && std::trunc(delta) == delta) {
        if (delta >= 9.2233720368547758e18) return std::to_string(std::numeric_limits<std::int64_t>::max());
        if (delta <= -9.2233720368547758e18) return std::to_string(std::numeric_limits<std::int64_t>::min());
        return std::to_string(static_cast<std::int64_t>(delta));
    }
    return number_result_text(delta);
}

std::string attribute_text(const CalcProperties& calc) {
    std::string out;
    if (calc.iterate) {
        out += " iterate=\"1\" iterateCount=\"" + std::to_string(calc.iterate_count) + "\" iterateDelta=\"" +
               delta_text(calc.iterate_delta) + "\"";
    }
    if (mode_written(calc)) {
        out += calc.calc_mode == CalcMode::manual ? " calcMode=\"manual\"" : " calcMode=\"autoNoTable\"";
        if (calc.full_calc_on_load) out += *calc.full_calc_on_load ? " fullCalcOnLoad=\"1\"" : " fullCalcOnLoad=\"0\"";
        if (calc.calc_on_save == false) out += " calcOnSave=\"0\"";
    }
    return out;
}

// Children of the workbook element that come after calcPr, in schema order.
constexpr std::array<std::string_view, 9> kAfterCalcPr = {
    "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes",
    "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst",
};

}  // namespace

bool needs_calc_pr(const CalcProperties& calc) { return calc.iterate || mode_written(calc); }

std::string apply_calc_pr(std::string_view xml, const CalcProperties& calc) {
    const std::string attributes = attribute_text(calc);
    if (const auto p = xml.find("<calcPr"); p != std::string_view::npos) {
        const auto slash = xml.find("/>", p);
        const auto gt = xml.find('>', p);
        const auto head_end = std::min(slash, gt);
        if (head_end == std::string_view::npos) return std::string(xml);
        std::string head(xml.substr(p, head_end - p));
        static constexpr std::array<std::string_view, 3> kIterate = {"iterateCount", "iterateDelta", "iterate"};
        static constexpr std::array<std::string_view, 3> kMode = {"calcMode", "fullCalcOnLoad", "calcOnSave"};
        head = xml_postprocess::remove_attributes(head, kIterate);
        if (mode_written(calc)) head = xml_postprocess::remove_attributes(head, kMode);
        std::string out;
        out.reserve(xml.size() + attributes.size());
        out.append(xml.substr(0, p));
        out.append(head);
        out.append(attributes);
        out.append(xml.substr(head_end));
        return out;
    }
    // Schema order puts calcPr after definedNames: right after </sheets> would be wrong when the
    // workbook has defined names.
    const std::string element = "<calcPr" + attributes + "/>";
    if (const auto at = xml_postprocess::find_insertion_point(xml, kAfterCalcPr))
        return xml_postprocess::insert_str_at(xml, *at, element);
    if (const auto close = xml.rfind("</workbook>"); close != std::string_view::npos)
        return xml_postprocess::insert_str_at(xml, close, element);
    return std::string(xml);
}

std::expected<void, PostProcessError> inject_calc_pr(PackageEntries& entries, const Workbook& workbook) {
    if (!needs_calc_pr(workbook.calc)) return {};
    auto text = entries.text("xl/workbook.xml");
    if (!text) return std::unexpected(text.error());
    if (*text == nullptr) {
        log::warn("ondrel_sheets::writer", "xl/workbook.xml ausente - calcPr (iterate) nao injetado");
        return {};
    }
    **text = apply_calc_pr(**text, workbook.calc);
    return {};
}

}  // namespace ondrel::sheets::writer
