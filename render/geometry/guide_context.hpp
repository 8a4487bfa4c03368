#pragma once
// The evaluated guides of one geometry and the names every geometry knows without defining them.
// Guides are looked up before built-in names, the latest guide of a name first; an index of the
// latest entry per name keeps each look-up constant-time, so a long guide list evaluates in
// linear time.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ondrel::render {

struct GuideEntry {
    std::string name;
    double value = 0;
};

class GuideContext {
public:
    GuideContext(double w, double h) : w(w), h(h) {}

    double w;  // the reference width and height the built-in names are computed from
    double h;

    void add(std::string name, double value);
    const std::vector<GuideEntry>& guides() const { return guides_; }
    // The value of the latest guide of that exact name.
    const double* find(std::string_view name) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<GuideEntry> guides_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> latest_;
};

struct GuideLookup {
    bool found = false;
    double value = 0;
};

// A guide of that name, else a built-in name (w, h, l, t, r, b, ss, ls, hc, vc, the angle
// constants, and wd, hd or ssd followed by a positive 32-bit divisor).
GuideLookup builtin_guide_value(const GuideContext& context, std::string_view name);

// builtin_guide_value, else the whole text read as a decimal number.
GuideLookup guide_operand_value(const GuideContext& context, std::string_view token);

}  // namespace ondrel::render
