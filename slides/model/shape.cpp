// The DrawingML preset geometry name of each preset shape the editor offers.
#include "slides/model/shape.hpp"

#include <array>

namespace ondrel::slides {
namespace {

constexpr std::array<std::string_view, geometric_kind_count> preset_names = {
    "rect",
    "ellipse",
    "rightArrow",
    "line",
    "triangle",
    "star5",
    "pentagon",
    "hexagon",
    "octagon",
    "wedgeRoundRectCallout",
    "plus",
    "parallelogram",
    "trapezoid",
    "lightningBolt",
    "heart",
    "cloud",
    "smileyFace",
    "sun",
    "moon",
    "ribbon",
    "leftArrow",
    "upArrow",
    "downArrow",
    "leftRightArrow",
    "upDownArrow",
    "bentUpArrow",
    "uturnArrow",
    "curvedRightArrow",
    "chevron",
    "homePlate",
    "star4",
    "star6",
    "star7",
    "star8",
    "star10",
    "star12",
    "star16",
    "star24",
    "star32",
    "wedgeRectCallout",
    "wedgeEllipseCallout",
    "cloudCallout",
    "borderCallout1",
    "flowChartProcess",
    "flowChartDecision",
    "flowChartInputOutput",
    "flowChartDocument",
    "flowChartMultidocument",
    "flowChartTerminator",
    "flowChartPreparation",
    "flowChartManualOperation",
    "flowChartConnector",
    "flowChartPredefinedProcess",
    "flowChartInternalStorage",
    "flowChartDisplay",
    "flowChartExtract",
    "flowChartMerge",
    "flowChartPunchedTape",
    "flowChartSummingJunction",
    "flowChartMagneticDisk",
    "flowChartManualInput",
    "diamond",
    "rtTriangle",
    "can",
    "cube",
    "donut",
    "bevel",
    "frame",
    "corner",
    "plaque",
    "pie",
    "arc",
    "noSmoking",
};

static_assert(static_cast<std::size_t>(GeometricKind::NoSmoking) + 1 == geometric_kind_count);

}  // namespace

std::string_view preset_geometry_name(GeometricKind kind) {
    return preset_names[static_cast<std::size_t>(kind)];
}

}  // namespace ondrel::slides
