#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/commands/fonts/face_names.hpp"
#include "src/commands/fonts/font_database.hpp"

namespace ondrel::app::fonts {
namespace {

struct NameRecord {
    std::uint16_t platform, encoding, language, id;
    std::u16string text;
};

void names_put16(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}
void names_put32(std::vector<std::uint8_t>& out, std::size_t value) {
    names_put16(out, value >> 16);
    names_put16(out, value & 0xFFFF);
}

std::vector<std::uint8_t> name_table(const std::vector<NameRecord>& records) {
    std::vector<std::uint8_t> table, strings;
    names_put16(table, 0);
    names_put16(table, records.size());
    names_put16(table, 6 + 12 * records.size());
    for (const NameRecord& r : records) {
        for (const std::size_t v : {std::size_t{r.platform}, std::size_t{r.encoding}, std::size_t{r.language}, std::size_t{r.id},
                                    2 * r.text.size(), strings.size()}) {
            names_put16(table, v);
        }
        for (const char16_t c : r.text) names_put16(strings, c);
    }
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

// A font file holding only a name table: a plain font, or a collection whose second face has it.
std::vector<std::uint8_t> font_with_names(const std::vector<NameRecord>& records, bool collection) {
    const std::vector<std::uint8_t> table = name_table(records);
    std::vector<std::uint8_t> out;
    const std::size_t directory = collection ? 20 : 0;
    if (collection) {
        names_put32(out, 0x74746366);
        names_put32(out, 0x00010000);
        names_put32(out, 2);
        names_put32(out, 0);  // first face: nothing readable there
        names_put32(out, directory);
    }
    names_put32(out, 0x00010000);
    names_put16(out, 1);
    for (int i = 0; i < 3; ++i) names_put16(out, 0);
    names_put32(out, 0x6E616D65);
    names_put32(out, 0);
    names_put32(out, directory + 28);
    names_put32(out, table.size());
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

TEST(FaceFullNames, EnglishWindowsRecordsFirstThenTheOthersInRecordOrder) {
    const std::vector<NameRecord> records = {
        {1, 0, 0, 4, u"Mac only"},             // Macintosh platform: not read
        {3, 1, 0x0416, 4, u"Nome Completo"},
        {0, 3, 0, 4, u"Unicode Name"},
        {3, 1, 0x0409, 1, u"Family"},           // not a full name
        {3, 10, 0x0409, 4, u"Full UCS-4"},      // encoding outside 0 and 1
        {3, 1, 0x0409, 4, u"Full Name"},
        {3, 0, 0x0409, 4, u"Symbol \u00C9"},
    };
    const std::vector<std::string> expected = {"Full Name", "Symbol \xC3\x89", "Nome Completo", "Unicode Name"};
    EXPECT_EQ(face_full_names(font_with_names(records, false), 0), expected);
    EXPECT_EQ(face_full_names(font_with_names(records, true), 1), expected);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::uint32_t index;
    };
    std::vector<std::uint8_t> truncated = font_with_names(records, false);
    truncated.resize(truncated.size() - 20);
    for (const Case& c : {Case{"face past a plain font", font_with_names(records, false), 1},
                          Case{"face past the collection", font_with_names(records, true), 2},
                          Case{"collection face without a directory", font_with_names(records, true), 0},
                          Case{"table cut short", truncated, 0}, Case{"not a font", {1, 2, 3}, 0}}) {
        EXPECT_TRUE(face_full_names(c.file, c.index).empty()) << c.what;
    }
}

TEST(FaceFullNames, InstalledFacesAreFoundByTheirFullNames) {
    const FontDatabase& db = FontDatabase::system();
    const auto bold = db.resolve_font_face("Carlito-Bold", false, false);
    ASSERT_TRUE(bold.has_value()) << bold.error();
    const InstalledFace& face = db.faces()[bold->face];
    EXPECT_EQ(face.families.front(), "Carlito");
    EXPECT_EQ(face.weight, 700);
    EXPECT_FALSE(bold->fallback_used);
    EXPECT_EQ(face.full_names.front(), "Carlito Bold");
}

}  // namespace
}  // namespace ondrel::app::fonts
