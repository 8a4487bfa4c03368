// Saving to a file: refused extensions, the atomic write that leaves the old file whole, the
// cached images following a save under a new name, the recent documents, and autosave bytes that
// equal what the save wrote.
#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "slides/api/save_presentation.hpp"
#include "slides/reader/package_reader.hpp"
#include "ooxml/tests/font_fixture.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "storage/recent_documents.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::slides::api {
namespace {

const time::ManualClock file_save_clock(time::UtcTime{1'760'000'000, 0});
const FontSource no_fonts = [](std::string_view, bool, bool) { return std::optional<std::string>(); };

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Presentation picture_deck() {
    Presentation deck;
    deck.slides.resize(1);
    deck.slides[0].shapes.push_back(test::picture("foto", test::box(0, 0)));
    return deck;
}

TEST(SavePptx, OtherExtensionsAreRefusedBeforeAnythingIsWritten) {
    const testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    ImageStores stores(1 << 20);
    const std::pair<const char*, const char*> cases[] = {
        {"carta.docx", "docx"}, {"conta.XLSM", "xlsx"}, {"notas.Txt", "Txt"}, {"semextensao", ""}, {".pptx", ""}};
    for (const auto& [name, shown] : cases) {
        auto saved = save_pptx(dir.path() / name, std::nullopt, picture_deck(), db, std::nullopt, stores, no_fonts, file_save_clock);
        ASSERT_FALSE(saved.has_value()) << name;
        EXPECT_EQ(saved.error(), SlidesError(SlidesError::UnsupportedExtension{shown})) << name;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
    }
    EXPECT_EQ(SlidesError(SlidesError::UnsupportedExtension{"docx"}).message(),
              "extensão de arquivo não suportada (esperado .pptx): \"docx\"");
}

TEST(SavePptx, SaveAsWritesTheFileMovesCachedImagesAndMatchesAutosave) {
    const testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    ImageStores stores(1 << 20);
    const auto source = dir.path() / "origem.pptx";
    const auto target = dir.path() / "copia.pptx";
    stores.populate(presentation_key(source), {{"foto", test::kDeckPng}});

    auto saved = save_pptx(target, source, picture_deck(), db, std::nullopt, stores, no_fonts, file_save_clock);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    EXPECT_TRUE(saved->empty());
    EXPECT_EQ(stores.get_cached(presentation_key(target), "foto"), test::kDeckPng);
    const auto package = test::unpack(file_bytes(target));
    EXPECT_TRUE(std::ranges::any_of(package.parts, [](const auto& part) { return part.second == test::kDeckPng; }));

    auto recent = storage::list_recent_documents(db, 10);
    ASSERT_TRUE(recent.has_value());
    ASSERT_EQ(recent->size(), 1U);

    auto autosaved = serialize_pptx_for_autosave(picture_deck(), source, stores, file_save_clock);
    ASSERT_TRUE(autosaved.has_value());
    EXPECT_EQ(*autosaved, file_bytes(target));
}

TEST(SavePptx, AFailedWriteIsARobustnessErrorAndLeavesTheFolderAlone) {
    const testing::TempDir dir;
    // A folder where the file should go: the move over it fails whoever runs the test.
    const auto target = dir.path() / "deck.pptx";
    std::filesystem::create_directory(target);
    std::ofstream(target / "inside.txt", std::ios::binary) << "old contents";
    auto db = storage::testing::migrated_database();
    ImageStores stores(1 << 20);

    auto saved = save_pptx(target, std::nullopt, Presentation{}, db, std::nullopt, stores, no_fonts, file_save_clock);
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(std::holds_alternative<SlidesError::Robustness>(saved.error().value));
    EXPECT_EQ(file_bytes(target / "inside.txt"), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

Presentation deck_in_fonts(std::vector<std::string> typefaces) {
    Presentation deck;
    deck.slides.resize(1);
    Shape shape = test::text_box({}, test::box(0, 0));
    auto& text = std::get<Shape::Text>(shape.value);
    for (std::string& typeface : typefaces) {
        Paragraph paragraph = test::paragraph("Olá " + typeface);
        paragraph.runs[0].font_face = std::move(typeface);
        text.paragraphs.push_back(std::move(paragraph));
    }
    deck.slides[0].shapes.push_back(std::move(shape));
    return deck;
}

std::string font_bytes(const char* family, std::uint16_t fs_type) {
    const auto font = ooxml::test::tiny_font(family, fs_type);
    return std::string(font.begin(), font.end());
}

TEST(SavePptx, FontsEmbedWhenAskedAndRestrictedOnesAreReported) {
    const testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    ImageStores stores(1 << 20);
    // Livre may be embedded (with a bold face); Fechada and Trancada have restricted licences;
    // Ausente is not installed.
    const FontSource installed = [](std::string_view typeface, bool bold, bool italic) -> std::optional<std::string> {
        if (typeface == "Livre" && !italic) return font_bytes(bold ? "Livre Bold" : "Livre", 0);
        if (typeface == "Fechada" && !bold && !italic) return font_bytes("Fechada", 0x0002);
        if (typeface == "Trancada" && !bold && !italic) return font_bytes("Trancada", 0x0002);
        return std::nullopt;
    };
    const Presentation deck = deck_in_fonts({"Livre", "Trancada", "Ausente", "Fechada", "Trancada"});
    struct Case {
        const char* name;
        std::optional<EmbedFontsOption> option;
        bool embeds;
        std::vector<std::string> refused;
    };
    const std::vector<Case> cases = {
        {"no option", std::nullopt, false, {}},
        {"option off", EmbedFontsOption{false, false}, false, {}},
        {"whole fonts", EmbedFontsOption{true, false}, true, {"Trancada", "Fechada"}},
        {"used characters", EmbedFontsOption{true, true}, true, {"Trancada", "Fechada"}},
    };
    for (const Case& c : cases) {
        const auto target = dir.path() / (std::string(c.name) + ".pptx");
        auto saved = save_pptx(target, std::nullopt, deck, db, c.option, stores, installed, file_save_clock);
        ASSERT_TRUE(saved.has_value()) << c.name;
        std::vector<std::string> refused;
        for (const FidelityWarning& warning : *saved) {
            EXPECT_EQ(warning.kind, "fonte_nao_embutida_licenca") << c.name;
            EXPECT_EQ(warning.detail, "A fonte \"" + warning.location.value_or("") +
                                          "\" não foi embutida no arquivo: a licença dela não permite. Quem abrir a "
                                          "apresentação sem essa fonte verá uma substituta.");
            refused.push_back(warning.location.value_or(""));
        }
        EXPECT_EQ(refused, c.refused) << c.name;

        const auto package = test::unpack(file_bytes(target));
        const std::string& presentation = package.part("ppt/presentation.xml");
        EXPECT_EQ(package.parts.contains("ppt/fonts/font1.fntdata"), c.embeds) << c.name;
        EXPECT_EQ(package.parts.contains("ppt/fonts/font2.fntdata"), c.embeds) << c.name;  // the bold face
        EXPECT_FALSE(package.parts.contains("ppt/fonts/font3.fntdata")) << c.name;
        if (!c.embeds) continue;
        const auto eot = package.part("ppt/fonts/font1.fntdata");
        ASSERT_GT(eot.size(), 36U);
        EXPECT_EQ(eot.substr(34, 2), std::string("\x4c\x50", 2)) << c.name;  // the EOT magic number
        EXPECT_NE(presentation.find(R"(embedTrueTypeFonts="1")"), std::string::npos) << c.name;
        EXPECT_NE(presentation.find(c.option->so_usados ? R"(saveSubsetFonts="1")" : R"(saveSubsetFonts="0")"),
                  std::string::npos);
        EXPECT_NE(presentation.find(R"(<p:embeddedFont><p:font typeface="Livre"/><p:regular r:id="rIdOndrelFont1"/>)"
                                    R"(<p:bold r:id="rIdOndrelFont2"/></p:embeddedFont>)"),
                  std::string::npos)
            << c.name;
        EXPECT_NE(package.part("ppt/_rels/presentation.xml.rels").find(R"(Target="fonts/font2.fntdata")"),
                  std::string::npos);
        EXPECT_NE(package.part("[Content_Types].xml").find(R"(<Default Extension="fntdata" ContentType="application/x-fontdata"/>)"),
                  std::string::npos);
        // The package still reads, with its embedded fonts listed.
        auto reread = read_pptx(std::string_view(file_bytes(target)));
        ASSERT_TRUE(reread.has_value()) << c.name;
        EXPECT_TRUE(reread->first.embedded_font_lst_xml.has_value());
    }
}

TEST(SavePptx, SavingAgainWithFontsDoesNotPileUpCopies) {
    const testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    ImageStores stores(1 << 20);
    const FontSource installed = [](std::string_view typeface, bool bold, bool italic) -> std::optional<std::string> {
        if (typeface == "Livre" && !bold && !italic) return font_bytes("Livre", 0);
        return std::nullopt;
    };
    // The front end keeps the model it had before the first save, without the embedded list.
    const Presentation deck = deck_in_fonts({"Livre"});
    const auto target = dir.path() / "de-novo.pptx";
    for (int save = 0; save < 3; ++save) {
        ASSERT_TRUE(save_pptx(target, std::nullopt, deck, db, EmbedFontsOption{true, false}, stores, installed,
                              file_save_clock)
                        .has_value());
        const auto package = test::unpack(file_bytes(target));
        const auto fonts = std::ranges::count_if(package.names, [](const std::string& n) { return n.starts_with("ppt/fonts/"); });
        EXPECT_EQ(fonts, 1) << "save " << save;
        const std::string& rels = package.part("ppt/_rels/presentation.xml.rels");
        std::size_t font_rels = 0;
        for (std::size_t at = rels.find("relationships/font\""); at != std::string::npos;
             at = rels.find("relationships/font\"", at + 1)) {
            ++font_rels;
        }
        EXPECT_EQ(font_rels, 1U) << "save " << save;
        EXPECT_TRUE(read_pptx(std::string_view(file_bytes(target))).has_value());
    }
}

TEST(SavePptx, FontEmbedderRefusesWhatIsNoPackageOnlyWhenSwitchedOn) {
    const FontSource any = [](std::string_view, bool, bool) { return std::optional<std::string>(font_bytes("X", 0)); };
    auto off = embed_pptx_fonts("not a package", {false, false}, any, file_save_clock);
    ASSERT_TRUE(off.has_value());
    EXPECT_EQ(off->package, "not a package");
    auto on = embed_pptx_fonts("not a package", {true, false}, any, file_save_clock);
    ASSERT_FALSE(on.has_value());
    EXPECT_EQ(on.error().kind, FontEmbedError::Kind::Zip);

    // Theme references are no typefaces; the theme's own fonts come first.
    Presentation deck = deck_in_fonts({"+mn-lt", "Livre", "A&B"});
    const std::string package = test::write_deck(deck, {});
    const std::vector<std::string> typefaces = used_typefaces(package);
    ASSERT_GE(typefaces.size(), 2U);
    EXPECT_EQ(std::vector<std::string>(typefaces.end() - 2, typefaces.end()), (std::vector<std::string>{"Livre", "A&B"}));
    EXPECT_EQ(std::ranges::count(typefaces, "+mn-lt"), 0);
}

}  // namespace
}  // namespace ondrel::slides::api
