// Fonts embedded by a save: the faces the text uses, the settings flags, the font table entries,
// the obfuscated parts and what is left out (licence, fonts not found).
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "docs/api/embedded_fonts.hpp"
#include "docs/api/save_docx.hpp"
#include "docs/font_embed/font_embed.hpp"
#include "docs/package/font_provider.hpp"
#include "docs/fonts/font_table.hpp"
#include "ooxml/tests/font_fixture.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::font_embed {
namespace {

namespace wt = wml::testing;

Run run(std::string text, std::optional<std::string> family, bool bold = false, bool italic = false) {
    Run r{.text = std::move(text)};
    r.font_family = std::move(family);
    r.bold = bold;
    r.italic = italic;
    return r;
}

std::string settings_xml(std::string_view children) {
    return "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
           std::string(children) + "</w:settings>";
}

std::string entry(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return "(no zip)";
    auto bytes = zip::read_zip_entry(*archive, name);
    return bytes ? *bytes : "(missing)";
}

std::vector<std::string> entry_names(std::string_view package) {
    std::vector<std::string> names;
    auto archive = zip::Archive::open_view(package);
    if (archive) {
        for (const auto& e : archive->entries()) names.push_back(e.name);
    }
    return names;
}

TEST(FontEmbed, UsedFacesAndTheirCharacters) {
    Document document;
    document.doc_defaults = DocDefaults{.font_family = "Padrão", .size_half_points = {}, .line_twips = {}, .line_rule = {}, .after_twips = {}};
    document.blocks = {
        Block{Paragraph{.runs = {run("ab\t\x01", " Calibri "), run("c", "calibri", true), run("z", std::nullopt)}}},
        Block{List{.kind = ListKind::Bullet, .items = {ListItem{.runs = {run("é", "Calibri", false, true)}}}, .num_id = {}}},
        Block{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {Block{Paragraph{.runs = {run("T", "Arial")}}}}}}}}}},
    };
    document.header_variants.even = {Block{Paragraph{.runs = {run("h", "Arial", true, true)}}}};
    const UsedFontMap used = collect_used_fonts(document);
    const std::set<char32_t> calibri = {U'a', U'b', U'c', U'é'};
    const UsedFontMap expected = {
        {{"Arial", 0}, {U'T', U'h'}},   {{"Arial", 3}, {U'T', U'h'}}, {{"Calibri", 0}, calibri},
        {{"Calibri", 2}, calibri},       {{"Padrão", 0}, {U'z'}},      {{"calibri", 1}, calibri},
    };
    EXPECT_EQ(used, expected);
}

TEST(FontEmbed, SettingsFlags) {
    const std::vector<std::pair<std::string, bool>> reads = {
        {"<w:embedTrueTypeFonts/>", true},          {R"(<w:embedTrueTypeFonts w:val="0"/>)", false},
        {R"(<w:embedTrueTypeFonts w:val='off'/>)", false}, {R"(<w:embedTrueTypeFonts w:val="true"/>)", true},
        {"<w:embedTrueTypeFontsX/>", false},        {"", false},
    };
    for (const auto& [children, on] : reads) {
        EXPECT_EQ(settings_flag_on(settings_xml(children), "<w:embedTrueTypeFonts"), on) << children;
    }
    EXPECT_EQ(set_settings_flag(settings_xml("<w:zoom/><w:proofState/><w:defaultTabStop/>"), "<w:embedTrueTypeFonts", true),
              settings_xml("<w:zoom/><w:embedTrueTypeFonts/><w:proofState/><w:defaultTabStop/>"));
    EXPECT_EQ(set_settings_flag(settings_xml("<w:embedTrueTypeFonts/><w:compat/>"), "<w:saveSubsetFonts", true),
              settings_xml("<w:embedTrueTypeFonts/><w:saveSubsetFonts/><w:compat/>"));
    EXPECT_EQ(set_settings_flag(settings_xml(R"(<w:saveSubsetFonts w:val="1"/><w:saveSubsetFonts/>)"), "<w:saveSubsetFonts", false),
              settings_xml(""));
    EXPECT_EQ(set_settings_flag(settings_xml(R"(<w:saveSubsetFonts w:val="1"/><w:saveSubsetFonts/>)"), "<w:saveSubsetFonts", true),
              settings_xml("<w:saveSubsetFonts/>"));
    EXPECT_EQ(set_settings_flag(settings_xml("<w14:docId/>"), "<w:saveSubsetFonts", true),
              settings_xml("<w:saveSubsetFonts/><w14:docId/>"));
}

