#include "sheets/formula/lookup_index.hpp"

#include "sheets/detail/ascii.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/number_text.hpp"

#include "core/text/utf8.hpp"

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

// 0 and -0 are one key; NaN is never equal to anything and is never a key.
std::optional<double> number_key(double x) {
    if (std::isnan(x)) return std::nullopt;
    return x == 0.0 ? 0.0 : x;
}

std::optional<double> text_number(std::string_view text) {
    const auto n = parse_plain_number(text::trim(text));
    return n ? number_key(*n) : std::nullopt;
}

template <class Map, class Key>
void keep_first(Map& map, Key&& key, std::uint64_t position) {
    map.try_emplace(std::forward<Key>(key), position);
}

template <class Map, class Key>
std::optional<std::uint64_t> find(const Map& map, const Key& key) {
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint64_t> earlier(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

LookupIndex::LookupIndex(const CellVector& keys) {
    CellValue scratch;
    const std::uint64_t n = keys.size();
    number_cells_.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        const CellValue& cell = keys.at(i, scratch);
        if (cell.is_number()) {
            if (const auto k = number_key(cell.as_number())) keep_first(number_cells_, *k, i);
        } else if (cell.is_string()) {
            keep_first(texts_, detail::ascii_lower_copy(cell.text()), i);
            if (const auto k = text_number(cell.text())) keep_first(number_texts_, *k, i);
        } else if (cell.is_bool()) {
            auto& first = cell.as_bool() ? true_ : false_;
            if (!first) first = i;
        } else if (cell.is_empty() && !empty_) {
            empty_ = i;
        }
    }
}

std::optional<std::uint64_t> LookupIndex::first(const EvalValue& value) const {
    switch (value.kind()) {
        case ValueKind::Number: {
            const auto k = number_key(value.as_number());
            if (!k) return std::nullopt;
            return earlier(find(number_cells_, *k), find(number_texts_, *k));
        }
        case ValueKind::Text: {
            const auto as_text = find(texts_, detail::ascii_lower_copy(value.as_text()));
            const auto k = text_number(value.as_text());
            return earlier(as_text, k ? find(number_cells_, *k) : std::nullopt);
        }
        case ValueKind::Bool: return value.as_bool() ? true_ : false_;
        case ValueKind::Empty: return empty_;
        default: return std::nullopt;
    }
}

std::shared_ptr<const LookupIndex> LookupIndexCache::index_of(const SheetRect& line) {
    const Key key{line.sheet, line.top, line.left, line.bottom, line.right};
    {
        const std::lock_guard lock(mutex_);
        if (const auto it = indexes_.find(key); it != indexes_.end()) return it->second;
    }
    // Built outside the lock: two threads may both build the same index, and the first kept wins.
    const bool column = line.left == line.right && line.top != line.bottom;
    auto built = std::make_shared<const LookupIndex>(CellVector(CellBlock::of_rect(line), column));
    const std::lock_guard lock(mutex_);
    return indexes_.try_emplace(key, std::move(built)).first->second;
}

std::shared_ptr<const std::vector<CellValue>> LookupIndexCache::column_cells(const SheetRect& column) {
    const Key key{column.sheet, column.top, column.left, column.bottom, column.right};
    {
        const std::lock_guard lock(mutex_);
        if (const auto it = columns_.find(key); it != columns_.end()) return it->second;
    }
    auto cells = std::make_shared<std::vector<CellValue>>(static_cast<std::size_t>(column.height()));
    const CellBlock block = CellBlock::of_rect(column);
    CellValue scratch;
    for (std::uint64_t r = 0; r < column.height(); ++r) (*cells)[r] = block.at(r, 0, scratch);
    const std::lock_guard lock(mutex_);
    return columns_.try_emplace(key, std::move(cells)).first->second;
}

std::optional<std::optional<std::uint64_t>> indexed_lookup(const EvalValue& value, const CellVector& keys,
                                                           const EvalContext& ctx) {
    if (ctx.lookup_indexes == nullptr || keys.size() < kIndexedLookupMinimum) return std::nullopt;
    if (value.is_text() && value.as_text().find_first_of("*?") != std::string::npos) return std::nullopt;
    const auto line = keys.line();
    if (!line) return std::nullopt;
    return ctx.lookup_indexes->index_of(*line)->first(value);
}

}  // namespace ondrel::sheets::formula
