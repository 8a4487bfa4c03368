// The fonts of a package's font table: references, keys, de-obfuscation, the listing of a file,
// and the font-embedding flags of its settings.
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "docs/api/embedded_fonts.hpp"
#include "docs/fonts/font_table.hpp"
#include "docs/tests/wml_test_support.hpp"
#include "ooxml/fontes_embutidas/font_key.hpp"

#include <fstream>

namespace ondrel::docs::fonts {
namespace {

constexpr std::string_view kKey = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

std::string fake_font(std::string_view signature) {
    std::string font(signature);
    font.resize(64, 'x');
    return font;
}

std::string obfuscated(std::string_view font, std::string_view key) {
    const auto bytes = parse_font_key(key).value();
    const auto out = ooxml::obfuscate_embedded_font(
        std::span(reinterpret_cast<const std::uint8_t*>(font.data()), font.size()), bytes);
    return {out.begin(), out.end()};
}

TEST(FontTable, ReadsEmbeddingElementsInTableOrder) {
    const std::string xml =
        "<w:fonts><w:font w:name=\"Sem\"/><w:font><w:embedRegular r:id=\"rX\"/></w:font>"
        "<w:font w:name='Ana &amp; Bia'><w:embedBoldItalic r:id=\"r3\"/><w:embedBold r:id=\"r2\" w:fontKey=\"{K}\"/>"
        "<w:embedBoldX r:id=\"r9\"/><w:embedItalic w:fontKey=\"{K}\"/></w:font>"
        "<w:font w:name=\"B\"><w:embedRegular r:id='r5'/></w:font></w:fonts>";
    const std::vector<FontTableEmbed> expected = {
        {"Ana &amp; Bia", "bold", "r2", "{K}"},
        {"Ana &amp; Bia", "bolditalic", "r3", std::nullopt},
        {"B", "regular", "r5", std::nullopt},
    };
    EXPECT_EQ(parse_font_table(xml), expected);
}

TEST(FontTable, PartPathsResolveOnceAndListUnresolvedIdsOnce) {
    const std::string table =
        "<w:font w:name=\"A\"><w:embedRegular r:id=\"r1\"/><w:embedBold r:id=\"r1\"/><w:embedItalic r:id=\"r2\"/>"
        "<w:embedBoldItalic r:id=\"r9\"/></w:font><w:font w:name=\"B\"><w:embedRegular r:id=\"r9\"/></w:font>";
    const std::string rels = "<Relationships><Relationship Id=\"r1\" Target=\"fonts/font1.odttf\"/>"
                             "<Relationship Id=\"r2\" Target=\"/word/fonts/font2.odttf\"/></Relationships>";
    EXPECT_EQ(embedded_font_part_paths(table, rels),
              (EmbeddedFontParts{{"word/fonts/font1.odttf", "word/fonts/font2.odttf"}, {"r9"}}));
    EXPECT_EQ(embedded_font_part_paths(table, std::nullopt), (EmbeddedFontParts{{}, {"r1", "r2", "r9"}}));
}

TEST(FontTable, KeysAndDeobfuscation) {
    const auto key = parse_font_key(kKey);
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)[0], 0x0A);
    EXPECT_EQ((*key)[15], 0xF9);
    EXPECT_FALSE(parse_font_key("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}"));   // 31 digits
    EXPECT_FALSE(parse_font_key("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}"));  // beyond F

    const std::string ttf = fake_font(std::string_view("\x00\x01\x00\x00", 4));
    EXPECT_EQ(deobfuscate_embedded_font(obfuscated(ttf, kKey), kKey), ttf);
    EXPECT_FALSE(deobfuscate_embedded_font(obfuscated(ttf, kKey).substr(0, 31), kKey));
    EXPECT_FALSE(deobfuscate_embedded_font(ttf, kKey));  // not obfuscated: no signature after the XOR
    EXPECT_FALSE(deobfuscate_embedded_font(obfuscated(ttf, kKey), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}"));

    EXPECT_EQ(font_format_from_extension("TtF"), FontFormat::TrueType);
    EXPECT_EQ(font_format_from_extension("oTF"), FontFormat::OpenType);
    EXPECT_EQ(font_format_from_extension("odttf"), FontFormat::Other);
    EXPECT_EQ(font_format_from_extension(""), FontFormat::Other);
}

class EmbeddedFontFiles : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = temp_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    ondrel::testing::TempDir temp_;
};

