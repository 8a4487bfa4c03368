// The text of one cell on a PDF page: the value formatted the Brazilian way (day/month/year, ","
// before decimals, "." between thousands, VERDADEIRO and FALSO), then fitted into the cell on one
// line: a left-aligned text runs on over empty neighbours, a text still too wide is drawn smaller
// (down to 5 points) and then cut where its first wrapped line ends. This formatting is the PDF's
// own and deliberately not the spreadsheet's display formatter.
#include <charconv>
#include <cmath>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "sheets/styles/num_format.hpp"
#include "src/pdf_export/sheets_renderer.hpp"
#include "src/pdf_export/sheets_warnings.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
// Serial day 0 is 30 December 1899, 25,569 days before 1 January 1970.
constexpr std::int64_t kSerialEpochDays = -25'569;
constexpr double kLargestDateSerial = 5'000'000;
// A decimals count beyond this would only make a text of tens of thousands of zeros.
constexpr unsigned kMaxDecimals = 65'535;

bool is_general_code(std::string_view code) {
    const std::string_view trimmed = text::trim(code);
    return trimmed.empty() || text::equals_ignoring_ascii_case(trimmed, "general");
}

std::string_view date_pattern(const DateFormatParts& parts) {
    if (!parts.has_time) return "%d/%m/%Y";
    if (!parts.has_date) return parts.has_seconds ? "%H:%M:%S" : "%H:%M";
    return parts.has_seconds ? "%d/%m/%Y %H:%M:%S" : "%d/%m/%Y %H:%M";
}

std::string format_date_serial(double value, std::string_view code) {
    const double days = std::floor(value);
    const auto seconds = static_cast<std::int64_t>(std::round((value - days) * kSecondsPerDay));
    const time::UtcTime moment{(kSerialEpochDays + static_cast<std::int64_t>(days)) * kSecondsPerDay + seconds, 0};
    return time::format_utc(moment, date_pattern(date_format_parts(code)));
}

std::optional<time::UtcTime> parse_cell_datetime(std::string_view text) {
    for (const std::string_view pattern : {"%Y-%m-%dT%H:%M:%S", "%Y-%m-%dT%H:%M", "%Y-%m-%d"}) {
        if (auto parsed = time::parse_utc(text, pattern)) return *parsed;
    }
    return std::nullopt;
}

std::string format_cell_datetime(std::string_view text, const sheets::CellFormat* format) {
    const auto moment = parse_cell_datetime(text);
    if (!moment) return std::string(text);
    if (format && format->num_format) return time::format_utc(*moment, date_pattern(date_format_parts(*format->num_format)));
    const bool midnight = moment->seconds % kSecondsPerDay == 0;
    return time::format_utc(*moment, midnight ? "%d/%m/%Y" : "%d/%m/%Y %H:%M");
}

std::string format_number_cell(double value, const sheets::CellFormat* format) {
    if (!format || !format->num_format || is_general_code(*format->num_format)) return format_general_number(value);
    const std::string& code = *format->num_format;
    if (sheets::styles::is_date_format(code)) {
        if (!std::isfinite(value) || std::fabs(value) > kLargestDateSerial) return format_general_number(value);
        return format_date_serial(value, code);
    }
    if (auto text = format_number_with_code(value, code)) return std::move(*text);
    return format_general_number(value);
}

// The first `count` characters of a UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) text::next_code_point(text, at);
    return std::string(text.substr(0, at));
}

StandardFont cell_font(const sheets::CellFormat* format) {
    const bool bold = format && format->bold;
    const bool italic = format && format->italic;
    if (bold && italic) return StandardFont::HelveticaBoldOblique;
    if (bold) return StandardFont::HelveticaBold;
    if (italic) return StandardFont::HelveticaOblique;
    return StandardFont::Helvetica;
}

