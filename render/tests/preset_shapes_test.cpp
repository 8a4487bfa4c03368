#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/geometry/preset_geometry.hpp"
#include "render/geometry/preset_outlines.hpp"
#include "render/pdf_export/svg_path.hpp"

namespace ondrel::render {
namespace {

constexpr BoxF sample_box{10, 20, 200, 100};

// Every directly drawn outline for the box (10, 20, 200, 100) at adjust value 0.25, worked out from
// the outline formulas with exact decimal rounding of the binary values.
TEST(DirectPresetOutlines, EveryOutlineForOneBox) {
    struct Case {
        std::size_t preset;
        const char* text;
    };
    const Case cases[] = {
        {0, "M10 20H210V120H10Z"},
        {1, "M35 20H185Q210 20 210 45V95Q210 120 185 120H35Q10 120 10 95V45Q10 20 35 20Z"},
        {2, "M10 70A100 50 0 1 1 210 70A100 50 0 1 1 10 70Z"},
        {3, "M110 20L210 120L10 120Z"},
        {4, "M110 20L210 70L110 120L10 70Z"},
        {5, "M10 20L210 120"},
        {6, "M10 45L110 45L110 20L210 70L110 120L110 95L10 95Z"},
        {7, "M210 45L110 45L110 20L10 70L110 120L110 95L210 95Z"},
        {8, "M60 120L60 70L10 70L110 20L210 70L160 70L160 120Z"},
        {9, "M60 20L60 70L10 70L110 120L210 70L160 70L160 20Z"},
        {10, "M10 20L160 20L210 70L160 120L10 120Z"},
        {11, "M10 20L110 20L210 70L110 120L10 120L110 70Z"},
        {12, "M60 20L160 20L210 70L160 120L60 120L10 70Z"},
        {13, "M35 20L210 20L185 120L10 120Z"},
        {14, "M35 20L185 20L210 120L10 120Z"},
        {15, "M10 20L10 120L210 120Z"},
        {16, "M35 20L185 20L185 45L210 45L210 95L185 95L185 120L35 120L35 95L10 95L10 45L35 45Z"},
        {18, "M110 20L127.68 61.16L210 70L127.68 78.84L110 120L92.32 78.84L10 70L92.32 61.16Z"},
        {19, "M110 20L132.45 54.55L205.11 54.55L146.33 75.9L168.78 110.45L110 89.1L51.22 110.45L73.67 75.9L14.89 54.55L87.55 54.55Z"},
        {20, "M110 20L143.33 45L210 45L176.67 70L210 95L143.33 95L110 120L76.67 95L10 95L43.33 70L10 45L76.67 45Z"},
        {21, "M110 20L138.7 35.35L180.71 34.64L179.29 55.65L210 70L179.29 84.35L180.71 105.36L138.7 104.65L110 120L81.3 104.65L39.29 105.36L40.71 84.35L10 70L40.71 55.65L39.29 34.64L81.3 35.35Z"},
        {22, "M110 20L140.8 39.81L190.19 39.81L179.2 64.5L210 84.31L165.5 95.3L154.5 120L110 109.01L65.5 120L54.5 95.3L10 84.31L40.8 64.5L29.81 39.81L79.2 39.81Z"},
        {23, "M110 20L137.64 29.55L171.8 29.55L182.36 45L210 54.55L199.44 70L210 85.45L182.36 95L171.8 110.45L137.64 110.45L110 120L82.36 110.45L48.2 110.45L37.64 95L10 85.45L20.56 70L10 54.55L37.64 45L48.2 29.55L82.36 29.55Z"},
        {24, "M110 20L129.41 33.78L160 26.7L163.03 43.48L196.6 45L182.44 60.29L210 70L182.44 79.71L196.6 95L163.03 96.52L160 113.3L129.41 106.22L110 120L90.59 106.22L60 113.3L56.97 96.52L23.4 95L37.56 79.71L10 70L37.56 60.29L23.4 45L56.97 43.48L60 26.7L90.59 33.78Z"},
        {25, "M110 20L119.79 32.82L135.88 21.7L138.7 35.35L160 26.7L155.66 40.25L180.71 34.64L169.5 47.17L196.6 45L179.29 55.65L206.59 57.06L184.36 65.11L210 70L184.36 74.89L206.59 82.94L179.29 84.35L196.6 95L169.5 92.83L180.71 105.36L155.66 99.75L160 113.3L138.7 104.65L135.88 118.3L119.79 107.18L110 120L100.21 107.18L84.12 118.3L81.3 104.65L60 113.3L64.34 99.75L39.29 105.36L50.5 92.83L23.4 95L40.71 84.35L13.41 82.94L35.64 74.89L10 70L35.64 65.11L13.41 57.06L40.71 55.65L23.4 45L50.5 47.17L39.29 34.64L64.34 40.25L60 26.7L81.3 35.35L84.12 21.7L100.21 32.82Z"},
        {26, "M110 20L117.35 32.68L129.51 20.96L131.77 34.11L148.27 23.81L145.35 36.93L165.56 28.43L157.58 41.01L180.71 34.64L167.98 46.21L193.15 42.22L176.14 52.32L202.39 50.87L181.77 59.11L208.08 60.25L184.64 66.32L210 70L184.64 73.68L208.08 79.75L181.77 80.89L202.39 89.13L176.14 87.68L193.15 97.78L167.98 93.79L180.71 105.36L157.58 98.99L165.56 111.57L145.35 103.07L148.27 116.19L131.77 105.89L129.51 119.04L117.35 107.32L110 120L102.65 107.32L90.49 119.04L88.23 105.89L71.73 116.19L74.65 103.07L54.44 111.57L62.42 98.99L39.29 105.36L52.02 93.79L26.85 97.78L43.86 87.68L17.61 89.13L38.23 80.89L11.92 79.75L35.36 73.68L10 70L35.36 66.32L11.92 60.25L38.23 59.11L17.61 50.87L43.86 52.32L26.85 42.22L52.02 46.21L39.29 34.64L62.42 41.01L54.44 28.43L74.65 36.93L71.73 23.81L88.23 34.11L90.49 20.96L102.65 32.68Z"},
        {27, "M39.29 20L180.71 20L210 49.29L210 90.71L180.71 120L39.29 120L10 90.71L10 49.29Z"},
        {28, "M10 20L210 20L210 120L10 120ZM35 45L35 95L185 95L185 45Z"},
        {29, "M10 70A100 50 0 1 1 210 70A100 50 0 1 1 10 70ZM35 70A75 25 0 1 0 185 70A75 25 0 1 0 35 70Z"},
        {30, "M10 20L210 20L110 120Z"},
        {31, "M50 20L170 20L210 70L170 120L50 120L10 70Z"},
        {32, "M10 20L210 20L170 120L50 120Z"},
        {33, "M10 40L210 20L210 120L10 120Z"},
        {34, "M42.18 20L177.82 20A32.18 50 0 0 1 177.82 120L42.18 120A32.18 50 0 0 1 42.18 20Z"},
        {35, "M10 70L43.33 20L176.67 20A33.33 50 0 0 1 176.67 120L43.33 120Z"},
        {36, "M10 30A50 10 0 0 0 110 30A50 10 0 0 1 210 30L210 110A50 10 0 0 0 110 110A50 10 0 0 1 10 110Z"},
        {37, "M10 20L210 20L210 100.19C110 100.19 110 130.75 10 113.39Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build_preset_path(c.preset, 0.25, sample_box), c.text) << shape_preset_names[c.preset];
        const auto records = preset_shape_paths(c.preset, 0.25, sample_box);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], (ShapePath{c.text, true, true}));
    }
}

TEST(DirectPresetOutlines, WorkedExamples) {
    struct Case {
        std::size_t preset;
        double adj;
        BoxF box;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, {10, 20, 100, 50}, "M10 20H110V70H10Z"},
        {1, 0.5, {0, 0, 100, 50}, "M25 0H75Q100 0 100 25V25Q100 50 75 50H25Q0 50 0 25V25Q0 0 25 0Z"},
        {1, 0.8, {0, 0, 100, 50}, "M25 0H75Q100 0 100 25V25Q100 50 75 50H25Q0 50 0 25V25Q0 0 25 0Z"},
        {1, -1, {0, 0, 100, 50}, "M0 0H100Q100 0 100 0V50Q100 50 100 50H0Q0 50 0 50V0Q0 0 0 0Z"},
        {14, 0.25, {0, 0, 200, 100}, "M25 0L175 0L200 100L0 100Z"},
        {13, 3, {0, 0, 200, 100}, "M200 0L200 0L0 100L0 100Z"},
        {18, 0, {0, 0, 100, 100}, "M50 0L58.84 41.16L100 50L58.84 58.84L50 100L41.16 58.84L0 50L41.16 41.16Z"},
        {19, 0, {0, 0, 100, 100},
         "M50 0L61.23 34.55L97.55 34.55L68.16 55.9L79.39 90.45L50 69.1L20.61 90.45L31.84 55.9L2.45 34.55L38.77 34.55Z"},
        {6, 0, {0, 0, 400, 100}, "M0 25L200 25L200 0L400 50L200 100L200 75L0 75Z"},
        {29, 0.5, {0, 0, 100, 100}, "M0 50A50 50 0 1 1 100 50A50 50 0 1 1 0 50ZM50 50A0 0 0 1 0 50 50A0 0 0 1 0 50 50Z"},
        {5, 0, {0, 0, 0, 0}, "M0 0L0 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(build_preset_path(c.preset, c.adj, c.box), c.text) << c.preset;
}

TEST(TwoRecordFlowcharts, RecordsAndTexts) {
    struct Case {
        std::size_t preset;
        BoxF box;
        const char* filled;
        const char* stroked;
    };
    const Case cases[] = {
        {39, {0, 0, 80, 40}, "M0 0L80 0L80 40L0 40Z", "M10 0L10 40M70 0L70 40M0 0L80 0L80 40L0 40Z"},
        {40, {0, 0, 80, 40}, "M0 0L80 0L80 40L0 40Z", "M10 0L10 40M0 5L80 5M0 0L80 0L80 40L0 40Z"},
        {41, {0, 0, 100, 100}, "M0 50A50 50 0 1 1 100 50A50 50 0 1 1 0 50Z",
         "M14.64 14.64L85.36 85.36M85.36 14.64L14.64 85.36M0 50A50 50 0 1 1 100 50A50 50 0 1 1 0 50Z"},
        {42, {0, 0, 60, 60}, "M0 10A30 10 0 0 1 60 10L60 50A30 10 0 0 1 0 50Z",
         "M60 10A30 10 0 0 1 0 10M0 10A30 10 0 0 1 60 10L60 50A30 10 0 0 1 0 50Z"},
        {38, {0, 0, 21600, 21600},
         "M0 20782C9298 23542 9298 18022 18595 18022L18595 3675L0 3675ZM1532 3675L1532 1815L20000 1815L20000 16252"
         "C19298 16252 18595 16352 18595 16352L18595 3675ZM2972 1815L2972 0L21600 0L21600 14392"
         "C20800 14392 20000 14467 20000 14467L20000 1815Z",
         "M0 3675L18595 3675L18595 18022C9298 18022 9298 23542 0 20782ZM1532 3675L1532 1815L20000 1815L20000 16252"
         "C19298 16252 18595 16352 18595 16352M2972 1815L2972 0L21600 0L21600 14392C20800 14392 20000 14467 20000 14467"},
    };
    for (const Case& c : cases) {
        const auto records = preset_shape_paths(c.preset, 0.3, c.box);
        ASSERT_EQ(records.size(), 2u) << c.preset;
        EXPECT_EQ(records[0], (ShapePath{c.filled, true, false})) << c.preset;
        EXPECT_EQ(records[1], (ShapePath{c.stroked, false, true})) << c.preset;
        EXPECT_EQ(build_preset_path(c.preset, 0.3, c.box), c.filled) << c.preset;
    }
    EXPECT_FALSE(preset_geometry(5, sample_box).has_value());
    EXPECT_FALSE(preset_geometry(37, sample_box).has_value());
}

// The preset index is the declaration order, which is not alphabetical (star8 before star7).
TEST(PresetShapeGeometry, IndexOrder) {
    const std::pair<ShapePreset, std::size_t> cases[] = {
        {ShapePreset::Rect, 0},   {ShapePreset::MathPlus, 17}, {ShapePreset::Star8, 21},
        {ShapePreset::Star7, 22}, {ShapePreset::FlowInputOutput, 43}, {ShapePreset::WedgeEllipseCallout, 77},
    };
    for (const auto& [preset, index] : cases) {
        EXPECT_EQ(static_cast<std::size_t>(preset), index);
    }
    EXPECT_EQ(shape_preset_names[21], "star8");
    EXPECT_EQ(shape_preset_names[22], "star7");
    EXPECT_EQ(shape_preset_names[77], "wedgeEllipseCallout");
}

TEST(PresetShapeGeometry, TablePresetsIgnoreTheAdjustValue) {
    for (std::size_t preset : {17u, 46u, 62u, 71u, 72u, 77u}) {
        EXPECT_EQ(preset_shape_paths(preset, 0.05, sample_box), preset_shape_paths(preset, 0.95, sample_box))
            << shape_preset_names[preset];
    }
    EXPECT_TRUE(preset_shape_paths(78, 0.25, sample_box).empty());
    EXPECT_EQ(build_preset_path(78, 0.25, sample_box), "");
}

// Every preset gives at least one record at its default adjust values, and every text reads back
// as path data for the PDF writer.
TEST(PresetShapeGeometry, EveryPresetDrawsReadablePaths) {
    for (std::size_t preset = 0; preset < shape_preset_count; ++preset) {
        const auto records = preset_shape_paths(preset, 0.25, sample_box);
        ASSERT_FALSE(records.empty()) << shape_preset_names[preset];
        bool filled = false;
        for (const ShapePath& r : records) {
            std::string pdf;
            EXPECT_TRUE(pdf::svg_path_to_pdf(r.d, 0, 0, pdf)) << shape_preset_names[preset] << ": " << r.d;
            EXPECT_EQ(r.d.find("NaN"), std::string::npos) << shape_preset_names[preset];
            filled = filled || r.fill;
        }
        if (preset != 5) {
            EXPECT_TRUE(filled) << shape_preset_names[preset];
        }
    }
}

}  // namespace
}  // namespace ondrel::render
