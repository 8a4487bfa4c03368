// Saving to a file: refused extensions, the atomic write that leaves the old file whole, the
// cached images following a save under a new name, the recent documents, and autosave bytes that
// equal what the save wrote.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "slides/api/save_presentation.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "storage/recent_documents.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::slides::api {
namespace {

const time::ManualClock file_save_clock(time::UtcTime{1'760'000'000, 0});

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
        auto saved = save_pptx(dir.path() / name, std::nullopt, picture_deck(), db, stores, file_save_clock);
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

    auto saved = save_pptx(target, source, picture_deck(), db, stores, file_save_clock);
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

    auto saved = save_pptx(target, std::nullopt, Presentation{}, db, stores, file_save_clock);
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(std::holds_alternative<SlidesError::Robustness>(saved.error().value));
    EXPECT_EQ(file_bytes(target / "inside.txt"), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace ondrel::slides::api