// Room to the right that a left-aligned text may take: the empty cells after it up to the first
// filled one, or up to the right limit when every cell to the end of the band is empty.
double spill_width(const std::vector<sheets::Cell>& cells, std::size_t position, const CellBox& box,
                   const std::vector<VisibleColumn>& columns, double right_limit) {
    double spill = 0;
    double edge = box.x + box.width;
    for (std::size_t j = position + 1; j < columns.size(); ++j) {
        const auto index = columns[j].index;
        if (index < cells.size() && !cells[index].value.is_empty()) return spill;
        spill += std::min(columns[j].width, std::max(right_limit - edge, 0.0));
        edge += columns[j].width;
    }
    return std::max(spill, std::max(right_limit - (box.x + box.width), 0.0));
}

}  // namespace

std::string format_general_number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    char buffer[400];  // the fixed form of the largest double has 309 digits
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, error == std::errc{} ? end : buffer);
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

std::optional<std::string> format_number_with_code(double value, std::string_view code) {
    const std::string_view section = code.substr(0, code.find(';'));
    if (is_general_code(section)) return std::nullopt;
    std::string prefix;
    std::string suffix;
    bool digit_seen = false;
    bool after_point = false;
    unsigned decimals = 0;
    bool grouping = false;
    bool percent = false;
    const auto literal = [&](std::string_view piece) { (digit_seen ? suffix : prefix) += piece; };
    // The byte length of the character at `at`, so literal and skipped characters stay whole.
    const auto char_end = [&](std::size_t at) {
        std::size_t next = at;
        text::next_code_point(section, next);
        return next;
    };

    std::size_t i = 0;
    while (i < section.size()) {
        const char c = section[i];
        switch (c) {
            case '"': {
                const std::size_t close = section.find('"', i + 1);
                const std::size_t end = close == std::string_view::npos ? section.size() : close;
                literal(section.substr(i + 1, end - i - 1));
                i = close == std::string_view::npos ? section.size() : close + 1;
                continue;
            }
            case '\\':
                if (i + 1 < section.size()) {
                    const std::size_t end = char_end(i + 1);
                    literal(section.substr(i + 1, end - i - 1));
                    i = end;
                } else {
                    i = section.size();
                }
                continue;
            case '_':
            case '*':
                i = i + 1 < section.size() ? char_end(i + 1) : section.size();
                continue;
            case '[': {
                const std::size_t close = section.find(']', i + 1);
                const std::size_t end = close == std::string_view::npos ? section.size() : close;
                const std::string_view inside = section.substr(i + 1, end - i - 1);
                if (inside.starts_with('$')) {
                    std::string_view currency = inside.substr(1);
                    currency = currency.substr(0, currency.find('-'));
                    if (!currency.empty()) literal(currency);
                }
                i = close == std::string_view::npos ? section.size() : close + 1;
                continue;
            }
            case '0':
            case '#':
            case '?':
                digit_seen = true;
                if (after_point && c != '?' && decimals < kMaxDecimals) ++decimals;
                break;
            case '.': after_point = true; break;
            case ',':
                if (digit_seen && !after_point) grouping = true;
                break;
            case '%': percent = true; break;
            case '@': return std::nullopt;
            case 'E':
            case 'e':
                if (i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) return std::nullopt;
                literal(section.substr(i, 1));
                break;
            default: {
                const std::size_t end = char_end(i);
                literal(section.substr(i, end - i));
                i = end;
                continue;
            }
        }
        ++i;
    }
    if (!digit_seen || !std::isfinite(value)) return std::nullopt;
    const double shown = percent ? value * 100 : value;
    std::string out = shown < 0 ? "-" : "";
    out += prefix;
    out += format_grouped_number(std::fabs(shown), decimals, grouping);
    out += suffix;
    if (percent) out += '%';
    return out;
}