TEST_F(EmbeddedFontFiles, ListsPlainAndRestoredFontsAndSkipsWhatStaysObfuscated) {
    using wml::testing::package;
    const std::string ttf = fake_font(std::string_view("\x00\x01\x00\x00", 4));
    const std::string otf = fake_font("OTTO");
    const std::string table =
        "<w:fonts><w:font w:name=\"Serifa\"><w:embedRegular r:id=\"r1\" w:fontKey=\"" + std::string(kKey) +
        "\"/><w:embedBold r:id=\"r2\" w:fontKey=\"" + std::string(kKey) +
        "\"/></w:font><w:font w:name=\"Plana\"><w:embedItalic r:id=\"r3\"/><w:embedBoldItalic r:id=\"r4\"/>"
        "<w:embedRegular r:id=\"r5\"/></w:font></w:fonts>";
    const std::string rels = "<Relationships><Relationship Id=\"r1\" Target=\"fonts/a.odttf\"/>"
                             "<Relationship Id=\"r2\" Target=\"fonts/b.odttf\"/>"
                             "<Relationship Id=\"r3\" Target=\"/word/fonts/c.TTF\"/>"
                             "<Relationship Id=\"r4\" Target=\"fonts/d.odttf\"/></Relationships>";
    const auto path = write("f.docx", package("", "",
                                              {{"word/fontTable.xml", table},
                                               {"word/_rels/fontTable.xml.rels", rels},
                                               {"word/fonts/a.odttf", obfuscated(ttf, kKey)},
                                               {"word/fonts/b.odttf", obfuscated(otf, kKey)},
                                               {"word/fonts/c.TTF", ttf},
                                               {"word/fonts/d.odttf", obfuscated(ttf, kKey)}}));
    const auto fonts = api::read_docx_embedded_fonts(path);
    ASSERT_TRUE(fonts) << fonts.error();
    using F = api::EmbeddedFontFormat;
    const std::vector<api::EmbeddedFont> expected = {
        {"Serifa", "regular", F::Ttf, ttf},
        {"Serifa", "bold", F::Otf, otf},
        {"Plana", "italic", F::Ttf, ttf},  // plain .TTF; d.odttf has no key and r5 no target
    };
    EXPECT_EQ(*fonts, expected);

    const auto none = api::read_docx_embedded_fonts(write("n.docx", package("")));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    const auto bad = api::read_docx_embedded_fonts(write("t.docx", "texto"));
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("abrir .docx " + (temp_.path() / "t.docx").string() + ": ")) << bad.error();
}

TEST_F(EmbeddedFontFiles, EmbeddingFlagsOfTheSettings) {
    using wml::testing::package;
    struct Case {
        const char* settings;
        api::EmbedFonts expected;
    };
    const std::vector<Case> cases = {
        {"<w:settings><w:embedTrueTypeFonts/></w:settings>", {true, false}},
        {"<w:settings><w:embedTrueTypeFonts w:val=\"0\"/><w:saveSubsetFonts/></w:settings>", {false, true}},
        {"<w:settings><w:embedTrueTypeFonts w:val='false'/></w:settings>", {false, false}},
        {"<w:settings><w:embedTrueTypeFonts w:val=\"off\"/></w:settings>", {false, false}},
        {"<w:settings><w:embedTrueTypeFontsX/><w:saveSubsetFonts w:val=\"1\"/></w:settings>", {false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(api::read_embed_fonts_flags(package("", "", {{"word/settings.xml", c.settings}})), c.expected)
            << c.settings;
    }
    EXPECT_EQ(api::read_embed_fonts_flags(package("")), api::EmbedFonts{});
    EXPECT_EQ(api::read_embed_fonts_flags_of_file(temp_.path() / "nao-existe.docx"), api::EmbedFonts{});
}

}  // namespace
}  // namespace ondrel::docs::fonts
