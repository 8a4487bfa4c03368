#include "sheets/formula/translation.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

TEST(DecimalSeparators, CommasToPoints) {
    const struct {
        const char* in;
        bool argument_commas;
        const char* out;
    } cases[] = {
        {"=SOMA(1,5;2)", true, "=SOMA(1.5;2)"},
        {"=ARRED(1,5)", true, "=ARRED(1,5)"},
        {"=ARRED(1,5)", false, "=ARRED(1.5)"},
        {"=(1,5)*2", true, "=(1.5)*2"},
        {"=(1,5)*2", false, "=(1.5)*2"},
        {"=A1,5", false, "=A1,5"},
        {"=1,5E3", false, "=1,5E3"},
        {"=$1,5", false, "=$1,5"},
        {"=1,2,3", false, "=1,2,3"},
        {"=-1,5%", false, "=-1.5%"},
        {"=1,5 ", false, "=1.5 "},
        {"=\"1,5\"&'a,1'!B1", false, "=\"1,5\"&'a,1'!B1"},
        {"={1,5}", false, "={1,5}"},
        {"=F(G(1,5);2)", true, "=F(G(1.5);2)"},
        {"=F(\"x;y\";1,5)", true, "=F(\"x;y\";1.5)"},
        {"=F(\"x;y\",1,5)", true, "=F(\"x;y\",1,5)"},  // a ";" inside quotes does not count
    };
    for (const auto& c : cases) {
        const EditedText out = decimal_commas_to_points(c.in, c.argument_commas);
        EXPECT_EQ(out.view(), c.out) << c.in;
        EXPECT_EQ(out.changed(), std::string_view(c.in) != c.out) << c.in;
    }
    // An unchanged text is a view of the input itself.
    const std::string_view text = "=SOMA(A1;B1)";
    EXPECT_EQ(decimal_commas_to_points(text, true).view().data(), text.data());
}

TEST(DecimalSeparators, PointsToCommas) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"=SOMA(1.5;2)", "=SOMA(1,5;2)"}, {"=SUM(1.5,2)", "=SUM(1.5,2)"}, {"=A1.5", "=A1.5"},       {"={1.5}", "={1.5}"},
        {"=\"1.5\"", "=\"1.5\""},       {"=Plan1.5!A1", "=Plan1.5!A1"}, {"=1.2.3", "=1.2.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal_points_to_commas(c.in).view(), c.out) << c.in;
    EXPECT_EQ(skip_quoted("'a''b'!A1", 0, '\''), 6u);
    EXPECT_EQ(skip_quoted("\"abc", 0, '"'), 4u);
}

}  // namespace
}  // namespace ondrel::sheets::formula
