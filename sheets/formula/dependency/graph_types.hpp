#pragma once
// The shared vocabulary of the dependency graph and the recalculation: cell keys, the pseudo-nodes
// that stand for whole columns and for large rectangles, the graph and its reverse map.
//
// A key is (sheet name as stored, zero-based row, zero-based column). Two kinds of key name no
// single cell:
// - a whole-column pseudo-node has a row with all 64 bits set and stands for column `col`;
// - a range node stands for a rectangle of one sheet, packed into row and column (tag in the top
//   16 bits of the row). A formula that reads a large rectangle depends on one range node, and
//   the range node depends on the formula cells inside the rectangle, so =SUM(A1:A1048576)
//   costs one node instead of a million. Small rectangles are still listed cell by cell, which
//   is cheaper than a node and an index entry.
#include "sheets/formula/expr.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ondrel::sheets::formula::dependency {

using sheets::CellKey;
// A cheaper hash than the model's: the graph hashes every key several times per recalculation,
// and sheet names are short.
struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const noexcept {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (const char c : k.sheet) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        h ^= k.row * 0x9E3779B97F4A7C15ULL;
        h = (h << 27) | (h >> 37);
        h ^= k.col * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};
using KeySet = std::unordered_set<CellKey, CellKeyHash>;

inline constexpr std::uint64_t kWholeColumnRow = ~std::uint64_t{0};
inline constexpr std::uint64_t kRangeTag = 0xFFFE'0000'0000'0000ULL;
inline constexpr std::uint64_t kTagMask = 0xFFFF'0000'0000'0000ULL;
// Rectangles of more cells than this become one range node.
inline constexpr std::uint64_t kMaxExpandedRangeCells = 32;

struct Rect {
    std::uint64_t top = 0;
    std::uint64_t left = 0;
    std::uint64_t bottom = 0;
    std::uint64_t right = 0;
    bool contains(std::uint64_t row, std::uint64_t col) const {
        return row >= top && row <= bottom && col >= left && col <= right;
    }
    bool intersects(const Rect& o) const {
        return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
    }
    bool operator==(const Rect&) const = default;
};

inline bool is_whole_column(const CellKey& k) { return k.row == kWholeColumnRow; }
inline bool is_range_node(const CellKey& k) { return (k.row & kTagMask) == kRangeTag; }
inline bool is_pseudo_node(const CellKey& k) { return is_whole_column(k) || is_range_node(k); }

inline CellKey whole_column_key(std::string sheet, std::uint64_t col) {
    return CellKey{std::move(sheet), kWholeColumnRow, col};
}
// Rows and columns inside the grid (rows below 2^24, columns below 2^16).
inline CellKey range_node_key(std::string sheet, const Rect& r) {
    return CellKey{std::move(sheet), kRangeTag | (r.top << 24) | r.bottom, (r.left << 16) | r.right};
}
inline Rect range_node_rect(const CellKey& k) {
    return Rect{(k.row >> 24) & 0xFFFFFF, k.col >> 16, k.row & 0xFFFFFF, k.col & 0xFFFF};
}

// What each key reads. Members are unique and sorted (CellKey order); the graph's own sets and
// the restricted maps the ordering works on share this shape.
using PrecedentSet = std::vector<CellKey>;
using GraphMap = std::unordered_map<CellKey, PrecedentSet, CellKeyHash>;
// Which keys read a cell (formula cells and pseudo-nodes), each at most once per list.
using DependentsMap = std::unordered_map<CellKey, std::vector<CellKey>, CellKeyHash>;

// The rectangle covered by one array formula or spill.
struct ArrayFormulaRange {
    std::string sheet;
    std::uint64_t top = 0;
    std::uint64_t left = 0;
    std::uint64_t bottom = 0;
    std::uint64_t right = 0;
    bool operator==(const ArrayFormulaRange&) const = default;
};

// The range nodes of one graph, searchable by the cell they contain. Rectangles are filed under
// the blocks of 64 rows they touch; a rectangle taller than 64 blocks goes to a short list that
// every search reads, so a whole-sheet rectangle costs one entry.
class RangeIndex {
public:
    void add(const CellKey& range_key);
    // The range nodes of the sheet whose rectangle holds the cell, each once.
    void find(const std::string& sheet, std::uint64_t row, std::uint64_t col, std::vector<CellKey>& out) const;
    bool empty() const { return sheets_.empty(); }

private:
    static constexpr std::uint64_t kBlockRows = 64;
    static constexpr std::uint64_t kMaxBlocks = 64;
    struct SheetRanges {
        std::vector<Rect> rects;
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> blocks;
        std::vector<std::uint32_t> tall;
    };
    std::unordered_map<std::string, SheetRanges> sheets_;
};

struct DependencyGraph {
    GraphMap precedents;
    RangeIndex ranges;
    // Array ranges grouped by sheet name, as when the graph was built.
    std::unordered_map<std::string, std::vector<ArrayFormulaRange>> arrays;
    // The parsed formulas, so that evaluation need not tokenize them again.
    std::unordered_map<CellKey, std::shared_ptr<const Expr>, CellKeyHash> trees;
    // Whether some key is a whole-column pseudo-node (told once, not on every edit).
    bool has_whole_columns = false;

    bool contains(const CellKey& k) const { return precedents.contains(k); }
    const PrecedentSet* find(const CellKey& k) const {
        const auto it = precedents.find(k);
        return it == precedents.end() ? nullptr : &it->second;
    }
    const Expr* tree(const CellKey& k) const {
        const auto it = trees.find(k);
        return it == trees.end() ? nullptr : it->second.get();
    }
    // Whether the cell lies inside one of the graph's array ranges.
    bool in_array_range(const CellKey& k) const;
};

// Plan1!A1, the sheet name as stored and never quoted; a range node shows its rectangle.
std::string cell_display_name(const CellKey& key);

// Map from sheet name to position; a later sheet with the same name wins.
using SheetPositions = std::unordered_map<std::string, std::size_t>;
SheetPositions build_sheet_positions(const std::vector<Sheet>& sheets);

// Ascending CellKey order (sheet name bytes, a prefix first, then row, then column).
void sort_keys(std::vector<CellKey>& keys);
void sort_unique_keys(std::vector<CellKey>& keys);

}  // namespace ondrel::sheets::formula::dependency
