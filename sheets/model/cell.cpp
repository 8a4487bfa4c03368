#include "sheets/model/cell.hpp"

#include <functional>

namespace ondrel::sheets {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
CellValue::CellValue(const CellValue& other) = default;
CellValue::CellValue(CellValue&& other) noexcept = default;
CellValue& CellValue::operator=(const CellValue& other) = default;
CellValue& CellValue::operator=(CellValue&& other) noexcept = default;
CellValue::~CellValue() = default;
#pragma GCC diagnostic pop

const std::string& CellValue::text() const {
    static const std::string kNone;
    switch (storage_.index()) {
        case 0: return *std::get_if<0>(&storage_);
        case 4: return std::get_if<4>(&storage_)->text;
        case 5: return std::get_if<5>(&storage_)->text;
        default: return kNone;
    }
}

std::string& CellValue::text_mut() {
    if (storage_.index() == 4) return std::get_if<4>(&storage_)->text;
    if (storage_.index() == 5) return std::get_if<5>(&storage_)->text;
    return std::get<0>(storage_);
}

Cell::Cell(const Cell& other)
    : value(other.value),
      formula(other.formula),
      format(other.format),
      extras_(other.extras_ ? std::make_unique<CellExtras>(*other.extras_) : nullptr) {}

Cell& Cell::operator=(const Cell& other) {
    if (this == &other) return *this;
    value = other.value;
    formula = other.formula;
    format = other.format;
    extras_ = other.extras_ ? std::make_unique<CellExtras>(*other.extras_) : nullptr;
    return *this;
}

namespace {
const CellExtras& no_extras() {
    static const CellExtras kNone;
    return kNone;
}
}  // namespace

const std::optional<std::string>& Cell::hyperlink() const {
    return (extras_ ? *extras_ : no_extras()).hyperlink;
}
const std::optional<ArrayFormula>& Cell::array_formula() const {
    return (extras_ ? *extras_ : no_extras()).array_formula;
}
const std::optional<std::vector<TextRun>>& Cell::rich_text() const {
    return (extras_ ? *extras_ : no_extras()).rich_text;
}

CellExtras& Cell::extras_mut() {
    if (!extras_) extras_ = std::make_unique<CellExtras>();
    return *extras_;
}

bool Cell::operator==(const Cell& other) const {
    if (value != other.value || formula != other.formula) return false;
    // Format references compare by content: two cells with equal formats are equal cells even
    // when their records are held separately.
    if (static_cast<bool>(format) != static_cast<bool>(other.format)) return false;
    if (format && format != other.format && *format != *other.format) return false;
    const CellExtras& a = extras_ ? *extras_ : no_extras();
    const CellExtras& b = other.extras_ ? *other.extras_ : no_extras();
    return a == b;
}

std::vector<Row>& RowList::make_mut() {
    if (rows_.use_count() > 1) rows_ = std::make_shared<std::vector<Row>>(*rows_);
    return *rows_;
}

std::size_t CellAddrHash::operator()(const CellAddr& a) const noexcept {
    std::size_t h = std::hash<std::string>{}(a.sheet);
    h ^= std::hash<std::uint64_t>{}(a.row) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<std::uint64_t>{}(a.col) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

}  // namespace ondrel::sheets
