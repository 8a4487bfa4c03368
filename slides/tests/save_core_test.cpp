// Turning a presentation into package bytes for a save: the main part's type by the target's
// extension, images without bytes reported, the opened file's unmodelled parts merged back (or a
// warning when they cannot be), and the document properties stamped.
#include <fstream>

#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "slides/api/save_core.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "slides/xml_preservation/package_edit.hpp"
#include "storage/settings.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::slides::api {
namespace {

const time::ManualClock save_clock(time::UtcTime{1'750'000'000, 0});

void write_save_fixture(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

Presentation three_slides() {
    Presentation deck;
    deck.slides.resize(3);
    deck.slides[0].shapes.push_back(test::text_box({"Título"}, test::box(0, 0)));
    deck.slides[1].hidden = true;
    deck.slides[2].notes = NotesSlide{{test::paragraph("nota")}, std::nullopt, std::nullopt};
    return deck;
}

constexpr const char* core_properties_fixture =
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Relatório</dc:title>)"
    R"(<cp:lastModifiedBy>Outro</cp:lastModifiedBy><cp:revision>4</cp:revision></cp:coreProperties>)";

// The deck as written, plus core and custom document properties the model does not hold.
std::string opened_with_custom_properties(const Presentation& deck) {
    const std::string written = test::write_deck(deck, {});
    std::string rels = *read_entry_from_bytes(written, "_rels/.rels");
    rels.insert(rels.rfind("</Relationships>"),
                R"(<Relationship Id="rIdCustom" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                R"(relationships/custom-properties" Target="docProps/custom.xml"/>)"
                R"(<Relationship Id="rIdCore" Type="http://schemas.openxmlformats.org/package/2006/relationships/)"
                R"(metadata/core-properties" Target="docProps/core.xml"/>)");
    std::string types = *read_entry_from_bytes(written, "[Content_Types].xml");
    types.insert(types.rfind("</Types>"),
                 R"(<Override PartName="/docProps/custom.xml" ContentType="application/)"
                 R"(vnd.openxmlformats-officedocument.custom-properties+xml"/>)"
                 R"(<Override PartName="/docProps/core.xml" ContentType="application/)"
                 R"(vnd.openxmlformats-package.core-properties+xml"/>)");
    auto opened = apply_part_overrides(
        written, {{"_rels/.rels", rels}, {"[Content_Types].xml", types}, {"docProps/custom.xml", "<Properties/>"},
                  {"docProps/core.xml", core_properties_fixture}},
        save_clock);
    EXPECT_TRUE(opened.has_value());
    return opened ? *opened : std::string();
}

TEST(SaveCore, MainPartTypeFollowsTheTargetExtension) {
    const std::pair<const char*, std::string_view> cases[] = {
        {"/d/modelo.potx", template_main_content_type},   {"/d/MODELO.POTX", template_main_content_type},
        {"/d/modelo.potx.bak", presentation_main_content_type}, {"/d/deck.pptx", presentation_main_content_type},
        {"/d/.potx", presentation_main_content_type},     {"", presentation_main_content_type},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(main_content_type_for(path), type) << path;

    const testing::TempDir dir;
    ImageStores stores(1 << 20);
    const Presentation deck = three_slides();
    auto saved = build_pptx_bytes(deck, {.target = (dir.path() / "modelo.potx").string(), .source = std::nullopt},
                                  nullptr, stores, save_clock);
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(test::unpack(*saved).part("[Content_Types].xml").find(template_main_content_type), std::string::npos);
    EXPECT_FALSE(deck.main_part_content_type.has_value());
}

TEST(SaveCore, ImagesWithoutBytesAreCountedOnTopLevelShapes) {
    ImageStores stores(1 << 20);
    stores.populate("", {{"here", test::kDeckPng}});
    Presentation deck;
    deck.slides.resize(2);
    deck.slides[0].shapes.push_back(test::picture("gone", test::box(0, 0)));
    deck.slides[0].shapes.push_back(test::picture("here", test::box(0, 0)));
    Shape::Group group;
    group.children.push_back(test::picture("gone", test::box(0, 0)));
    deck.slides[1].shapes.push_back(Shape{group});
    deck.slides[1].shapes.push_back(test::picture("gone", test::box(0, 0)));

    FidelityScope scope;
    auto saved = build_pptx_bytes(deck, {}, nullptr, stores, save_clock);
    ASSERT_TRUE(saved.has_value());
    const std::vector<FidelityWarning> expected = {
        {"imagem_omitida_no_save",
         "2 imagem(ns) da apresentação não têm dados disponíveis nesta sessão e foram omitidas do arquivo salvo.",
         std::nullopt}};
    EXPECT_EQ(scope.take_fidelity_report(), expected);
}

TEST(SaveCore, SaveAsKeepsTheOpenedPartsAndStampsProperties) {
    const testing::TempDir dir;
    const Presentation deck = three_slides();
    const auto source = dir.path() / "origem.pptx";
    write_save_fixture(source, opened_with_custom_properties(deck));
    auto db = storage::testing::migrated_database();
    ASSERT_TRUE(storage::set_app_setting(db, author_setting_key, "  Ana Lima \n"));
    ImageStores stores(1 << 20);

    FidelityScope scope;
    auto saved = build_pptx_bytes(deck, {.target = (dir.path() / "copia.pptx").string(), .source = source.string()},
                                  &db, stores, save_clock);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(scope.take_fidelity_report().empty());
    const auto package = test::unpack(*saved);
    EXPECT_EQ(package.part("docProps/custom.xml"), "<Properties/>");
    EXPECT_NE(package.part("_rels/.rels").find("docProps/custom.xml"), std::string::npos);
    const std::string& core = package.part("docProps/core.xml");
    for (const char* kept : {"<dc:title>Relatório</dc:title>", ">Ana Lima<", "<cp:revision>5</cp:revision>"}) {
        EXPECT_NE(core.find(kept), std::string::npos) << kept;
    }
    const std::string& app = package.part("docProps/app.xml");
    for (const char* count : {"<Slides>3</Slides>", "<Notes>1</Notes>", "<HiddenSlides>1</HiddenSlides>"}) {
        EXPECT_NE(app.find(count), std::string::npos) << count;
    }
}

TEST(SaveCore, AnUnreadableOpenedFileSavesWithoutPreservation) {
    const testing::TempDir dir;
    const auto source = dir.path() / "estragado.pptx";
    write_save_fixture(source, "not a package");
    ImageStores stores(1 << 20);

    FidelityScope scope;
    auto saved = build_pptx_bytes(three_slides(), {.target = std::nullopt, .source = source.string()}, nullptr,
                                  stores, save_clock);
    ASSERT_TRUE(saved.has_value());
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1U);
    EXPECT_EQ(report[0].kind, "preservacao_nao_aplicada");
    EXPECT_TRUE(report[0].detail.starts_with("Não foi possível ler os elementos não-modelados"));
    EXPECT_EQ(test::unpack(*saved).part("ppt/presentation.xml").empty(), false);
}

TEST(SaveCore, MergeKeepsTheWrittenPackageWhenNothingIsPreservedOrMergingFails) {
    const Presentation deck = three_slides();
    const std::string written = test::write_deck(deck, {});
    {
        FidelityScope scope;
        EXPECT_EQ(merge_preserved_pptx_entries(written, std::make_shared<const std::string>(written), "/d.pptx",
                                               save_clock),
                  written);
        EXPECT_TRUE(scope.take_fidelity_report().empty());
    }
    {
        FidelityScope scope;
        const std::string broken = "not a package";
        EXPECT_EQ(merge_preserved_pptx_entries(
                      broken, std::make_shared<const std::string>(opened_with_custom_properties(deck)), "/d.pptx",
                      save_clock),
                  broken);
        const auto report = scope.take_fidelity_report();
        ASSERT_EQ(report.size(), 1U);
        EXPECT_TRUE(report[0].detail.starts_with("Elementos não-modelados do arquivo original"));
    }
}

}  // namespace
}  // namespace ondrel::slides::api
