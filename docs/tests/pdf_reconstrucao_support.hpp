#pragma once
// Builders of the reconstruction tests: fragments, lines and layout items with only the positions
// and texts a case needs.
#include <string>
#include <vector>

#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf::testing {

// A fragment of `size` points from `left` to `right` on `baseline`, its box the usual 0.75 above
// and 0.25 below the baseline.
inline TextFragment fragment(std::string text, float left, float right, float baseline, float size = 10) {
    TextFragment f;
    f.text = std::move(text);
    f.left = left;
    f.right = right;
    f.baseline = baseline;
    f.top = baseline - 0.75f * size;
    f.bottom = baseline + 0.25f * size;
    f.size = size;
    return f;
}

// A line of one fragment; its box is the fragment's.
inline TextLine line_of(TextFragment f) {
    TextLine line;
    line.x0 = f.left;
    line.x1 = f.right;
    line.top = f.top;
    line.bottom = f.bottom;
    line.baseline = f.baseline;
    line.size = f.size;
    line.fragments.push_back(std::move(f));
    return line;
}

// A line item from x0 to x1 whose box runs from top to top + 10.
inline LayoutItem line_item(float x0, float x1, float top, std::string text = "linha") {
    TextFragment f = fragment(std::move(text), x0, x1, top + 7.5f);
    f.top = top;
    f.bottom = top + 10;
    return LayoutItem{line_of(std::move(f))};
}

}  // namespace ondrel::docs::pdf::testing
