#pragma once
// Small model types in the shapes the product's records take, for the engine's tests.
#include "serde/fwd.hpp"
#include "serde/json.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::serde::toys {

enum class Visibility : std::uint8_t { Visible, Hidden, VeryHidden };
const Codec& serde_codec(const Visibility*);

struct Merge {
    std::uint32_t start_row = 0;
    std::uint32_t end_row = 0;
    bool operator==(const Merge&) const = default;
};
const Codec& serde_codec(const Merge*);

// A worksheet-like record: three required keys, then lists and maps left out when empty,
// optionals left out when absent, a unit enum left out at its default, a flag written only when
// true.
struct Sheet {
    std::string name;
    std::vector<std::uint32_t> rows;
    std::uint64_t max_col = 0;
    std::vector<Merge> merges;
    std::optional<bool> show_gridlines;
    std::optional<std::uint16_t> zoom;
    std::optional<double> default_row_height;
    std::map<std::uint32_t, double> column_widths;
    Visibility visibility = Visibility::Visible;
    bool rows_loaded = false;
    std::optional<std::string> tab_color;
};
const Codec& serde_codec(const Sheet*);

// A required key, a defaulted key, a required key: a short array names position 2.
struct Gap {
    std::string a;
    std::uint32_t b = 7;
    std::string c;
};
const Codec& serde_codec(const Gap*);

// An optional key without a default is still required positionally.
struct Positional {
    std::uint32_t a = 0;
    std::optional<std::string> b;
    std::uint32_t c = 9;
};
const Codec& serde_codec(const Positional*);

struct One {
    std::uint8_t only = 0;
};
const Codec& serde_codec(const One*);

// Every key has a default: a short array never fails.
struct AllDefaults {
    bool locked = true;
    std::string password;
};
const Codec& serde_codec(const AllDefaults*);

// Refuses keys it does not know; accepts "colour" for "color".
struct Strict {
    std::int32_t x = 0;
    std::string color;
};
const Codec& serde_codec(const Strict*);

// A required float that reads null back as NaN, beside an optional one for which null is none.
struct Measure {
    double val = 0;
    std::optional<double> extra;
};
const Codec& serde_codec(const Measure*);

// A record with a check over two fields: the last may not come before the first.
struct Span {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};
const Codec& serde_codec(const Span*);

// The remaining field kinds.
struct Kinds {
    char32_t letter = U'a';
    std::pair<std::uint32_t, std::string> pair;
    std::vector<std::uint8_t> bytes;
    Json free;
    std::int16_t small = 0;
    float single = 0;
    std::map<std::string, std::int64_t> by_name;
};
const Codec& serde_codec(const Kinds*);

// Holds itself in a list; shares a list through a reference-counted pointer.
struct Node {
    std::string name;
    std::vector<Node> children;
    std::shared_ptr<const std::vector<std::string>> tags = std::make_shared<const std::vector<std::string>>();
};
const Codec& serde_codec(const Node*);

// Keeps a member that few values carry in a side record allocated on first write, and an index
// map in a hash map.
class Sparse {
public:
    std::string name;
    std::unordered_map<std::uint32_t, bool> hidden;

    const std::optional<std::string>& note() const;
    std::optional<std::string>& note_mut();
    bool has_side() const { return side_ != nullptr; }

private:
    struct Side {
        std::optional<std::string> note;
    };
    std::unique_ptr<Side> side_;
};
const Codec& serde_codec(const Sparse*);

// A field whose type has no codec of its own, carried by a hand-written one as text ("90s").
struct Seconds {
    std::int64_t count = 0;
};
struct Timer {
    std::string name;
    Seconds after;
};
const Codec& serde_codec(const Timer*);

// ---- enumerations with data ----

// Adjacently tagged, "type" and "value", a variant without data among them.
struct Number {
    double value = 0;
};
const Codec& serde_codec(const Number*);  // a JSON number or a numeric string
struct Cell : std::variant<std::string, Number, bool, std::monostate> {
    using variant::variant;
};
const Codec& serde_codec(const Cell*);

// min, max, num, formula
struct Cfvo : std::variant<std::monostate, std::monostate, double, std::string> {
    using variant::variant;
};
const Codec& serde_codec(const Cfvo*);

enum class Operator : std::uint8_t { Greater, Less, Between };
const Codec& serde_codec(const Operator*);

struct Style {
    std::optional<bool> bold;
    std::optional<std::string> font_color;
};
const Codec& serde_codec(const Style*);

struct TopN {
    std::uint32_t rank = 0;
    bool bottom = false;
    bool percent = false;
    std::optional<std::uint32_t> dxf_id;
};
const Codec& serde_codec(const TopN*);

struct ColorScale {
    std::string min_color;
    std::optional<std::string> mid_color;
    std::string max_color;
    std::vector<Cfvo> cfvos;
};
const Codec& serde_codec(const ColorScale*);

struct CellIs {
    Operator op = Operator::Greater;
    std::string formula;
    Style style;
};
const Codec& serde_codec(const CellIs*);

// Internally tagged by "type"; CellIs carries a flattened Style and so has no array form.
struct Rule : std::variant<TopN, ColorScale, CellIs, std::monostate> {
    using variant::variant;
};
const Codec& serde_codec(const Rule*);

// Untagged: a number or a text.
struct Coord : std::variant<double, std::string> {
    using variant::variant;
};
const Codec& serde_codec(const Coord*);

// Externally tagged: {"Circle": 2.5}, {"Rect": {...}}, "Empty".
struct Rect {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
};
const Codec& serde_codec(const Rect*);
struct Shape : std::variant<double, Rect, std::monostate> {
    using variant::variant;
};
const Codec& serde_codec(const Shape*);

}  // namespace ondrel::serde::toys
