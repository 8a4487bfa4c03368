#include "ooxml/core_properties.hpp"

#include "core/time/clock.hpp"
#include "ooxml/tests/package_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::ooxml {
namespace {

using testing::entries_of;
using testing::entry;
using testing::make_package;

using testing::kCoreHead;
using testing::kCoreTail;

// 2024-03-05T14:07:09Z
time::ManualClock& clock() {
    static time::ManualClock c(time::UtcTime{1709647629, 250'000'000});
    return c;
}

TEST(CoreProperties, NextRevision) {
    const std::pair<std::string, std::string> cases[] = {
        {"7", "8"}, {"+7", "8"}, {"007", "8"}, {"  7 ", "8"}, {"-1", "1"}, {"abc", "1"}, {"+", "1"}, {"", "1"},
        {"1.5", "1"}, {"18446744073709551615", "0"}, {"18446744073709551616", "1"}, {"\xff", "1"},
    };
    for (const auto& [stored, next] : cases) EXPECT_EQ(next_revision(stored), next) << stored;
}

TEST(CoreProperties, StampsModifiedAuthorAndRevision) {
    const std::optional<std::string> bruno = "Bruno";
    const std::optional<std::string> none;
    struct Case {
        std::string what;
        std::string in;
        std::optional<std::string> author;
        std::string out;
    };
    const Case cases[] = {
        {"modified keeps its type attribute",
         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2020-01-01T00:00:00Z</dcterms:created>"
         "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2020-01-02T00:00:00Z</dcterms:modified>",
         none,
         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2020-01-01T00:00:00Z</dcterms:created>"
         "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-03-05T14:07:09Z</dcterms:modified>"},
        {"modified under another prefix", "<x:modified>old</x:modified>", none, "<x:modified>2024-03-05T14:07:09Z</x:modified>"},
        {"nothing to stamp", "<dc:title>T</dc:title><dc:creator>Ana</dc:creator>", none,
         "<dc:title>T</dc:title><dc:creator>Ana</dc:creator>"},
        {"author replaced", "<cp:lastModifiedBy>Daz</cp:lastModifiedBy>", bruno, "<cp:lastModifiedBy>Bruno</cp:lastModifiedBy>"},
        {"no author keeps it", "<cp:lastModifiedBy>Daz</cp:lastModifiedBy>", none, "<cp:lastModifiedBy>Daz</cp:lastModifiedBy>"},
        {"author escaped", "<cp:lastModifiedBy>Daz</cp:lastModifiedBy>", std::string("Daz & Bruno\x01"),
         "<cp:lastModifiedBy>Daz &amp; Bruno</cp:lastModifiedBy>"},
        {"empty author element as one tag", "<cp:lastModifiedBy/>", bruno, "<cp:lastModifiedBy>Bruno</cp:lastModifiedBy>"},
        {"empty author element as two tags", "<cp:lastModifiedBy></cp:lastModifiedBy>", bruno,
         "<cp:lastModifiedBy>Bruno</cp:lastModifiedBy>"},
        {"empty author element, no author", "<cp:lastModifiedBy/><cp:lastModifiedBy></cp:lastModifiedBy>", none,
         "<cp:lastModifiedBy/><cp:lastModifiedBy></cp:lastModifiedBy>"},
        {"revision counted up", "<cp:revision> 41 </cp:revision>", none, "<cp:revision>42</cp:revision>"},
        {"revision as one tag", "<cp:revision/>", none, "<cp:revision>1</cp:revision>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = rewrite_core_xml(kCoreHead + c.in + kCoreTail, c.author, clock());
        ASSERT_TRUE(out.has_value()) << out.error().message();
        EXPECT_EQ(*out, kCoreHead + c.out + kCoreTail);
    }
    auto bad = rewrite_core_xml(kCoreHead + "<dc:title>x</cp:title>" + kCoreTail, none, clock());
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message().rfind("falha ao parsear core.xml: tag de fechamento </cp:title>", 0), 0u);
}

TEST(CoreProperties, UpdatesThePackageOnlyWhenThePartChanges) {
    auto entries = testing::minimal_docx();
    const std::string plain = make_package(entries);
    EXPECT_EQ(update_core_properties(plain, "Ana", clock()).value(), plain);  // no core.xml

    entries.emplace_back("docProps/core.xml", kCoreHead + "<dc:title>T</dc:title>" + kCoreTail);
    const std::string untouched = make_package(entries);
    EXPECT_EQ(update_core_properties(untouched, std::nullopt, clock()).value(), untouched);

    entries.back().second = kCoreHead + "<cp:revision>2</cp:revision><dcterms:modified>x</dcterms:modified>" + kCoreTail;
    entries.emplace_back("media/", "");
    const std::string stamped = make_package(entries);
    auto out = update_core_properties(stamped, "Ana", clock());
    ASSERT_TRUE(out.has_value()) << out.error().message();
    const auto rebuilt = entries_of(*out);
    ASSERT_EQ(rebuilt.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(rebuilt[i].first, entries[i].first);
        if (entries[i].first != "docProps/core.xml") {
            EXPECT_EQ(rebuilt[i].second, entries[i].second);
        }
    }
    EXPECT_EQ(*entry(rebuilt, "docProps/core.xml"),
              kCoreHead + "<cp:revision>3</cp:revision><dcterms:modified>2024-03-05T14:07:09Z</dcterms:modified>" + kCoreTail);
    // Only core.xml is written anew: the other entries keep their compressed bytes and time, so
    // a stored picture stays stored and is not compressed again.
    zip::Writer with_stored(time::UtcTime{1'500'000'000, 0});
    for (const auto& [name, bytes] : entries) (void)with_stored.add(name, bytes);
    (void)with_stored.add("media/image1.png", "\x89PNG pixels", {.method = zip::Method::Stored});
    const std::string mixed = *with_stored.finish();
    auto restamped = update_core_properties(mixed, "Ana", clock());
    ASSERT_TRUE(restamped.has_value()) << restamped.error().message();
    auto before = zip::Archive::open_view(mixed);
    auto after = zip::Archive::open_view(*restamped);
    ASSERT_EQ(after->entries().size(), before->entries().size());
    for (std::size_t i = 0; i < before->entries().size(); ++i) {
        const zip::Entry& was = before->entries()[i];
        const zip::Entry& is = after->entries()[i];
        SCOPED_TRACE(was.name);
        if (was.name == "docProps/core.xml") {
            EXPECT_NE(is.crc32, was.crc32);
            continue;
        }
        EXPECT_EQ(is.method, was.method);
        EXPECT_EQ(is.crc32, was.crc32);
        EXPECT_EQ(is.compressed_size, was.compressed_size);
        EXPECT_EQ(std::pair(is.dos_date, is.dos_time), std::pair(was.dos_date, was.dos_time));
    }
    EXPECT_EQ(*entry(entries_of(*restamped), "media/image1.png"), "\x89PNG pixels");

    auto not_zip = update_core_properties("nope", std::nullopt, clock());
    ASSERT_FALSE(not_zip.has_value());
    EXPECT_EQ(not_zip.error().kind, CorePropertiesError::Kind::Zip);
}

TEST(CoreProperties, ReportsAndScrubsPersonalData) {
    const std::string part = kCoreHead +
                             "<dc:creator>  Daz &amp; Bruno  </dc:creator><cp:lastModifiedBy>Eva</cp:lastModifiedBy>"
                             "<dc:title>Plano</dc:title><dc:subject>   </dc:subject><cp:keywords>a, b</cp:keywords>"
                             "<cp:revision>4</cp:revision>" + kCoreTail;
    auto report = collect_personal_fields(part);
    ASSERT_TRUE(report.has_value()) << report.error().message();
    EXPECT_EQ(*report, (CorePropertiesReport{"Daz & Bruno", "Eva", "Plano", std::nullopt, "a, b", std::nullopt, "4"}));

    struct Case {
        ScrubSwitches switches;
        std::string cleared;
    };
    const Case cases[] = {
        {{true, true, true},
         "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy><dc:title>Plano</dc:title>"
         "<dc:subject>   </dc:subject><cp:keywords></cp:keywords>"},
        {{false, false, true},
         "<dc:creator>  Daz &amp; Bruno  </dc:creator><cp:lastModifiedBy>Eva</cp:lastModifiedBy><dc:title>Plano</dc:title>"
         "<dc:subject>   </dc:subject><cp:keywords>a, b</cp:keywords>"},
        {{true, false, false},
         "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy><dc:title>Plano</dc:title>"
         "<dc:subject>   </dc:subject><cp:keywords>a, b</cp:keywords><cp:revision>4</cp:revision>"},
    };
    auto entries = testing::minimal_docx();
    entries.emplace_back("docProps/core.xml", part);
    const std::string package = make_package(entries);
    for (const Case& c : cases) {
        auto scrub = scrub_core_properties(package, c.switches, clock());
        ASSERT_TRUE(scrub.has_value()) << scrub.error().message();
        EXPECT_TRUE(scrub->rewritten);
        EXPECT_EQ(scrub->report, *report);
        EXPECT_EQ(*entry(entries_of(scrub->package), "docProps/core.xml"), kCoreHead + c.cleared + kCoreTail);
    }
    // A revision written as one tag goes as well.
    EXPECT_EQ(clear_personal_fields(kCoreHead + "<cp:revision/><dc:title>t</dc:title>" + kCoreTail, {false, false, true}),
              kCoreHead + "<dc:title>t</dc:title>" + kCoreTail);
    auto look = scrub_core_properties(package, {}, clock());
    ASSERT_TRUE(look.has_value());
    EXPECT_FALSE(look->rewritten);
    EXPECT_EQ(look->package, package);
    EXPECT_EQ(look->report, *report);

    auto without = scrub_core_properties(make_package(testing::minimal_docx()), {true, true, true}, clock());
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->rewritten);
    EXPECT_EQ(without->report, CorePropertiesReport{});

    auto bad_entity = collect_personal_fields(kCoreHead + "<dc:creator>&nbsp;Ana</dc:creator>" + kCoreTail);
    ASSERT_FALSE(bad_entity.has_value());
    EXPECT_EQ(bad_entity.error().kind, CorePropertiesError::Kind::XmlParse);
}

}  // namespace
}  // namespace ondrel::ooxml
