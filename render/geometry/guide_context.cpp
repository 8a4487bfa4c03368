#include "render/geometry/guide_context.hpp"

#include <cstdint>

#include "render/geometry/decimal_number.hpp"

namespace ondrel::render {

namespace {

std::uint64_t name_hash(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::size_t GuideContext::slot_of(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(name_hash(name)) & mask;
    while (slots_[at] != 0 && guides_[slots_[at] - 1].name != name) at = (at + 1) & mask;
    return at;
}

void GuideContext::rehash(std::size_t slots) {
    slots_.assign(slots, 0);
    for (std::size_t i = 0; i < guides_.size(); ++i) slots_[slot_of(guides_[i].name)] = static_cast<std::uint32_t>(i + 1);
}

void GuideContext::reserve(std::size_t guides) {
    guides_.reserve(guides);
    std::size_t slots = 16;
    while (slots < guides * 2) slots *= 2;
    if (slots > slots_.size()) rehash(slots);
}

void GuideContext::add(std::string name, double value) {
    if ((guides_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    guides_.push_back({std::move(name), value});
    // A later guide of the same name takes the slot over, so look-ups see the latest one.
    slots_[slot_of(guides_.back().name)] = static_cast<std::uint32_t>(guides_.size());
}

const double* GuideContext::find(std::string_view name) const {
    if (slots_.empty()) return nullptr;
    const std::uint32_t slot = slots_[slot_of(name)];
    return slot == 0 ? nullptr : &guides_[slot - 1].value;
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
