#include "sheets/external_links.hpp"

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "ooxml/relationships.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/xml_entities.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondrel::sheets {
namespace {

struct PendingCachedCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::string type;
};

// The cached value of a cell by its `t`; none for a type it cannot hold or a number that does
// not read (a cell never holds a non-finite number).
std::optional<CellValue> cached_value(std::string_view type, std::string text) {
    if (type == "str" || type == "inlineStr") return CellValue::string(std::move(text));
    if (type == "e") return CellValue::error(std::move(text));
    if (type == "b") {
        const std::string_view v = text::trim(text);
        return CellValue::boolean(v == "1" || text::equals_ignoring_ascii_case(v, "true"));
    }
    if (type != "n") return std::nullopt;
    const auto n = detail::parse_f64(text::trim(text));
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return CellValue::number(*n);
}

std::string_view part_text(const PreservedParts& parts, const std::string& path) {
    const auto found = parts.parts.find(path);
    if (found == parts.parts.end()) return {};
    const std::string_view bytes(reinterpret_cast<const char*>(found->second.data()), found->second.size());
    return text::is_valid_utf8(bytes) ? bytes : std::string_view{};
}

// Sheets and cached cells of one part; the relationship id of its `externalBook`.
std::optional<std::string> read_link_part(std::string_view xml, ExternalLink& link) {
    std::optional<std::string> rel_id;
    std::size_t sheet_index = 0;
    bool in_sheet_data = false;
    bool in_value = false;
    std::optional<PendingCachedCell> cell;
    std::string buffer;
    (void)detail::scan_xml_for_error(xml, [&](const xml::Event& ev) {
        const bool start = detail::is_start(ev);
        if (ev.kind == xml::EventKind::Text) {
            if (in_value) {
                if (auto resolved = xml::unescape_strict(ev.body)) buffer += *resolved;
            }
            return detail::ScanStep::go_on;
        }
        if (!start && ev.kind != xml::EventKind::EndTag) return detail::ScanStep::go_on;
        const std::string name = local_name_lossy(ev.name);
        if (start && name == "externalBook") {
            rel_id = read_attr(ev, "r:id");
        } else if (start && name == "sheetName") {
            link.sheets.push_back(ExternalSheetCache{read_attr(ev, "val").value_or(""), {}});
        } else if (start && name == "sheetData") {
            const auto id = read_attr(ev, "sheetId");
            const auto n = id ? detail::parse_u32(*id) : std::nullopt;
            sheet_index = n.value_or(0);
            in_sheet_data = n.has_value();
        } else if (start && name == "cell") {
            cell.reset();
            const auto r = read_attr(ev, "r");
            const auto pos = r ? formula::parse_cell_ref(*r) : std::nullopt;
            if (pos && pos->first <= std::numeric_limits<std::uint32_t>::max() &&
                pos->second <= std::numeric_limits<std::uint32_t>::max()) {
                cell = PendingCachedCell{static_cast<std::uint32_t>(pos->first), static_cast<std::uint32_t>(pos->second),
                                         read_attr(ev, "t").value_or("n")};
            }
        } else if (start && name == "v") {
            in_value = true;
            buffer.clear();
        } else if (!start && name == "v") {
            in_value = false;
        } else if (!start && name == "cell") {
            if (in_sheet_data && cell && sheet_index < link.sheets.size()) {
                if (auto value = cached_value(cell->type, std::move(buffer))) {
                    link.sheets[sheet_index].cells.push_back(ExternalCachedCell{cell->row, cell->col, std::move(*value)});
                }
            }
            cell.reset();
            buffer.clear();
        } else if (!start && name == "sheetData") {
            in_sheet_data = false;
        }
        return detail::ScanStep::go_on;
    });
    for (ExternalSheetCache& sheet : link.sheets) {
        std::stable_sort(sheet.cells.begin(), sheet.cells.end(), [](const ExternalCachedCell& a, const ExternalCachedCell& b) {
            return std::pair{a.row, a.col} < std::pair{b.row, b.col};
        });
    }
    return rel_id;
}

