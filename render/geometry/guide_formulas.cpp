#include "render/geometry/guide_formulas.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "core/text/utf8.hpp"
#include "render/text/utf8_walk.hpp"

namespace ondrel::render {
namespace {

// The operator and the first three operands; later tokens are never used.
struct Tokens {
    std::array<std::string_view, 4> token{};
    std::size_t count = 0;
};

Tokens split_formula(std::string_view text) {
    Tokens out;
    std::size_t at = 0;
    std::size_t start = std::string_view::npos;
    while (at < text.size() && out.count < out.token.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        const CodePoint cp = byte < 0x80 ? CodePoint{byte, 1} : decode_utf8_at(text, at);
        const bool blank = text::is_white_space(cp.value);
        if (blank && start != std::string_view::npos) {
            out.token[out.count++] = text.substr(start, at - start);
            start = std::string_view::npos;
        } else if (!blank && start == std::string_view::npos) {
            start = at;
        }
        at += cp.length;
    }
    if (start != std::string_view::npos && out.count < out.token.size()) {
        out.token[out.count++] = text.substr(start);
    }
    return out;
}

constexpr double angle_to_radians(double a) { return a / 60000 * std::numbers::pi / 180; }

// Resolves operands on demand, so that operands an operator skips need not exist.
class Operands {
public:
    Operands(const Tokens& tokens, const GuideContext& context) : tokens_(tokens), context_(context) {}

    // Operand i (0 for x); nothing when absent or unresolvable.
    std::optional<double> get(std::size_t i) const {
        if (i + 1 >= tokens_.count) return std::nullopt;
        const GuideLookup r = guide_operand_value(context_, tokens_.token[i + 1]);
        if (!r.found) return std::nullopt;
        return r.value;
    }

private:
    const Tokens& tokens_;
    const GuideContext& context_;
};

// x, y, z in the order given by `order`, each resolved once; nothing when any is missing.
template <std::size_t N>
std::optional<std::array<double, 3>> resolve_in_order(const Operands& ops, const std::array<std::size_t, N>& order) {
    std::array<double, 3> v{};
    for (const std::size_t i : order) {
        const auto value = ops.get(i);
        if (!value) return std::nullopt;
        v[i] = *value;
    }
    return v;
}

std::optional<double> divide_formula(const Operands& ops, bool sum) {
    const auto z = ops.get(2);
    if (!z) return std::nullopt;
    if (*z == 0) return 0.0;  // positive or negative zero; x and y are not looked at
    const auto v = resolve_in_order(ops, std::array<std::size_t, 2>{0, 1});
    if (!v) return std::nullopt;
    const auto [x, y, unused] = *v;
    return sum ? (x + y) / *z : x * y / *z;
}

std::optional<double> conditional_formula(const Operands& ops) {
    const auto x = ops.get(0);
    if (!x) return std::nullopt;
    return *x > 0 ? ops.get(1) : ops.get(2);
}

using Xyz = std::array<double, 3>;

std::optional<double> apply_operator(std::string_view op, const Operands& ops) {
    if (op == "*/") return divide_formula(ops, false);
    if (op == "+/") return divide_formula(ops, true);
    if (op == "?:") return conditional_formula(ops);

    auto with = [&](auto order, auto f) -> std::optional<double> {
        const auto v = resolve_in_order(ops, order);
        if (!v) return std::nullopt;
        return f(*v);
    };
    constexpr std::array<std::size_t, 1> x_only{0};
    constexpr std::array<std::size_t, 2> x_y{0, 1};
    constexpr std::array<std::size_t, 3> x_y_z{0, 1, 2};
    if (op == "+-") return with(x_y_z, [](const Xyz& v) { return (v[0] + v[1]) - v[2]; });
    if (op == "abs") return with(x_only, [](const Xyz& v) { return std::fabs(v[0]); });
    if (op == "at2") {
        return with(std::array<std::size_t, 2>{1, 0}, [](const Xyz& v) {
            return std::atan2(v[1], v[0]) * 180 / std::numbers::pi * 60000;
        });
    }
    if (op == "cat2" || op == "sat2") {
        const bool cosine = op == "cat2";
        return with(std::array<std::size_t, 3>{0, 2, 1}, [cosine](const Xyz& v) {
            const double a = std::atan2(v[2], v[1]);
            return v[0] * (cosine ? std::cos(a) : std::sin(a));
        });
    }
    if (op == "cos") return with(x_y, [](const Xyz& v) { return v[0] * std::cos(angle_to_radians(v[1])); });
    if (op == "sin") return with(x_y, [](const Xyz& v) { return v[0] * std::sin(angle_to_radians(v[1])); });
    if (op == "tan") return with(x_y, [](const Xyz& v) { return v[0] * std::tan(angle_to_radians(v[1])); });
    if (op == "max") return with(x_y, [](const Xyz& v) { return std::fmax(v[0], v[1]); });
    if (op == "min") return with(x_y, [](const Xyz& v) { return std::fmin(v[0], v[1]); });
    if (op == "mod") {
        return with(x_y_z, [](const Xyz& v) { return std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]); });
    }
    if (op == "pin") {
        return with(x_y_z, [](const Xyz& v) {
            if (v[0] > v[1]) return v[0];
            if (v[2] < v[1]) return v[2];
            return v[1];
        });
    }
    if (op == "sqrt") return with(x_only, [](const Xyz& v) { return std::sqrt(v[0]); });
    if (op == "val") return with(x_only, [](const Xyz& v) { return v[0]; });
    return std::nullopt;
}

}  // namespace

std::optional<double> eval_guide_formula(std::string_view formula, const GuideContext& context) {
    const Tokens tokens = split_formula(formula);
    if (tokens.count == 0) return std::nullopt;
    return apply_operator(tokens.token[0], Operands(tokens, context));
}

GuideContext eval_guide_lists(const CustGeom& geom, double w, double h) {
    GuideContext context(w, h);
    context.reserve(geom.av_lst.size() + geom.gd_lst.size());
    for (const auto* list : {&geom.av_lst, &geom.gd_lst}) {
        for (const Guide& g : *list) {
            if (const auto value = eval_guide_formula(g.fmla, context)) context.add(g.name, *value);
        }
    }
    return context;
}

}  // namespace ondrel::render
