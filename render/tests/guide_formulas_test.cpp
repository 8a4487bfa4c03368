#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <numbers>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "render/geometry/guide_formulas.hpp"

namespace ondrel::render {
namespace {

// Guides adj, g and x are defined; nosuchname is not.
GuideContext formula_context() {
    GuideContext c(200, 100);
    c.add("adj", 50000);
    c.add("g", 7);
    c.add("x", 3);
    return c;
}

TEST(GuideFormulas, OperatorTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* formula;
        std::optional<double> expected;  // nothing: the formula fails
    };
    const Case cases[] = {
        {"*/ w 1 0", 0.0},
        {"*/ nosuchname 1 0", 0.0},
        {"*/ w 1 nosuchname", std::nullopt},
        {"*/ w 3 4", 150.0},
        {"*/ 1 2 nan", nan},
        {"+/ 10 20 0", 0.0},
        {"+/ 10 20 -0", 0.0},
        {"+/ 10 20 3", 10.0},
        {"+- 1 2 3", 0.0},
        {"+- g", std::nullopt},
        {"?: 1 5", 5.0},
        {"?: 0 5", std::nullopt},
        {"?: 1 5 nosuchname", 5.0},
        {"?: -1 5 nosuchname", std::nullopt},
        {"?: nan 1 2", 2.0},
        {"?: 0 nosuchname 9", 9.0},
        {"at2 1 1", 2700000.0},
        {"at2 0 1", 5400000.0},
        {"at2 -1 0", 10800000.0},
        {"cos 100 5400000", 100 * std::cos(5400000.0 / 60000 * std::numbers::pi / 180)},
        {"sin 100 5400000", 100.0},
        {"tan 10 2700000", 10 * std::tan(2700000.0 / 60000 * std::numbers::pi / 180)},
        {"mod 3 4 0", 5.0},
        {"pin 0 150 100", 100.0},
        {"pin 0 -5 100", 0.0},
        {"pin 10 5 0", 10.0},
        {"pin 0 nan 100", nan},
        {"min 3 nan", 3.0},
        {"max nan 3", 3.0},
        {"max 2 3", 3.0},
        {"min 2 3", 2.0},
        {"val", std::nullopt},
        {"val 1 2 3", 1.0},
        {"abs -7", 7.0},
        {"sqrt -1", nan},
        {"sqrt 16", 4.0},
        {"VAL 1", std::nullopt},
        {"Val 1", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"sqr 4", std::nullopt},
        {"-+ 1 2 3", std::nullopt},
        {"pinx 0 1 2", std::nullopt},
        {"  val \t 12  \n", 12.0},
        {"val\xC2\xA0" "12", 12.0},  // U+00A0 separates tokens too
        {"val nosuchname", std::nullopt},
        {"val wd4", 50.0},
        {"val adj", 50000.0},
        {"*/ x 2 1", 6.0},
        {"val 1e3", 1000.0},
        {"val -INF", -std::numeric_limits<double>::infinity()},
    };
    const GuideContext c = formula_context();
    for (const Case& k : cases) {
        const auto got = eval_guide_formula(k.formula, c);
        ASSERT_EQ(got.has_value(), k.expected.has_value()) << k.formula;
        if (!got) continue;
        if (std::isnan(*k.expected)) {
            EXPECT_TRUE(std::isnan(*got)) << k.formula;
        } else if (std::isinf(*k.expected)) {
            EXPECT_EQ(*got, *k.expected) << k.formula;
        } else {
            EXPECT_NEAR(*got, *k.expected, 1e-6) << k.formula;
        }
    }
    // The cosine of the floating-point right angle is not exactly zero.
    const double near_zero = *eval_guide_formula("cos 100 5400000", c);
    EXPECT_NE(near_zero, 0.0);
    EXPECT_NEAR(near_zero, 6.1e-15, 1e-15);
    EXPECT_NEAR(*eval_guide_formula("cat2 10 3 4", c), 6.0, 1e-12);
    EXPECT_NEAR(*eval_guide_formula("sat2 10 3 4", c), 8.0, 1e-12);
}

TEST(GuideFormulas, ListsAreSequential) {
    CustGeom geom;
    geom.av_lst = {{"adj", "val 50000"}, {"early", "val a"}};
    geom.gd_lst = {{"a", "pin 0 adj 100000"},
                   {"g", "val 1"},
                   {"g", "+- g 1 0"},
                   {"seen", "val g"},
                   {"broken", "nosuch 1"},
                   {"uses_broken", "*/ broken 2 1"},
                   {"w", "val 5"},
                   {"width", "val w"},
                   {"self", "+- self 1 0"},
                   {"hc", "+- hc 1 0"}};
    const GuideContext c = eval_guide_lists(geom, 40, 20);
    auto value = [&](const char* name) { return builtin_guide_value(c, name); };
    EXPECT_EQ(value("a").value, 50000);
    EXPECT_FALSE(value("early").found);  // an adjust value cannot see the guides
    EXPECT_EQ(value("g").value, 2);
    EXPECT_EQ(value("seen").value, 2);
    EXPECT_FALSE(value("broken").found);
    EXPECT_FALSE(value("uses_broken").found);
    EXPECT_EQ(value("width").value, 5);  // a guide named w hides the reference width
    EXPECT_FALSE(value("self").found);
    EXPECT_EQ(value("hc").value, 21);  // a guide naming a built-in sees the built-in
    EXPECT_EQ(c.guides().size(), 8u);
}

TEST(GuideFormulas, LongGuideListsEvaluateInLinearTime) {
    CustGeom geom;
    geom.av_lst.push_back({"g0", "val 1"});
    for (int i = 1; i < 100000; ++i) {
        geom.gd_lst.push_back({"g" + std::to_string(i), "+- g" + std::to_string(i - 1) + " 1 0"});
    }
    const auto start = std::chrono::steady_clock::now();
    const GuideContext c = eval_guide_lists(geom, 1, 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(builtin_guide_value(c, "g99999").value, 100000);
    // A scan per operand would take minutes here; an index takes milliseconds.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST(BuiltinGuideValues, NamesAndDivisors) {
    const GuideContext c(200, 100);
    struct Case {
        const char* name;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"w", 200.0},   {"r", 200.0},   {"h", 100.0},       {"b", 100.0},         {"l", 0.0},
        {"t", 0.0},     {"ss", 100.0},  {"ls", 200.0},      {"hc", 100.0},        {"vc", 50.0},
        {"cd2", 10800000.0}, {"cd4", 5400000.0}, {"cd8", 2700000.0}, {"3cd4", 16200000.0},
        {"3cd8", 8100000.0}, {"5cd8", 13500000.0}, {"7cd8", 18900000.0},
        {"wd4", 50.0},  {"hd3", 100.0 / 3}, {"ssd8", 12.5}, {"wd+4", 50.0},      {"wd7", 200.0 / 7},
        {"hd100", 1.0}, {"wd4294967295", 200.0 / 4294967295.0},
        {"wd0", std::nullopt}, {"wd-2", std::nullopt}, {"wd", std::nullopt}, {"ssd", std::nullopt},
        {"w2", std::nullopt},  {"wd+", std::nullopt},  {"wd4294967296", std::nullopt}, {"", std::nullopt},
        {"W", std::nullopt},   {"wd2x", std::nullopt}, {"wd++2", std::nullopt},
    };
    for (const Case& k : cases) {
        const GuideLookup got = builtin_guide_value(c, k.name);
        ASSERT_EQ(got.found, k.expected.has_value()) << k.name;
        if (got.found) {
            EXPECT_DOUBLE_EQ(got.value, *k.expected) << k.name;
        }
    }
    EXPECT_FALSE(guide_operand_value(c, "w2").found);
    EXPECT_EQ(guide_operand_value(c, "2.5").value, 2.5);
    EXPECT_EQ(guide_operand_value(c, "+2.").value, 2.0);
    EXPECT_FALSE(guide_operand_value(c, " 2").found);
    EXPECT_FALSE(guide_operand_value(c, "0x10").found);
    EXPECT_FALSE(guide_operand_value(c, "nan(1)").found);

    GuideContext defined(200, 100);
    defined.add("w", 7);
    defined.add("adj", 1);
    defined.add("adj", 2);
    EXPECT_EQ(builtin_guide_value(defined, "w").value, 7);
    EXPECT_EQ(builtin_guide_value(defined, "adj").value, 2);
    EXPECT_EQ(builtin_guide_value(defined, "cd4").value, 5400000);

    const GuideContext nan_width(std::numeric_limits<double>::quiet_NaN(), 30);
    EXPECT_EQ(builtin_guide_value(nan_width, "ss").value, 30);
    EXPECT_EQ(builtin_guide_value(nan_width, "ls").value, 30);
}

}  // namespace
}  // namespace ondrel::render
