#include "slides/writer/default_layouts.hpp"

#include <cmath>
#include <limits>

namespace ondrel::slides {
namespace {

using Kind = DefaultPlaceholderKind;

class Grid {
public:
    explicit Grid(const ColumnScheme& scheme) : scheme_(scheme) {}

    // Left edge of column j (from 1) and width of n adjacent columns.
    std::int64_t x(std::int64_t j) const { return scheme_.margin + (j - 1) * (scheme_.column + scheme_.gutter); }
    std::int64_t w(std::int64_t n) const { return n * scheme_.column + (n - 1) * scheme_.gutter; }
    // The fraction f of the slide height, rounded half away from zero.
    std::int64_t v(double f) const {
        const double value = std::round(f * static_cast<double>(scheme_.slide_height));
        if (std::isnan(value)) return 0;
        if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) return std::numeric_limits<std::int64_t>::max();
        if (value <= static_cast<double>(std::numeric_limits<std::int64_t>::min())) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(value);
    }
    std::int64_t margin() const { return scheme_.margin; }

private:
    ColumnScheme scheme_;
};

DefaultPlaceholder ph(Kind kind, std::optional<std::uint32_t> idx, std::optional<std::string> size, std::int64_t x,
                      std::int64_t y, std::int64_t cx, std::int64_t cy, std::optional<std::string> anchor,
                      bool vertical = false) {
    return DefaultPlaceholder{idx, std::move(size), x, y, cx, cy, std::move(anchor), vertical, kind};
}

}  // namespace

std::vector<DefaultLayout> default_slide_layouts(const ColumnScheme& scheme) {
    const Grid g(scheme);
    const std::int64_t m = g.margin();
    const std::int64_t body_y = g.v(0.25);
    const std::int64_t body_cy = g.v(0.88) - g.v(0.25);
    const std::int64_t y_low = g.v(0.25) + g.v(0.01) + g.v(0.08);
    const std::int64_t z = g.v(0.07) + g.v(0.02) + g.v(0.2);
    const std::vector<DefaultPlaceholder> footers = {
        ph(Kind::Dt, 10, "half", m, g.v(0.905), g.w(3), g.v(0.055), std::nullopt),
        ph(Kind::Ftr, 11, "quarter", g.x(4), g.v(0.905), g.w(6), g.v(0.055), std::nullopt),
        ph(Kind::SldNum, 12, "quarter", g.x(10), g.v(0.905), g.w(3), g.v(0.055), std::nullopt),
    };
    const DefaultPlaceholder title = ph(Kind::Title, std::nullopt, std::nullopt, m, g.v(0.07), g.w(12), g.v(0.15), "b");
    const auto caption_title = [&] { return ph(Kind::Title, std::nullopt, std::nullopt, m, g.v(0.07), g.w(4), g.v(0.2), "b"); };
    const auto caption_content = [&](Kind kind) {
        return ph(kind, 1, std::nullopt, g.x(5), g.v(0.07), g.w(8), g.v(0.88) - g.v(0.07), std::nullopt);
    };
    const auto caption_text = [&] { return ph(Kind::Body, 2, "half", m, z, g.w(4), g.v(0.88) - z, std::nullopt); };

    const auto layout = [&footers](std::vector<DefaultPlaceholder> placeholders, std::string type, std::string name,
                                   bool tinted = false) {
        placeholders.insert(placeholders.end(), footers.begin(), footers.end());
        return DefaultLayout{std::move(placeholders), std::move(type), std::move(name), tinted};
    };
    return {
        layout({ph(Kind::CtrTitle, std::nullopt, std::nullopt, m, g.v(0.26), g.w(12), g.v(0.26), "b"),
                ph(Kind::SubTitle, 1, std::nullopt, g.x(2), g.v(0.54), g.w(10), g.v(0.16), "t")},
               "title", "Title Slide"),
        layout({title, ph(Kind::Obj, 1, std::nullopt, m, body_y, g.w(12), body_cy, std::nullopt)}, "obj", "Title and Content"),
        layout({ph(Kind::Title, std::nullopt, std::nullopt, m, g.v(0.34), g.w(10), g.v(0.24), "b"),
                ph(Kind::Body, 1, std::nullopt, m, g.v(0.6), g.w(10), g.v(0.14), "t")},
               "secHead", "Section Header", true),
        layout({title, ph(Kind::Obj, 1, "half", m, body_y, g.w(6), body_cy, std::nullopt),
                ph(Kind::Obj, 2, "half", g.x(7), body_y, g.w(6), body_cy, std::nullopt)},
               "twoObj", "Two Content"),
        layout({title, ph(Kind::Body, 1, std::nullopt, m, body_y, g.w(6), g.v(0.08), "b"),
                ph(Kind::Obj, 2, "quarter", m, y_low, g.w(6), g.v(0.88) - y_low, std::nullopt),
                ph(Kind::Body, 3, "quarter", g.x(7), body_y, g.w(6), g.v(0.08), "b"),
                ph(Kind::Obj, 4, "quarter", g.x(7), y_low, g.w(6), g.v(0.88) - y_low, std::nullopt)},
               "twoTxTwoObj", "Comparison"),
        layout({title}, "titleOnly", "Title Only"),
        layout({}, "blank", "Blank"),
        layout({caption_title(), caption_content(Kind::Obj), caption_text()}, "objTx", "Content with Caption"),
        layout({caption_title(), caption_content(Kind::Pic), caption_text()}, "picTx", "Picture with Caption"),
        layout({title, ph(Kind::Body, 1, std::nullopt, m, body_y, g.w(12), body_cy, std::nullopt, true)}, "vertTx",
               "Title and Vertical Text"),
        layout({ph(Kind::Title, std::nullopt, std::nullopt, g.x(10), g.v(0.07), g.w(3), g.v(0.88) - g.v(0.07), std::nullopt, true),
                ph(Kind::Body, 1, std::nullopt, m, g.v(0.07), g.w(9), g.v(0.88) - g.v(0.07), std::nullopt, true)},
               "vertTitleAndTx", "Vertical Title and Text"),
    };
}

std::optional<DefaultLayout> default_slide_layout(const ColumnScheme& scheme, unsigned index) {
    std::vector<DefaultLayout> layouts = default_slide_layouts(scheme);
    if (index >= layouts.size()) return std::nullopt;
    return std::move(layouts[index]);
}

}  // namespace ondrel::slides
