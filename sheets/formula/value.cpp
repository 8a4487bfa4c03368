#include "sheets/formula/value.hpp"

#include "core/text/utf8.hpp"
#include "sheets/consulta/data_hora.hpp"
#include "sheets/formula/number_text.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace ondrel::sheets::formula {
namespace {

constexpr std::string_view kErrorTexts[] = {"#REF!", "#VALUE!", "#DIV/0!", "#NAME?", "#NUM!",
                                            "#N/A",  "#CIRC!",  "#SPILL!", "#CALC!"};
constexpr std::string_view kErrorNames[] = {"Ref", "Value", "DivZero", "Name", "Num",
                                            "NotAvailable", "Circular", "Spill", "Calc"};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

}  // namespace

std::string_view error_text(ErrorValue e) { return kErrorTexts[static_cast<std::size_t>(e)]; }
std::string_view error_kind_name(ErrorValue e) { return kErrorNames[static_cast<std::size_t>(e)]; }

ErrorValue error_from_text(std::string_view t) {
    switch (t.size()) {
        case 4:
            if (t == "#N/A") return ErrorValue::NotAvailable;
            break;
        case 5:
            if (t == "#REF!") return ErrorValue::Ref;
            if (t == "#NUM!") return ErrorValue::Num;
            break;
        case 6:
            if (t == "#NAME?") return ErrorValue::Name;
            if (t == "#CIRC!") return ErrorValue::Circular;
            break;
        case 7:
            if (t == "#VALUE!") return ErrorValue::Value;
            if (t == "#DIV/0!") return ErrorValue::DivZero;
            break;
        default:
            break;
    }
    return ErrorValue::Value;
}

bool EvalValue::operator==(const EvalValue& other) const {
    if (v_.index() != other.v_.index()) return false;
    if (is_array()) return as_array() == other.as_array();
    return v_ == other.v_;
}

std::string EvalError::message() const {
    switch (kind) {
        case Kind::InvalidToken: return fmt::format("token inválido em pos {}: {}", pos, text);
        case Kind::Syntax: return "erro de sintaxe: " + text;
        case Kind::FunctionNotFound: return "função desconhecida: " + text;
        case Kind::SheetNotFound: return "planilha desconhecida: " + text;
        case Kind::SheetNotLoaded: return "planilha ainda não carregada: " + text;
        case Kind::CircularReference: return "referência circular: " + text;
    }
    return text;
}

CellValue value_to_cell_value(EvalValue value) {
    switch (value.kind()) {
        case ValueKind::Number:
            // A cell never holds a number that is not finite: its file could not say it.
            if (!std::isfinite(value.as_number())) return CellValue::error(std::string(error_text(ErrorValue::Num)));
            return CellValue::number(value.as_number());
        case ValueKind::Text: return CellValue::string(std::move(value.as_text_mut()));
        case ValueKind::Bool: return CellValue::boolean(value.as_bool());
        case ValueKind::Empty: return CellValue::empty();
        case ValueKind::Error: return CellValue::error(std::string(error_text(value.as_error())));
        case ValueKind::Array: return CellValue::error("#SPILL!");
    }
    return CellValue::empty();
}

std::expected<double, ErrorValue> to_number(const EvalValue& value) {
    switch (value.kind()) {
        case ValueKind::Number: return value.as_number();
        case ValueKind::Bool: return value.as_bool() ? 1.0 : 0.0;
        case ValueKind::Empty: return 0.0;
        case ValueKind::Error: return std::unexpected(value.as_error());
        case ValueKind::Array: return std::unexpected(ErrorValue::Spill);
        case ValueKind::Text: break;
    }
    std::string_view t = text::trim(value.as_text());
    if (t.empty()) return std::unexpected(ErrorValue::Value);
    bool percent = false;
    if (t.back() == '%') {
        percent = true;
        t = text::trim_end(t.substr(0, t.size() - 1));
    }
    double factor = 1.0;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        factor = t.front() == '-' ? -1.0 : 1.0;
        t = text::trim_start(t.substr(1));
    }
    t = text::trim(t);
    if (t.empty()) return std::unexpected(ErrorValue::Value);
    for (std::string_view marker : {"R$", "US$", "$", "€", "£", "¥"}) {
        if (starts_with(t, marker)) {
            t = text::trim_start(t.substr(marker.size()));
            break;
        }
        if (ends_with(t, marker)) {
            t = text::trim_end(t.substr(0, t.size() - marker.size()));
            break;
        }
    }
    if (t.empty()) return std::unexpected(ErrorValue::Value);
    const auto parsed = parse_number_text(t);
    if (!parsed) return std::unexpected(ErrorValue::Value);
    double result = factor * *parsed;
    if (percent) result /= 100.0;
    return result;
}

void append_number_text(std::string& out, double n) {
    if (std::isnan(n)) {
        out += "NaN";
        return;
    }
    if (std::isinf(n)) {
        out += n < 0 ? "-inf" : "inf";
        return;
    }
    char buf[400];
    if (n == std::trunc(n)) {
        if (n == 0.0) {
            out += '0';
            return;
        }
        // Integral values print every digit of the double, never an exponent.
        const auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed, 0);
        out.append(buf, res.ptr);
        return;
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    out.append(buf, res.ptr);
}

std::string number_to_text(double n) {
    std::string out;
    append_number_text(out, n);
    return out;
}

std::string number_as_text(double n) {
    if (!std::isfinite(n) || n == 0.0) return number_to_text(n);
    const std::string digits = fmt::format("{:.14e}", n);
    double shown = n;
    std::from_chars(digits.data(), digits.data() + digits.size(), shown);
    const std::size_t e = digits.find('e');
    int exponent = 0;
    std::from_chars(digits.data() + e + (digits[e + 1] == '+' ? 2 : 1), digits.data() + digits.size(), exponent);
    if (exponent < 15) return number_to_text(shown);
    // A whole number of 16 digits or more: its 15 digits and zeros, not the exact value of the
    // double, whose last digits are noise (1.23456789012345E+17 as 123456789012345000).
    std::string out = n < 0.0 ? "-" : "";
    for (char c : std::string_view(digits).substr(0, e)) {
        if (c >= '0' && c <= '9') out.push_back(c);
    }
    out.append(static_cast<std::size_t>(exponent - 14), '0');
    return out;
}

std::expected<std::string, ErrorValue> cell_value_to_text(const CellValue& cell) {
    switch (cell.kind()) {
        case CellValueKind::string: return cell.text();
        case CellValueKind::number: return number_as_text(cell.as_number());
        case CellValueKind::boolean: return std::string(cell.as_bool() ? "TRUE" : "FALSE");
        case CellValueKind::empty: return std::string();
        case CellValueKind::error: return std::unexpected(error_from_text(cell.text()));
        case CellValueKind::datetime: {
            if (const auto serial = consulta::parse_iso_datetime(cell.text(), false)) return number_as_text(*serial);
            return cell.text();
        }
    }
    return std::string();
}

}  // namespace ondrel::sheets::formula
