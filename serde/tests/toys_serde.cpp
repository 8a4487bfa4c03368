// The descriptors of the toy types: one line per key, as the product's records write theirs.
#include "serde/detail/messages.hpp"
#include "serde/dsl.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"
#include "serde/tests/toys.hpp"

#include <charconv>
#include <limits>

namespace ondrel::serde::toys {

using namespace serde::dsl;

const Codec& serde_codec(const Visibility*) {
    static const auto codec = unit_enum<Visibility>("Visibility", {"visible", "hidden", "veryHidden"});
    return codec;
}

const Codec& serde_codec(const Measure*) {
    static const auto codec = record<Measure>("Measure")
                                  .field("val", &Measure::val, null_as_nan)
                                  .field("extra", &Measure::extra, defaulted | skip_if_none);
    return codec;
}

namespace {
bool ordered(const Span& span, std::string& message) {
    if (span.last >= span.first) return true;
    message = "fim antes do início";
    return false;
}
}  // namespace

const Codec& serde_codec(const Span*) {
    static const auto codec =
        record<Span>("Span").field("first", &Span::first).field("last", &Span::last).check<&ordered>();
    return codec;
}

const Codec& serde_codec(const Merge*) {
    static const auto codec = record<Merge>("Merge").field("start_row", &Merge::start_row).field("end_row", &Merge::end_row);
    return codec;
}

const Codec& serde_codec(const Sheet*) {
    static const auto codec = record<Sheet>("Sheet")
                                  .field("name", &Sheet::name)
                                  .field("rows", &Sheet::rows)
                                  .field("max_col", &Sheet::max_col, usize)
                                  .field("merges", &Sheet::merges, defaulted | skip_if_empty)
                                  .field("show_gridlines", &Sheet::show_gridlines, defaulted | skip_if_none)
                                  .field("zoom", &Sheet::zoom, defaulted | skip_if_none)
                                  .field("default_row_height", &Sheet::default_row_height, defaulted | skip_if_none)
                                  .field("column_widths", &Sheet::column_widths, defaulted | skip_if_empty)
                                  .field("visibility", &Sheet::visibility, defaulted | skip_if_default)
                                  .field("rows_loaded", &Sheet::rows_loaded, defaulted | skip_if_false)
                                  .field("tab_color", &Sheet::tab_color, defaulted | skip_if_none);
    return codec;
}

const Codec& serde_codec(const Gap*) {
    static const auto codec =
        record<Gap>("Gap").field("a", &Gap::a).field("b", &Gap::b, defaulted).field("c", &Gap::c);
    return codec;
}

const Codec& serde_codec(const Positional*) {
    static const auto codec = record<Positional>("Positional")
                                  .field("a", &Positional::a)
                                  .field("b", &Positional::b)
                                  .field("c", &Positional::c, defaulted);
    return codec;
}

const Codec& serde_codec(const One*) {
    static const auto codec = record<One>("One").field("only", &One::only);
    return codec;
}

const Codec& serde_codec(const AllDefaults*) {
    static const auto codec = record<AllDefaults>("AllDefaults")
                                  .field("locked", &AllDefaults::locked, defaulted)
                                  .field("password", &AllDefaults::password, defaulted);
    return codec;
}

const Codec& serde_codec(const Strict*) {
    static const auto codec = record<Strict>("Strict")
                                  .field("x", &Strict::x)
                                  .field("color", &Strict::color, defaulted | alias("colour"))
                                  .deny_unknown_fields();
    return codec;
}

const Codec& serde_codec(const Kinds*) {
    static const auto codec = record<Kinds>("Kinds")
                                  .field("letter", &Kinds::letter, defaulted)
                                  .field("pair", &Kinds::pair, defaulted)
                                  .field("bytes", &Kinds::bytes, defaulted)
                                  .field("free", &Kinds::free, defaulted)
                                  .field("small", &Kinds::small, defaulted)
                                  .field("single", &Kinds::single, defaulted)
                                  .field("by_name", &Kinds::by_name, defaulted);
    return codec;
}

const Codec& serde_codec(const Node*) {
    static const auto codec = record<Node>("Node")
                                  .field("name", &Node::name)
                                  .field("children", &Node::children, defaulted | skip_if_empty)
                                  .field("tags", &Node::tags, defaulted);
    return codec;
}

const std::optional<std::string>& Sparse::note() const {
    static const std::optional<std::string> kNone;
    return side_ ? side_->note : kNone;
}

std::optional<std::string>& Sparse::note_mut() {
    if (!side_) side_ = std::make_unique<Side>();
    return side_->note;
}

const Codec& serde_codec(const Sparse*) {
    static const auto codec = record<Sparse>("Sparse")
                                  .field("name", &Sparse::name)
                                  .accessor<&Sparse::note, &Sparse::note_mut>("note", defaulted | skip_if_none)
                                  .field("hidden", &Sparse::hidden, defaulted | skip_if_empty);
    return codec;
}

namespace {

class SecondsCodec final : public CustomCodec {
public:
    bool read(Source& source, void* out) const override {
        std::string text;
        if (!source.read_string(text, "a duration")) return false;
        auto& count = static_cast<Seconds*>(out)->count;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), count);
        if (r.ec != std::errc() || std::string_view(r.ptr, text.data() + text.size() - r.ptr) != "s") {
            return source.fail("duração ilegível: " + text);
        }
        return true;
    }
    void write(Sink& sink, const void* value) const override {
        sink.write_string(std::to_string(static_cast<const Seconds*>(value)->count) + "s");
    }
};