DateFormatParts date_format_parts(std::string_view code) {
    std::string reduced;
    bool in_quotes = false;
    bool in_brackets = false;
    for (const char c : code) {
        if (c == '"' && !in_brackets) {
            in_quotes = !in_quotes;
        } else if (c == '[' && !in_quotes) {
            in_brackets = true;
        } else if (c == ']' && in_brackets) {
            in_brackets = false;
        } else if (!in_quotes && !in_brackets) {
            reduced.push_back(text::ascii_lower(c));
        }
    }
    DateFormatParts parts;
    parts.has_date = reduced.find_first_of("yd") != std::string::npos;
    parts.has_time = reduced.find('h') != std::string::npos;
    parts.has_seconds = parts.has_time && reduced.find('s') != std::string::npos;
    return parts;
}

std::optional<CellText> cell_display_text(const sheets::CellValue& value, const sheets::CellFormat* format) {
    switch (value.kind()) {
        case sheets::CellValueKind::string: return CellText{value.text(), CellAlign::Left};
        case sheets::CellValueKind::boolean:
            return CellText{value.as_bool() ? "VERDADEIRO" : "FALSO", CellAlign::Center};
        case sheets::CellValueKind::error: return CellText{value.text(), CellAlign::Center};
        case sheets::CellValueKind::empty: return std::nullopt;
        case sheets::CellValueKind::number:
            return CellText{format_number_cell(value.as_number(), format), CellAlign::Right};
        case sheets::CellValueKind::datetime: return CellText{format_cell_datetime(value.text(), format), CellAlign::Right};
    }
    return std::nullopt;
}

void draw_cell_text(SheetsRenderer& renderer, const std::vector<sheets::Cell>& cells, std::size_t position,
                    const CellBox& box, double base_size, const std::vector<VisibleColumn>& columns,
                    double right_limit) {
    const sheets::Cell& cell = cells[columns[position].index];
    const sheets::CellFormat* format = cell.format ? &cell.format->format : nullptr;
    auto shown = cell_display_text(cell.value, format);
    if (!shown || shown->text.empty()) return;
    std::string text = std::move(shown->text);
    CellAlign align = shown->align;
    if (format && format->align) {
        if (*format->align == "left") align = CellAlign::Left;
        if (*format->align == "center") align = CellAlign::Center;
        if (*format->align == "right") align = CellAlign::Right;
    }
    const double spill = cell.value.is_string() && align == CellAlign::Left
                             ? spill_width(cells, position, box, columns, right_limit)
                             : 0;
    const StandardFont font = cell_font(format);
    const bool bold = is_bold(font);
    const auto color = format && format->color ? parse_pdf_color(*format->color) : std::nullopt;
    const double available = std::max(box.width - 4 + spill, 2.0);

    double size = base_size;
    const double natural = text_width(text, size, bold);
    if (natural > available) {
        size = std::max(base_size * available / natural, 5.0);
        if (size < base_size) {
            add_warning_once(renderer.warnings, sheet_warning::kFontReducedCode, sheet_warning::kFontReducedMessage);
        }
    }
    // A text shrunk to the available width measures that width give or take a rounding error; it
    // must not lose its last word to that error. Only a text that still does not fit is cut.
    constexpr double kWidthTolerance = 1e-9;
    if (text_width(text, size, bold) > available + kWidthTolerance) {
        const auto lines = wrap_words(text, available, size, bold);
        const std::size_t kept = std::max<std::size_t>(text::count_code_points(lines.front()), 1);
        if (text::count_code_points(text) > kept) {
            add_warning_once(renderer.warnings, sheet_warning::kTextCutCode, sheet_warning::kTextCutMessage);
            text = first_characters(text, kept);
        }
    }
    const double width = text_width(text, size, bold);
    if (width > box.width + spill) {
        add_warning_once(renderer.warnings, warning_text::kTextOverflowCode, warning_text::kTextOverflowMessage);
    }
    double x = box.x + 2;
    if (align == CellAlign::Right) x = box.x + box.width - 2 - width;
    if (align == CellAlign::Center) x = box.x + (box.width - width) / 2;
    const double baseline = box.y + (box.height - size) / 2 + 0.18 * size;
    renderer.current_page().ops.push_back(TextOp{std::move(text), x, baseline, size, color.value_or(PdfColor{}), font});
}

}  // namespace ondrel::app::pdf_export
