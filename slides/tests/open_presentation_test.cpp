// Opening a presentation file: extension refusals before the file is touched, the size and
// encryption checks, damaged packages, and a good open that fills the image cache and the
// recent documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "slides/api/open_presentation.hpp"
#include "slides/image_cache.hpp"
#include "slides/tests/reader/deck_fixture.hpp"
#include "storage/recent_documents.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::slides {
namespace {

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int only_layout(int) { return 1; }

std::size_t recent_count(storage::sqlite::Connection& db) {
    auto listed = storage::list_recent_documents(db, 100);
    EXPECT_TRUE(listed.has_value());
    return listed ? listed->size() : 0;
}

TEST(OpenPresentation, OtherExtensionsAreRefusedBeforeTheFileIsTouched) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"relatorio.docx", "docx"}, {"contas.XLSM", "xlsx"}, {"notas.TXT", "TXT"},
        {"sem_extensao", ""},       {".pptx", ""},           {"arquivo.", ""},
    };
    const testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    for (const Case& c : cases) {
        auto opened = api::open_pptx(dir / c.name, db);
        ASSERT_FALSE(opened.has_value()) << c.name;
        EXPECT_EQ(opened.error(), SlidesError(SlidesError::UnsupportedExtension{c.shown})) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / c.name));
    }
    EXPECT_EQ(recent_count(db), 0u);
}

TEST(OpenPresentation, FileChecksComeBeforeTheParse) {
    const testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    struct Case {
        std::string name;
        std::uintmax_t sparse_size;  // 0: write `bytes`
        std::string bytes;
        std::string message_start;
    };
    const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 protegido", 19);
    const std::vector<Case> cases = {
        {"grande.pptx", api::max_pptx_file_bytes + 1, "", "arquivo excede o tamanho máximo (500 MB > 500 MB)"},
        {"cifrado.pptx", 0, compound, fs::FileRobustnessError(fs::FileRobustnessError::Encrypted{}).message()},
        {"vazio.pptx", 0, "", "falha ao parsear .pptx: falha ao abrir pacote OOXML: falha ao ler zip (abrir zip): "},
        {"texto.pptx", 0, "isto não é um zip", "falha ao parsear .pptx: falha ao abrir pacote OOXML: falha ao ler zip (abrir zip): "},
    };
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        write_file(path, c.bytes);
        if (c.sparse_size != 0) std::filesystem::resize_file(path, c.sparse_size);
        auto opened = api::open_pptx(path, db);
        ASSERT_FALSE(opened.has_value()) << c.name;
        EXPECT_TRUE(opened.error().message().starts_with(c.message_start)) << c.name << ": " << opened.error().message();
        std::filesystem::remove(path);
    }
    auto missing = api::open_pptx(dir / "ausente.pptx", db);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(std::holds_alternative<SlidesError::Robustness>(missing.error().value));
    EXPECT_EQ(recent_count(db), 0u);
}

TEST(OpenPresentation, GoodFileFillsTheCacheAndTheRecentDocuments) {
    const testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    test::PackageEntries entries = test::deck(1, 1, only_layout);
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03\x08\x06\0\0\0", 26);
    for (auto& [name, bytes] : entries) {
        if (name == "ppt/slides/slide1.xml") {
            bytes = test::part_with_tree(
                "sld", R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="P"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>)"
                       R"(<p:blipFill><a:blip r:embed="rId9"/></p:blipFill><p:spPr/></p:pic>)");
        }
        if (name == "ppt/slides/_rels/slide1.xml.rels") {
            bytes = test::rels_of({{"rId1", "slideLayout|../slideLayouts/slideLayout1.xml"}, {"rId9", "image|../media/p.png"}});
        }
    }
    entries.emplace_back("ppt/media/p.png", png);
    for (const std::string name : {"Deck.PPTX", "modelo.potx"}) {
        const auto path = dir / name;
        write_file(path, test::package_bytes_of(entries));
        auto opened = api::open_pptx(path, db);
        ASSERT_TRUE(opened.has_value()) << name << ": " << opened.error().message();
        ASSERT_EQ(opened->slides.size(), 1u);
        const auto& image = std::get<Shape::Image>(opened->slides[0].shapes.back().value);
        EXPECT_EQ(get_cached_pptx_image(path, image.image_id), png) << name;
    }
    EXPECT_EQ(recent_count(db), 2u);
}

}  // namespace
}  // namespace ondrel::slides