TEST(FontEmbed, FontTableEntries) {
    const std::string table =
        R"(<w:fonts><w:font w:name="Arial"><w:panose1/></w:font><w:font w:name='calibri' /><w:font w:name="A &amp; B"/></w:fonts>)";
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"ARIAL", 0, R"(<w:font w:name="Arial"><w:panose1/></w:font>)"},
        {"Calibri", 1, R"(<w:font w:name='calibri' />)"},
        {"A & B", 1, R"(<w:font w:name="A &amp; B"/>)"},
        {"Cambria", 2, ""},
    };
    for (const auto& [family, kind, text] : cases) {
        const FontEntry found = find_font_entry(table, family);
        EXPECT_EQ(found.kind, kind) << family;
        if (kind != 2) {
            EXPECT_EQ(table.substr(found.start, found.end - found.start), text) << family;
        }
    }
}

TEST(FontEmbed, PassEmbedsReportsAndKeepsTheRest) {
    const auto bytes_of = [](const ooxml::test::Bytes& b) { return std::string(b.begin(), b.end()); };
    const std::string calibri = bytes_of(ooxml::test::tiny_font("Calibri", 0));
    const std::string calibri_bold = bytes_of(ooxml::test::tiny_font("Calibri Bold", 0x0100));
    const FontBytesProvider provider = [&](std::string_view family, bool bold, bool) -> std::optional<std::string> {
        if (family == "Calibri") return bold ? calibri_bold : calibri;
        if (family == "Restrita") return bytes_of(ooxml::test::tiny_font("Restrita", 0x0002));
        if (family == "Bitmap") return bytes_of(ooxml::test::tiny_font("Bitmap", 0x0200 | 0x0008));
        if (family == "Editavel") return bytes_of(ooxml::test::tiny_font("Editavel", 0x0008));
        return std::nullopt;
    };
    Document document;
    document.blocks = {Block{Paragraph{.runs = {run("a", "Calibri"), run("b", "Calibri", true), run("c", "Restrita"),
                                                run("d", "Restrita", true), run("e", "Bitmap"), run("f", "Sumida"),
                                                run("g", "Editavel")}}}};
    const std::string package = wt::zip_of({
        {"[Content_Types].xml", "<Types></Types>"},
        {"word/document.xml", wt::document_xml("<w:p/>")},
        {"word/settings.xml", settings_xml("<w:zoom/><w:compat/>")},
        {"word/fontTable.xml", R"(<w:fonts xmlns:w="w"><w:font w:name="calibri" /><w:font w:name="Editavel"><w:embedRegular r:id="x"/></w:font></w:fonts>)"},
        {"word/fonts/FONT1.odttf", "x"},
    });
    const auto result = font_embed_pass(package, document, true, true, provider);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->embedded, (std::vector<std::string>{"Calibri (regular)", "Calibri (bold)"}));
    EXPECT_EQ(result->already_embedded, (std::vector<std::string>{"Editavel (regular)"}));
    EXPECT_EQ(result->license_blocked, (std::vector<std::string>{"Bitmap", "Restrita"}));
    EXPECT_EQ(result->not_found, (std::vector<std::string>{"Sumida (regular)"}));

    EXPECT_EQ(entry(result->package, "word/settings.xml"),
              settings_xml("<w:zoom/><w:embedTrueTypeFonts/><w:saveSubsetFonts/><w:compat/>"));
    EXPECT_EQ(entry_names(result->package),
              (std::vector<std::string>{"[Content_Types].xml", "word/document.xml", "word/settings.xml",
                                        "word/fontTable.xml", "word/fonts/FONT1.odttf", "word/_rels/fontTable.xml.rels",
                                        "word/fonts/font2.odttf", "word/fonts/font3.odttf"}));
    const std::string table = entry(result->package, "word/fontTable.xml");
    // The font without a character map cannot be subset, and the bold face forbids it: both whole.
    EXPECT_EQ(table.find("w:subsetted"), std::string::npos);
    EXPECT_NE(table.find(R"(<w:fonts xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:w="w">)"), std::string::npos);
    EXPECT_NE(table.find(R"(<w:font w:name="calibri"><w:embedRegular r:id="rIdHF1" w:fontKey="{)"), std::string::npos);
    EXPECT_NE(table.find(R"(<w:embedBold r:id="rIdHF2" w:fontKey="{)"), std::string::npos);
    EXPECT_NE(entry(result->package, "[Content_Types].xml").find(R"(Extension="odttf")"), std::string::npos);

    // The parts come back as the provider's bytes through the key the font table names.
    const auto embeds = fonts::parse_font_table(table);
    const auto targets = fonts::font_table_relationships(entry(result->package, "word/_rels/fontTable.xml.rels"));
    std::vector<std::string> restored;
    for (const auto& embed : embeds) {
        const auto target = targets.find(embed.r_id);
        if (target == targets.end() || !embed.font_key) continue;
        const auto plain = fonts::deobfuscate_embedded_font(entry(result->package, fonts::font_part_path(target->second)),
                                                            *embed.font_key);
        if (plain) restored.push_back(*plain);
    }
    EXPECT_EQ(restored, (std::vector<std::string>{calibri, calibri_bold}));

    // Switching embedding off clears the flags and leaves the fonts in place.
    const auto off = font_embed_pass(result->package, document, false, false, provider);
    ASSERT_TRUE(off);
    EXPECT_EQ(entry(off->package, "word/settings.xml"), settings_xml("<w:zoom/><w:compat/>"));
    EXPECT_EQ(entry(off->package, "word/fontTable.xml"), table);
}

TEST(FontEmbed, PackageWithoutFontTableGetsOne) {
    Document document;
    document.blocks = {Block{Paragraph{.runs = {run("a", "Calibri")}}}};
    const std::string font = [] {
        const auto b = ooxml::test::tiny_font("Calibri", 0);
        return std::string(b.begin(), b.end());
    }();
    const std::string package = wt::zip_of({{"[Content_Types].xml", "<Types></Types>"},
                                            {"word/document.xml", wt::document_xml("<w:p/>")}});
    const auto result = font_embed_pass(package, document, true, false,
                                        [&](std::string_view, bool, bool) -> std::optional<std::string> { return font; });
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(entry_names(result->package),
              (std::vector<std::string>{"[Content_Types].xml", "word/document.xml", "word/fontTable.xml",
                                        "word/_rels/fontTable.xml.rels", "word/fonts/font1.odttf",
                                        "word/_rels/document.xml.rels"}));
    EXPECT_NE(entry(result->package, "[Content_Types].xml").find(R"(PartName="/word/fontTable.xml")"), std::string::npos);
    EXPECT_NE(entry(result->package, "word/_rels/document.xml.rels").find(R"(Target="fontTable.xml")"), std::string::npos);
    EXPECT_EQ(font_embed_pass("not a zip", document, true, false, nullptr).error().rfind("falha de zip", 0), 0U);
}

// The save reports a family its licence keeps out of the file, once, naming it.
TEST(FontEmbed, SaveWarnsOfFontsTheLicenceKeepsOut) {
    ASSERT_TRUE(register_font_lookup([](std::string_view family, bool, bool) -> std::optional<std::string> {
        if (family != "Restrita") return std::nullopt;
        const auto b = ooxml::test::tiny_font("Restrita", 0x0002);
        return std::string(b.begin(), b.end());
    }));
    const ondrel::testing::TempDir dir;
    Document document;
    document.blocks = {Block{Paragraph{.runs = {run("a", "Restrita"), run("b", "Restrita", true), run("c", "Outra")}}}};
    const auto path = dir.path() / "fontes.docx";
    auto warnings = api::save_docx(path, std::nullopt, document, nullptr, api::EmbedFonts{true, false});
    ASSERT_TRUE(warnings) << warnings.error().message();
    const FidelityWarning expected{"fonte_nao_embutida_licenca",
                                   "A fonte \"Restrita\" não foi embutida no arquivo: a licença dela não permite. Quem "
                                   "abrir o documento sem essa fonte verá uma substituta.",
                                   "Restrita"};
    EXPECT_EQ(*warnings, std::vector<FidelityWarning>{expected});
    EXPECT_EQ(api::read_embed_fonts_flags_of_file(path), (api::EmbedFonts{true, false}));
}

}  // namespace
}  // namespace ondrel::docs::font_embed
