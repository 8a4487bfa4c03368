#include "slides/reader/chart_parts.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "slides/reader/chart_reader.hpp"
#include "slides/reader/part_paths.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view charts_log_target = "ondrel_slides::reader";
constexpr std::string_view charts_folder = "ppt/charts/";
constexpr std::string_view color_style_type = "application/vnd.ms-office.chartcolorstyle+xml";
constexpr std::string_view style_type = "application/vnd.ms-office.chartstyle+xml";

std::vector<std::uint8_t> to_bytes(std::string_view text) { return {text.begin(), text.end()}; }

void read_sidecars(const zip::Archive& archive, const std::string& chart_path, Shape::Chart& chart) {
    chart.chart_rels_raw.reset();
    chart.chart_sidecars.clear();
    const std::string rels_path = rels_part_path(chart_path);
    if (!archive.find(rels_path)) return;
    auto rels_text = zip::read_zip_entry(archive, rels_path);
    if (!rels_text) {
        log::warn(charts_log_target, "falha ao ler _rels do chart — sidecars/externalData podem ficar órfãos",
                  {{"rels", rels_path}, {"error", rels_text.error().message()}});
        return;
    }
    if (!text::is_valid_utf8(*rels_text)) {
        log::warn(charts_log_target, "_rels do chart não é UTF-8 válido — ignorando", {{"rels", rels_path}});
        return;
    }
    const auto rels = parse_rels(*rels_text);
    chart.chart_rels_raw = std::move(*rels_text);
    if (!rels) return;
    for (const auto& [rid, entry] : rels->items()) {
        const std::string target = resolve_part_target(chart_path, entry.target);
        if (!target.starts_with(charts_folder) || !archive.find(target)) continue;
        std::string name = target.substr(charts_folder.size());
        if (name.starts_with("chart") && name.ends_with(".xml")) continue;  // another chart part
        auto bytes = zip::read_zip_entry(archive, target);
        if (!bytes) {
            log::warn(charts_log_target, "falha ao ler sidecar de chart",
                      {{"part", target}, {"error", bytes.error().message()}});
            continue;
        }
        auto content_type = chart_sidecar_content_type(entry.rel_type, name);
        chart.chart_sidecars.push_back(ChartSidecar{std::move(name), std::move(content_type), to_bytes(*bytes)});
    }
    std::stable_sort(chart.chart_sidecars.begin(), chart.chart_sidecars.end(),
                     [](const ChartSidecar& a, const ChartSidecar& b) { return a.part_name < b.part_name; });
}

void resolve_chart(const zip::Archive& archive, const RelationshipMap& part_rels, std::string_view part_name,
                   Shape::Chart& chart) {
    const std::string rid = chart.chart_xml_path.substr(chart_rid_prefix.size());
    const RelEntry* entry = part_rels.find(rid);
    if (entry == nullptr) {
        log::warn(charts_log_target, "chart aponta para rId sem rel — preservação de XML cru não disponível",
                  {{"rid", rid}, {"part", part_name}});
        chart.chart_xml_path.clear();
        return;
    }
    if (!entry->rel_type.ends_with("/chart")) {
        log::warn(charts_log_target, "rId do chart não aponta para um part de chart",
                  {{"rid", rid}, {"part", part_name}, {"rel_type", entry->rel_type}});
        chart.chart_xml_path.clear();
        return;
    }
    std::string chart_path = resolve_part_target(part_name, entry->target);
    if (!archive.find(chart_path)) {
        log::warn(charts_log_target, "chartN.xml referenciado não existe no pacote",
                  {{"chart_path", chart_path}, {"part", part_name}});
        chart.chart_xml_path = std::move(chart_path);
        return;
    }
    read_sidecars(archive, chart_path, chart);
    auto xml = zip::read_zip_entry(archive, chart_path);
    if (!xml) {
        log::warn(charts_log_target, "falha ao ler chartN.xml", {{"chart_path", chart_path}, {"error", xml.error().message()}});
    } else if (!text::is_valid_utf8(*xml)) {
        log::warn(charts_log_target, "chartN.xml não é UTF-8 válido", {{"chart_path", chart_path}});
    } else {
        ChartData data = read_chart_xml(*xml);
        chart.title = std::move(data.title);
        chart.chart_type = data.chart_type;
        chart.series = std::move(data.series);
        chart.category_axis_title = std::move(data.category_axis_title);
        chart.value_axis_title = std::move(data.value_axis_title);
        chart.chart_xml_raw = std::move(*xml);
    }
    chart.chart_xml_path = std::move(chart_path);
}

}  // namespace

std::optional<std::string> chart_sidecar_content_type(std::string_view rel_type, std::string_view sidecar_name) {
    if (rel_type.ends_with("/chartColorStyle")) return std::string(color_style_type);
    if (rel_type.ends_with("/chartStyle")) return std::string(style_type);
    const std::string lower = text::ascii_lower(sidecar_name);
    if (lower.starts_with("colors")) return std::string(color_style_type);
    if (lower.starts_with("style")) return std::string(style_type);
    return std::nullopt;
}

void resolve_chart_parts(const zip::Archive& archive, const RelationshipMap& part_rels, std::string_view part_name,
                         std::vector<Shape>& shapes) {
    for (Shape& shape : shapes) {
        if (auto* group = std::get_if<Shape::Group>(&shape.value)) {
            resolve_chart_parts(archive, part_rels, part_name, group->children);
            continue;
        }
        auto* chart = std::get_if<Shape::Chart>(&shape.value);
        if (chart != nullptr && chart->chart_xml_path.starts_with(chart_rid_prefix)) {
            resolve_chart(archive, part_rels, part_name, *chart);
        }
    }
}

}  // namespace ondrel::slides
