#pragma once
// The evaluated guides of one geometry and the names every geometry knows without defining them.
// Guides are looked up before built-in names, the latest guide of a name first; an index of the
// latest entry per name keeps each look-up constant-time, so a long guide list evaluates in
// linear time.
#include <cstdint>
#include <string>
#include <string_view>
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

    void reserve(std::size_t guides);
    void add(std::string name, double value);
    const std::vector<GuideEntry>& guides() const { return guides_; }
    // The value of the latest guide of that exact name.
    const double* find(std::string_view name) const;

private:
    // Open addressing over the guide list: each slot holds 1 + the index of the latest guide of
    // a name, 0 when empty; the table is kept at most half full. Guide names are short, and a
    // geometry looks names up far more often than it adds them.
    std::size_t slot_of(std::string_view name) const;
    void rehash(std::size_t slots);

    std::vector<GuideEntry> guides_;
    std::vector<std::uint32_t> slots_;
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
