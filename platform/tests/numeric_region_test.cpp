#include "platform/numeric_region.hpp"

#include <gtest/gtest.h>

namespace ondrel::platform {
namespace {

TEST(NumericRegion, LocaleNamesAreNormalised) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"pt-BR", "pt-BR"},     {"pt_BR.UTF-8", "pt-BR"}, {"en_US.UTF-8", "en-US"}, {"sr_RS@latin", "sr-RS"},
        {" de_DE .x", "de-DE"}, {"C", std::nullopt},       {"POSIX", std::nullopt},  {"C.UTF-8", std::nullopt},
        {"", std::nullopt},     {"  ", std::nullopt},      {".UTF-8", std::nullopt}, {"c", "c"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(normalize_locale_name(name), expected) << name;
}

TEST(NumericRegion, SeparatorsComeFromTheLocalesNumericData) {
    // Only the C locale is sure to be installed everywhere; a locale that is not installed still
    // names the user's choice.
    EXPECT_EQ(numeric_region_of(std::nullopt), (NumericRegion{std::nullopt, ".", std::nullopt}));
    EXPECT_EQ(numeric_region_of("C.UTF-8"), (NumericRegion{std::nullopt, ".", std::nullopt}));
    EXPECT_EQ(numeric_region_of("xx_YY.UTF-8"), (NumericRegion{"xx-YY", std::nullopt, std::nullopt}));
    const std::string huge = "pt_BR" + std::string(4096, 'x');
    EXPECT_EQ(numeric_region_of(huge), numeric_region_of(std::nullopt));
}

}  // namespace
}  // namespace ondrel::platform