const Codec& seconds_codec() {
    static const SecondsCodec codec;
    return codec;
}

}  // namespace

const Codec& serde_codec(const Timer*) {
    static const auto codec =
        record<Timer>("Timer").field("name", &Timer::name).field("after", &Timer::after, &seconds_codec, defaulted);
    return codec;
}

namespace {

// A number that may also travel as text ("NaN", "1e3"): the shape of a hand-written codec.
class NumberCodec final : public CustomCodec {
public:
    bool read(Source& source, void* out) const override {
        double& value = static_cast<Number*>(out)->value;
        ValueKind kind{};
        if (!source.peek(kind)) return false;
        if (kind != ValueKind::Str) return source.read_float(value, "a number or a numeric string");
        std::string text;
        if (!source.read_string(text, "a number or a numeric string")) return false;
        if (text == "NaN") {
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
            return source.fail("número ilegível: " + serde::detail::found_string(text));
        }
        return true;
    }
    void write(Sink& sink, const void* value) const override {
        const double v = static_cast<const Number*>(value)->value;
        if (v != v) {
            sink.write_string("NaN");
        } else {
            sink.write_f64(v);
        }
    }
};

}  // namespace

const Codec& serde_codec(const Number*) {
    static const NumberCodec codec;
    return codec;
}

const Codec& serde_codec(const Cell*) {
    static const auto codec = enum_of<Cell>("Cell", adjacently_tagged("type", "value"))
                                  .variant("string")
                                  .variant("number")
                                  .variant("bool")
                                  .variant("empty", "Empty");
    return codec;
}

const Codec& serde_codec(const Cfvo*) {
    static const auto codec = enum_of<Cfvo>("Cfvo", adjacently_tagged("type", "value"))
                                  .variant("min", "Min")
                                  .variant("max", "Max")
                                  .variant("num")
                                  .variant("formula");
    return codec;
}

const Codec& serde_codec(const Operator*) {
    static const auto codec = unit_enum<Operator>("Operator", {"greater_than", "less_than", "between"});
    return codec;
}

const Codec& serde_codec(const Style*) {
    static const auto codec = record<Style>("Style")
                                  .field("bold", &Style::bold, defaulted | skip_if_none)
                                  .field("font_color", &Style::font_color, defaulted | skip_if_none);
    return codec;
}

const Codec& serde_codec(const TopN*) {
    static const auto codec = record<TopN>("Rule", "TopN")
                                  .field("rank", &TopN::rank)
                                  .field("bottom", &TopN::bottom, defaulted | skip_if_false)
                                  .field("percent", &TopN::percent, defaulted | skip_if_false)
                                  .field("dxf_id", &TopN::dxf_id, defaulted | skip_if_none);
    return codec;
}


const Codec& serde_codec(const ColorScale*) {
    static const auto codec = record<ColorScale>("Rule", "ColorScale")
                                  .field("min_color", &ColorScale::min_color)
                                  .field("mid_color", &ColorScale::mid_color, defaulted | skip_if_none)
                                  .field("max_color", &ColorScale::max_color)
                                  .field("cfvos", &ColorScale::cfvos, defaulted | skip_if_empty);
    return codec;
}

const Codec& serde_codec(const CellIs*) {
    static const auto codec = record<CellIs>("Rule", "CellIs")
                                  .field("operator", &CellIs::op)
                                  .field("formula", &CellIs::formula)
                                  .field("style", &CellIs::style, flatten);
    return codec;
}

const Codec& serde_codec(const Rule*) {
    static const auto codec = enum_of<Rule>("Rule", internally_tagged("type"))
                                  .variant("top_n")
                                  .variant("color_scale")
                                  .variant("cell_is")
                                  .variant("none");
    return codec;
}

const Codec& serde_codec(const Coord*) {
    static const auto codec = enum_of<Coord>("Coord", untagged()).variant("number").variant("text");
    return codec;
}

const Codec& serde_codec(const Rect*) {
    static const auto codec = record<Rect>("Shape", "Rect").field("w", &Rect::w).field("h", &Rect::h);
    return codec;
}

const Codec& serde_codec(const Shape*) {
    static const auto codec =
        enum_of<Shape>("Shape", externally_tagged()).variant("Circle").variant("Rect").variant("Empty");
    return codec;
}

}  // namespace ondrel::serde::toys
