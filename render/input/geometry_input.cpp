#include "render/input/geometry_input.hpp"

namespace ondrel::render {

const std::array<std::string_view, shape_preset_count> shape_preset_names = {
    "rect", "roundRect", "ellipse", "triangle", "diamond", "line", "rightArrow", "leftArrow",
    "upArrow", "downArrow", "pentagon", "chevron", "hexagon", "parallelogram", "trapezoid",
    "rightTriangle", "plus", "mathPlus", "star4", "star5", "star6", "star8", "star7", "star10",
    "star12", "star24", "star32", "octagon", "frame", "donut", "flowMerge", "flowPreparation",
    "flowManualOperation", "flowManualInput", "flowTerminator", "flowDisplay", "flowPunchedTape",
    "flowDocument", "flowMultidocument", "flowPredefinedProcess", "flowInternalStorage",
    "flowSummingJunction", "flowMagneticDisk", "flowInputOutput", "can", "lightningBolt", "heart",
    "sun", "moon", "smileyFace", "bevel", "corner", "ribbon", "bentUpArrow", "uturnArrow",
    "curvedRightArrow", "pentagonRegular", "heptagon", "decagon", "dodecagon", "irregularSeal1",
    "teardrop", "chord", "bentArrow", "plaque", "noSmoking", "cloud", "wedgeRectCallout",
    "cloudCallout", "borderCallout1", "cube", "pie", "arc", "star16", "leftRightArrow",
    "upDownArrow", "wedgeRoundRectCallout", "wedgeEllipseCallout",
};

}  // namespace ondrel::render
