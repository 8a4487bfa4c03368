#include "render/geometry/guide_context.hpp"

#include <cstdint>

#include "render/geometry/decimal_number.hpp"

namespace ondrel::render {

void GuideContext::add(std::string name, double value) {
    const std::size_t at = guides_.size();
    guides_.push_back({std::move(name), value});
    latest_.insert_or_assign(guides_.back().name, at);
}

const double* GuideContext::find(std::string_view name) const {
    const auto it = latest_.find(name);
    return it == latest_.end() ? nullptr : &guides_[it->second].value;
}

namespace {

// An unsigned 32-bit decimal: digits with at most one leading plus sign, no overflow.
bool read_divisor(std::string_view text, std::uint64_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull) return false;
    }
    out = value;
    return true;
}

GuideLookup divided(std::string_view name, std::string_view prefix, double base) {
    if (!name.starts_with(prefix)) return {};
    std::uint64_t divisor = 0;
    if (!read_divisor(name.substr(prefix.size()), divisor) || divisor == 0) return {};
    return {true, base / static_cast<double>(divisor)};
}

struct FixedName {
    std::string_view name;
    double value;
};

constexpr FixedName fixed_angles[] = {
    {"cd2", 10800000}, {"cd4", 5400000}, {"cd8", 2700000}, {"3cd4", 16200000},
    {"3cd8", 8100000}, {"5cd8", 13500000}, {"7cd8", 18900000},
};

}  // namespace

GuideLookup builtin_guide_value(const GuideContext& context, std::string_view name) {
    if (const double* v = context.find(name)) return {true, *v};
    const double w = context.w;
    const double h = context.h;
    // The smaller and larger sides take h when w is NaN.
    const double ss = w < h ? w : h;
    const double ls = w > h ? w : h;
    if (name == "w" || name == "r") return {true, w};
    if (name == "h" || name == "b") return {true, h};
    if (name == "l" || name == "t") return {true, 0};
    if (name == "ss") return {true, ss};
    if (name == "ls") return {true, ls};
    if (name == "hc") return {true, w * 0.5};
    if (name == "vc") return {true, h * 0.5};
    for (const FixedName& a : fixed_angles) {
        if (a.name == name) return {true, a.value};
    }
    if (const GuideLookup d = divided(name, "ssd", ss); d.found) return d;
    if (const GuideLookup d = divided(name, "wd", w); d.found) return d;
    return divided(name, "hd", h);
}

GuideLookup guide_operand_value(const GuideContext& context, std::string_view token) {
    if (const GuideLookup g = builtin_guide_value(context, token); g.found) return g;
    if (const auto number = parse_decimal_number(token)) return {true, *number};
    return {};
}

}  // namespace ondrel::render
