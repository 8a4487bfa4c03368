// The whole-package steps of the open (entry text, part-name index) and the ignored-errors cut.
#include "sheets/ignored_errors.hpp"
#include "sheets/package_entry_text.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets {
namespace {

using styles::testing::open_package;

TEST(PackageEntryText, CeilingUtf8AndMissingEntries) {
    const std::string at_ceiling(kEntryTextCeiling, 'a');
    const auto package = open_package({
        {"at_ceiling.xml", at_ceiling},
        {"over_ceiling.xml", at_ceiling + "a"},
        {"latin1.xml", "caf\xe9"},
        {"ok.rels", "<Relationships/>"},
    });
    struct Case {
        std::string name;
        std::optional<std::size_t> size;
    };
    const std::vector<Case> cases{
        {"at_ceiling.xml", kEntryTextCeiling},
        {"over_ceiling.xml", std::nullopt},
        {"latin1.xml", std::nullopt},
        {"missing.xml", std::nullopt},
        {"OK.rels", std::nullopt},  // names are exact
        {"ok.rels", 16},
    };
    for (const Case& c : cases) {
        const auto text = read_zip_entry_text(package, c.name);
        EXPECT_EQ(text ? std::optional<std::size_t>(text->size()) : std::nullopt, c.size) << c.name;
    }
}

TEST(PackageEntryText, PartNameIndexIgnoresCaseAndLaterEntriesWin) {
    const auto index = build_part_name_index({"xl/Workbook.xml", "xl/workbook.xml", "xl/worksheets/Sheet1.xml", "xl/Ação.xml"},
                                             {{"xl/worksheets/Sheet1.xml", "xl/worksheets/sheet1.xml"}});
    const std::unordered_map<std::string, std::string> want{
        {"xl/workbook.xml", "xl/workbook.xml"},
        {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/ação.xml", "xl/Ação.xml"},
    };
    EXPECT_EQ(index, want);
}

TEST(IgnoredErrors, ElementCutByteForByte) {
    const std::string element = "<ignoredErrors><ignoredError sqref=\"A1:B5\" numberStoredAsText=\"1\"/></ignoredErrors>";
    struct Case {
        std::string worksheet;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases{
        {"<worksheet><sheetData/>" + element + "</worksheet>", element},
        {"<worksheet><ignoredErrors/></worksheet>", "<ignoredErrors/>"},
        {"<worksheet><ignoredErrors /></worksheet>", "<ignoredErrors />"},
        {"<worksheet><ignoredErrors a=\"1\"\n><x/></ignoredErrors></worksheet>", "<ignoredErrors a=\"1\"\n><x/></ignoredErrors>"},
        {"<worksheet><ignoredErrorsX><ignoredErrors/></worksheet>", "<ignoredErrors/>"},
        {"<worksheet><ignoredErrorsX/></worksheet>", std::nullopt},
        {"<worksheet><x:ignoredErrors/></worksheet>", std::nullopt},
        {"<worksheet><ignoredErrors><ignoredError/></worksheet>", std::nullopt},
        {"<worksheet><ignoredErrors>1</ignoredErrors><ignoredErrors>2</ignoredErrors></worksheet>",
         "<ignoredErrors>1</ignoredErrors>"},
        {"<worksheet>\xff<ignoredErrors/></worksheet>", std::nullopt},
        {"<worksheet><ignoredErrors", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(extract_ignored_errors_raw(c.worksheet), c.want) << c.worksheet;
}

}  // namespace
}  // namespace ondrel::sheets
