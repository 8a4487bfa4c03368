#include "sheets/writer/pivot_cache_xml.hpp"

#include "sheets/detail/decimal.hpp"
#include "sheets/writer/relationships_xml.hpp"
#include "sheets/xml_entities.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ondrel::sheets::writer {

namespace {

constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::optional<double> finite_number(std::string_view text) {
    const auto value = detail::parse_f64(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool numeric_field(const std::vector<std::string>& items) {
    return !items.empty() && std::all_of(items.begin(), items.end(), [](const std::string& i) { return finite_number(i).has_value(); });
}

std::string cache_number(double value) { return std::signbit(value) && value == 0 ? "-0" : format_xml_number(value); }

void append_attr_tag(std::string& out, std::string_view tag, std::string_view value) {
    out += fmt::format(R"(<{} v="{}"/>)", tag, escape_xml_text(value));
}

// The index of the first item equal to the value, byte for byte.
std::optional<std::size_t> item_index(const std::vector<std::string>& items, std::string_view value) {
    const auto at = std::find(items.begin(), items.end(), value);
    if (at == items.end()) return std::nullopt;
    return static_cast<std::size_t>(at - items.begin());
}

}  // namespace

std::string write_pivot_cache_definition_xml(std::string_view source_sheet, std::string_view source_range,
                                             std::span<const std::string> field_names,
                                             std::span<const std::vector<std::string>> field_items,
                                             std::size_t record_count) {
    std::string out(kXmlProlog);
    out += fmt::format(
        R"(<pivotCacheDefinition xmlns="{}" xmlns:r="{}" r:id="rId1" refreshOnLoad="1" refreshedBy="Ondrel" refreshedDate="0" )"
        R"(createdVersion="6" refreshedVersion="6" minRefreshableVersion="3" recordCount="{}">)",
        kMainNs, kRelNs, record_count);
    const auto bang = source_range.find('!');
    const std::string_view ref = bang == std::string_view::npos ? source_range : source_range.substr(bang + 1);
    out += fmt::format(R"(<cacheSource type="worksheet"><worksheetSource ref="{}" sheet="{}"/></cacheSource>)",
                       escape_xml_text(ref), escape_xml_text(source_sheet));
    out += fmt::format(R"(<cacheFields count="{}">)", field_names.size());
    for (std::size_t f = 0; f < field_names.size(); ++f) {
        const std::vector<std::string>& items = field_items[f];
        out += fmt::format(R"(<cacheField name="{}" numFmtId="0">)", escape_xml_text(field_names[f]));
        if (numeric_field(items)) {
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            for (const std::string& item : items) {
                const double v = *finite_number(item);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            out += fmt::format(
                R"(<sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" minValue="{}" maxValue="{}" count="{}">)",
                cache_number(low), cache_number(high), items.size());
            for (const std::string& item : items) append_attr_tag(out, "n", item);
        } else {
            out += fmt::format(R"(<sharedItems count="{}">)", items.size());
            for (const std::string& item : items) append_attr_tag(out, "s", item);
        }
        out += "</sharedItems></cacheField>";
    }
    out += "</cacheFields></pivotCacheDefinition>";
    return out;
}

std::string write_pivot_cache_records_xml(std::span<const std::vector<std::string>> rows,
                                          std::span<const std::string> field_names,
                                          std::span<const std::vector<std::string>> field_items) {
    std::vector<bool> numeric(field_names.size());
    for (std::size_t f = 0; f < field_names.size(); ++f) numeric[f] = numeric_field(field_items[f]);
    std::string out(kXmlProlog);
    out += fmt::format(R"(<pivotCacheRecords xmlns="{}" xmlns:r="{}" count="{}">)", kMainNs, kRelNs, rows.size());
    for (const std::vector<std::string>& row : rows) {
        out += "<r>";
        for (std::size_t f = 0; f < field_names.size(); ++f) {
            const std::string_view v = f < row.size() ? std::string_view(row[f]) : std::string_view();
            if (const auto index = item_index(field_items[f], v)) {
                out += fmt::format(R"(<x v="{}"/>)", *index);
            } else if (numeric[f]) {
                if (const auto number = finite_number(v)) {
                    out += fmt::format(R"(<n v="{}"/>)", cache_number(*number));
                } else {
                    out += "<m/>";
                }
            } else if (!v.empty()) {
                append_attr_tag(out, "s", v);
            } else {
                out += "<m/>";
            }
        }
        out += "</r>";
    }
    out += "</pivotCacheRecords>";
    return out;
}

}  // namespace ondrel::sheets::writer
