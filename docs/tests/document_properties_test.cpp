// The document property parts of a saved document: the last modifier from the settings, the
// removal of personal data that fails the save rather than keep the data, and the text
// statistics of docProps/app.xml.
#include <gtest/gtest.h>

#include "docs/api/write_docx.hpp"
#include "docs/passes/document_properties.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/tests/wml_test_support.hpp"
#include "ooxml/core_properties.hpp"
#include "storage/migrations.hpp"
#include "storage/settings.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::docs::passes {
namespace {

Block line(std::string text) { return Block{Paragraph{.runs = {docs::Run{.text = std::move(text)}}}}; }

ooxml::CorePropertiesReport core_of(std::string_view package) {
    const auto part = sections::read_entry_text(package, "docProps/core.xml");
    EXPECT_TRUE(part);
    if (!part) return {};
    return ooxml::collect_personal_fields(*part).value();
}

TEST(DocumentProperties, TheLastModifierComesFromTheAuthorSetting) {
    auto db = storage::sqlite::Connection::open_in_memory();
    ASSERT_TRUE(db);
    ASSERT_TRUE(storage::run_migrations(*db));
    Document document;
    document.blocks = {line("Texto")};
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> modifier;
    };
    // The report reads an empty element as no value.
    const Case cases[] = {{std::nullopt, std::nullopt}, {"   ", std::nullopt}, {" Ana Lima\t", "Ana Lima"}};
    for (const Case& c : cases) {
        if (c.stored) {
            ASSERT_TRUE(storage::set_app_setting(*db, kAuthorSetting, *c.stored));
        } else {
            ASSERT_TRUE(storage::delete_app_setting(*db, kAuthorSetting));
        }
        auto saved = api::write_docx(document, std::nullopt, &*db);
        ASSERT_TRUE(saved) << saved.error().message();
        EXPECT_EQ(core_of(*saved).last_modified_by, c.modifier) << c.stored.value_or("(none)");
    }
    // A database without the settings table only loses the author.
    auto bare = storage::sqlite::Connection::open_in_memory();
    ASSERT_TRUE(bare);
    EXPECT_FALSE(author_from_settings(*bare));
    auto saved = api::write_docx(document, std::nullopt, &*bare);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(core_of(*saved).last_modified_by, std::nullopt);
}

TEST(DocumentProperties, PersonalDataIsRemovedOrTheSaveFails) {
    Document document;
    document.blocks = {line("Texto")};
    document.core_properties = ooxml::CorePropertiesEdit{.title = "Relatório", .creator = "Ana"};
    auto kept = api::write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(kept) << kept.error().message();
    EXPECT_EQ(core_of(*kept).creator, "Ana");
    EXPECT_EQ(core_of(*kept).title, "Relatório");

    // The removal runs before the document's own properties are written, as asked.
    document.remove_personal_data = true;
    document.core_properties = ooxml::CorePropertiesEdit{.title = "Relatório"};
    auto scrubbed = api::write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(scrubbed) << scrubbed.error().message();
    EXPECT_EQ(core_of(*scrubbed).creator, std::nullopt);
    EXPECT_EQ(core_of(*scrubbed).title, "Relatório");

    const std::string broken = wml::testing::package("", "", {{"docProps/core.xml", "<a><<b"}});
    const auto failed = core_properties_pass(broken, document, std::nullopt, "/tmp/a.docx");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message().starts_with("falha ao ler arquivo /tmp/a.docx: falha ao remover dados pessoais: "))
        << failed.error().message();
    // Without the removal the same part only costs the date and modifier.
    document.remove_personal_data = false;
    document.core_properties.reset();
    const auto degraded = core_properties_pass(broken, document, "Ana", "k");
    ASSERT_TRUE(degraded);
    EXPECT_TRUE(degraded->update_failure);
    EXPECT_EQ(degraded->package, broken);
}

TEST(DocumentProperties, StatisticsCountTheBodyText) {
    List list;
    for (int i = 0; i < 5; ++i) list.items.push_back(ListItem{.runs = {docs::Run{.text = "item"}}});
    Table table;
    table.rows.push_back(TableRow{.cells = {TableCell{.blocks = {line("um dois")}},
                                            TableCell{.blocks = {line("três"), Block{PageBreak{}}}}}});
    struct Case {
        std::string_view name;
        std::vector<Block> blocks;
        std::string text;
        std::uint64_t words;
        std::uint64_t paragraphs;
    };
    Case cases[] = {
        {"paragraphs and a list count the list once",
         {line("a b"), line("c"), Block{Heading{.level = 1, .runs = {docs::Run{.text = "d"}}}}, Block{list}},
         "a b\nc\nd\nitem\nitem\nitem\nitem\nitem\n", 9, 4},
        {"a lone table keeps the count of its lines", {Block{table}}, "um dois\ntrês\n", 3, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(body_statistics_text(c.blocks), c.text) << c.name;
        const ooxml::AppProperties stats = body_statistics(c.blocks);
        EXPECT_EQ(stats.words, c.words) << c.name;
        EXPECT_EQ(stats.paragraphs, c.paragraphs) << c.name;
    }

    Document document;
    document.blocks = std::move(cases[0].blocks);
    auto saved = api::write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
    const auto app = sections::read_entry_text(*saved, "docProps/app.xml");
    ASSERT_TRUE(app);
    EXPECT_NE(app->find("<Words>9</Words>"), std::string::npos) << *app;
    EXPECT_NE(app->find("<Paragraphs>4</Paragraphs>"), std::string::npos) << *app;
}

}  // namespace
}  // namespace ondrel::docs::passes