std::optional<std::string> relationship_target(std::string_view rels_xml, std::string_view id) {
    std::optional<std::string> target;
    (void)detail::scan_xml_for_error(rels_xml, [&](const xml::Event& ev) {
        if (!detail::is_start(ev) || local_name_lossy(ev.name) != "Relationship" || read_attr(ev, "Id") != id) {
            return detail::ScanStep::go_on;
        }
        target = read_attr(ev, "Target");
        return detail::ScanStep::stop;
    });
    return target;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::vector<ExternalLink> read_external_links(const PreservedParts& parts) {
    std::vector<ExternalLink> links;
    links.reserve(parts.external_link_parts.size());
    for (std::size_t k = 0; k < parts.external_link_parts.size(); ++k) {
        const std::string& path = parts.external_link_parts[k];
        ExternalLink& link = links.emplace_back();
        link.index = static_cast<std::uint32_t>(k + 1);
        const std::string_view xml = part_text(parts, path);
        if (xml.empty()) continue;
        const auto rel_id = read_link_part(xml, link);
        if (!rel_id) continue;
        const std::string_view rels = part_text(parts, ooxml::rels_part_for(path));
        auto target = rels.empty() ? std::nullopt : relationship_target(rels, *rel_id);
        if (!target) continue;
        link.path = normalize_external_target(*target);
        const std::size_t cut = link.path.find_last_of("/\\");
        link.file_name = cut == std::string::npos ? link.path : link.path.substr(cut + 1);
        link.target = std::move(*target);
    }
    return links;
}

std::string normalize_external_target(std::string_view target) {
    std::string decoded;
    decoded.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && hex_value(target[i + 1]) >= 0 && hex_value(target[i + 2]) >= 0) {
            decoded += static_cast<char>(hex_value(target[i + 1]) * 16 + hex_value(target[i + 2]));
            i += 2;
            continue;
        }
        decoded += target[i];
    }
    std::string_view t = text::is_valid_utf8(decoded) ? std::string_view(decoded) : target;
    const auto starts_ci = [&](std::string_view prefix) {
        return t.size() >= prefix.size() && text::equals_ignoring_ascii_case(t.substr(0, prefix.size()), prefix);
    };
    if (starts_ci("file:///")) {
        t.remove_prefix(8);
    } else if (starts_ci("file://")) {
        t.remove_prefix(5);
    }
    if (t.size() >= 3 && t[0] == '/' && is_ascii_letter(t[1]) && t[2] == ':') t.remove_prefix(1);
    return std::string(t);
}

std::optional<std::pair<std::uint32_t, std::string_view>> parse_external_book_index(std::string_view s) {
    if (s.empty() || s[0] != '[') return std::nullopt;
    const std::size_t close = s.find(']', 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view digits = s.substr(1, close - 1);
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return std::pair{static_cast<std::uint32_t>(n), s.substr(close + 1)};
}

const ExternalSheetCache* find_external_sheet(const std::vector<ExternalLink>& links, std::uint32_t index,
                                              std::string_view sheet_name) {
    const auto link = std::find_if(links.begin(), links.end(), [&](const ExternalLink& l) { return l.index == index; });
    if (link == links.end()) return nullptr;
    for (const auto& sheet : link->sheets) {
        if (sheet.name == sheet_name) return &sheet;
    }
    const std::string wanted = detail::lower_full(sheet_name);
    for (const auto& sheet : link->sheets) {
        if (detail::lower_full(sheet.name) == wanted) return &sheet;
    }
    return nullptr;
}

std::optional<CellValue> external_cached_value(const std::vector<ExternalLink>& links, std::uint32_t index,
                                               std::string_view sheet_name, std::uint64_t row, std::uint64_t col) {
    const ExternalSheetCache* sheet = find_external_sheet(links, index, sheet_name);
    if (sheet == nullptr) return std::nullopt;
    const auto it = std::lower_bound(sheet->cells.begin(), sheet->cells.end(), std::pair{row, col},
                                     [](const ExternalCachedCell& c, const std::pair<std::uint64_t, std::uint64_t>& key) {
                                         return std::pair<std::uint64_t, std::uint64_t>{c.row, c.col} < key;
                                     });
    if (it != sheet->cells.end() && it->row == row && it->col == col) return it->value;
    return CellValue::empty();
}

}  // namespace ondrel::sheets
