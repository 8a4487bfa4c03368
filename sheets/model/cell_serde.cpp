// The JSON and MessagePack form of cell content: rows, cells, their values, rich-text runs and
// array formulas, and the small position records (merges, frozen pane, cell address).
//
// A cell value travels adjacently tagged ({"type":"number","value":1.5}); a number that is not
// finite travels as the text "NaN", "Infinity" or "-Infinity", since neither format's number can
// carry it, and a number given as any other text is parsed as a decimal literal. A cell writes
// only the keys it holds, so an empty cell costs one small object.
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"
#include "sheets/model/cell.hpp"
#include "sheets/model/cell_serde.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ondrel::sheets {

using namespace serde::dsl;

namespace {

constexpr Opt kFlag = defaulted | skip_if_false;
constexpr Opt kIfSet = defaulted | skip_if_none;
constexpr std::string_view kNumberExpected = R"(um número JSON ou uma das sentinelas "NaN"/"Infinity"/"-Infinity")";

// A literal that from_chars finds beyond the doubles: it overflowed when its first significant
// digit stands at a power of ten of zero or more, and underflowed otherwise.
double out_of_range_value(std::string_view literal, bool negative) {
    const std::size_t e = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    long long power = first < point ? static_cast<long long>(point - first - 1)
                                    : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::string_view digits = literal.substr(e + 1);
        const bool below = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
        long long exponent = 0;
        constexpr long long kFar = 1'000'000'000'000LL;  // beyond any double either way
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc()) exponent = kFar;
        power += below ? -std::min(exponent, kFar) : std::min(exponent, kFar);
    }
    const double magnitude = power >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

}  // namespace

std::expected<double, std::string> cell_number_from_str(std::string_view text) {
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    auto failure = [&] { return std::unexpected("número de célula ilegível no fio: " + std::string(text)); };
    std::string_view body = text;
    const bool negative = !body.empty() && body.front() == '-';
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    // from_chars also takes "nan(chars)" and a second sign; the literal allows neither.
    if (body.empty() || body.front() == '+' || body.front() == '-' || body.find('(') != std::string_view::npos) {
        return failure();
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (end != body.data() + body.size()) return failure();
    if (ec == std::errc::result_out_of_range) return out_of_range_value(body, negative);
    if (ec != std::errc()) return failure();
    return negative ? -value : value;
}

namespace {

// The content of a `number` cell value.
class CellNumberCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        double& value = *static_cast<double*>(out);
        serde::ValueKind kind{};
        if (!source.peek(kind)) return false;
        switch (kind) {
            case serde::ValueKind::UInt:
            case serde::ValueKind::NegInt:
            case serde::ValueKind::Float: return source.read_float(value, kNumberExpected);
            case serde::ValueKind::Str: {
                std::string text;
                if (!source.read_string(text, kNumberExpected)) return false;
                auto number = cell_number_from_str(text);
                if (!number) return source.fail(std::move(number.error()));
                value = *number;
                return true;
            }
            default: return source.reject_value(kNumberExpected);
        }
    }

    void write(serde::Sink& sink, const void* value) const override {
        const double v = *static_cast<const double*>(value);
        if (std::isnan(v)) {
            sink.write_string("NaN");
        } else if (std::isinf(v)) {
            sink.write_string(v < 0 ? "-Infinity" : "Infinity");
        } else {
            sink.write_f64(v);
        }
    }
};

const serde::Codec& cell_number_codec() {
    static const CellNumberCodec codec;
    return codec;
}

}  // namespace

// CellValue keeps its kinds private; this codec, its friend, hands the engine the place of each
// kind's content. The variants' order is the storage order.
class CellValueCodec final : public serde::EnumCodec {
public:
    CellValueCodec() {
        repr = serde::EnumRepr::Adjacent;
        tag = "type";
        content_key = "value";
        internal::name_enum(*this, "CellValue");
        internal::add_variant(*this, "string", {}, false, &serde::string_codec);
        internal::add_variant(*this, "number", {}, false, &cell_number_codec);
        internal::add_variant(*this, "bool", {}, false, &serde::bool_codec);
        internal::add_variant(*this, "empty", "Empty", true, nullptr);
        internal::add_variant(*this, "error", {}, false, &serde::string_codec);
        internal::add_variant(*this, "datetime", {}, false, &serde::string_codec);
    }

    std::size_t index(const void* value) const override { return storage(value).index(); }

    const void* content(const void* value) const override {
        const Storage& s = storage(value);
        switch (s.index()) {
            case 0: return std::get_if<0>(&s);
            case 1: return std::get_if<1>(&s);
            case 2: return std::get_if<2>(&s);
            case 4: return &std::get_if<4>(&s)->text;
            case 5: return &std::get_if<5>(&s)->text;
            default: return nullptr;
        }
    }

