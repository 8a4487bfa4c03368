// Lines, visual runs and column breaks index into the block they came from, so they do not
// survive a merge; callers that need a merged block's height or regions keep them themselves.
#include "render/layout/laid_out_block.hpp"

namespace ondrel::render {

namespace {

void append_rects(std::vector<FillRect>& to, const std::vector<FillRect>& from, double dx,
                  double dy) {
    for (FillRect r : from) {
        r.x += dx;
        r.y += dy;
        to.push_back(r);
    }
}

}  // namespace

void append_laid_out_block(LaidOutBlock& destination, const LaidOutBlock& source, double dx,
                           double dy) {
    destination.glyphs.reserve(destination.glyphs.size() + source.glyphs.size());
    for (PositionedGlyph g : source.glyphs) {
        g.x += dx;
        g.y += dy;
        destination.glyphs.push_back(g);
    }
    append_rects(destination.shading_rects, source.shading_rects, dx, dy);
    append_rects(destination.rects, source.rects, dx, dy);
    for (PlacedImage picture : source.images) {
        picture.x += dx;
        picture.y += dy;
        destination.images.push_back(std::move(picture));
    }
}

}  // namespace ondrel::render