    void* emplace(void* value, std::size_t index) const override {
        Storage& s = static_cast<CellValue*>(value)->storage_;
        switch (index) {
            case 0: return &s.emplace<0>();
            case 1: return &s.emplace<1>();
            case 2: return &s.emplace<2>();
            case 4: return &s.emplace<4>().text;
            case 5: return &s.emplace<5>().text;
            default: s.emplace<3>(); return nullptr;
        }
    }

private:
    using Storage = decltype(CellValue::storage_);
    static const Storage& storage(const void* value) { return static_cast<const CellValue*>(value)->storage_; }
};

const serde::Codec& serde_codec(const CellValue*) {
    static const CellValueCodec codec;
    return codec;
}

const serde::Codec& serde_codec(const TextRun*) {
    static const auto codec = record<TextRun>("TextRun")
                                  .field("text", &TextRun::text)
                                  .field("bold", &TextRun::bold, kFlag)
                                  .field("italic", &TextRun::italic, kFlag)
                                  .field("underline", &TextRun::underline, kIfSet)
                                  .field("strike", &TextRun::strike, kFlag)
                                  .field("vert_align", &TextRun::vert_align, kIfSet)
                                  .field("color", &TextRun::color, kIfSet)
                                  .field("font_family", &TextRun::font_family, kIfSet)
                                  .field("font_size", &TextRun::font_size, kIfSet);
    return codec;
}

const serde::Codec& serde_codec(const ArrayFormula*) {
    static const auto codec = record<ArrayFormula>("ArrayFormula").field("range", &ArrayFormula::range);
    return codec;
}

const serde::Codec& serde_codec(const Cell*) {
    static const auto codec =
        record<Cell>("Cell")
            .field("value", &Cell::value)
            .field("formula", &Cell::formula, kIfSet)
            .field("format", &Cell::format, &format_handle_codec, defaulted | skip_if_empty)
            .accessor<&Cell::hyperlink, &Cell::hyperlink_mut>("hyperlink", kIfSet)
            .accessor<&Cell::array_formula, &Cell::array_formula_mut>("array_formula", kIfSet)
            .accessor<&Cell::rich_text, &Cell::rich_text_mut>("rich_text", kIfSet);
    return codec;
}

const serde::Codec& serde_codec(const Row*) {
    static const auto codec = record<Row>("Row").field("cells", &Row::cells);
    return codec;
}

const serde::Codec& serde_codec(const CellAddr*) {
    static const auto codec = record<CellAddr>("CellAddr")
                                  .field("sheet", &CellAddr::sheet)
                                  .field("row", &CellAddr::row)
                                  .field("col", &CellAddr::col);
    return codec;
}

const serde::Codec& serde_codec(const MergeRange*) {
    static const auto codec = record<MergeRange>("MergeRange")
                                  .field("start_row", &MergeRange::start_row)
                                  .field("start_col", &MergeRange::start_col)
                                  .field("end_row", &MergeRange::end_row)
                                  .field("end_col", &MergeRange::end_col);
    return codec;
}

const serde::Codec& serde_codec(const FrozenPane*) {
    static const auto codec = record<FrozenPane>("FrozenPane")
                                  .field("x_split", &FrozenPane::x_split)
                                  .field("y_split", &FrozenPane::y_split);
    return codec;
}

// ---- entry points ----

void serialize_row(std::string& out, const std::vector<Row>& rows) { serde::append_json(out, rows); }

std::expected<Row, serde::Error> deserialize_row(const serde::Json& value) { return serde::from_json<Row>(value); }

void serialize_cell_value(std::string& out, const CellValue& value) { serde::append_json(out, value); }

std::expected<CellValue, serde::Error> deserialize_cell_value(const serde::Json& value) {
    return serde::from_json<CellValue>(value);
}

void serialize_cell_addr(std::string& out, const CellAddr& addr) { serde::append_json(out, addr); }

std::expected<CellAddr, serde::Error> deserialize_cell_addr(const serde::Json& value) {
    return serde::from_json<CellAddr>(value);
}

void serialize_cell_format(std::string& out, const CellFormat& format) { serde::append_json(out, format); }

std::expected<CellFormat, serde::Error> deserialize_cell_format_from_value(const serde::Json& value) {
    return serde::from_json<CellFormat>(value);
}

std::expected<FormatHandle, serde::Error> deserialize_cell_format_ref(const serde::Json& value) {
    FormatHandle handle;
    if (auto r = serde::read_json_value(value, format_handle_codec(), &handle); !r) return std::unexpected(r.error());
    return handle;
}

}  // namespace ondrel::sheets
