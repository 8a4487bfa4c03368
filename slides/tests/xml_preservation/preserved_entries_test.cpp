// Putting back into a written presentation package what the opened one held beyond the model:
// auxiliary document properties, presentation-level parts, custom XML with what it reaches, and
// the targets of relationships the writer kept; never what the writer made itself.
#include <gtest/gtest.h>

#include "core/time/clock.hpp"
#include "core/zip/package.hpp"
#include "slides/tests/reader/package_fixture.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "slides/xml_preservation/content_types.hpp"
#include "slides/xml_preservation/package_edit.hpp"

namespace ondrel::slides {
namespace {

const time::ManualClock preserved_clock(time::UtcTime{1'700'000'000, 0});

constexpr const char* opened_types =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)"
    R"(<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.oleObject"/>)"
    R"(<Override PartName="/ppt/presentation.xml" ContentType="opened/presentation"/>)"
    R"(<Override PartName="/ppt/commentAuthors.xml" ContentType="pml/commentAuthors"/>)"
    R"(<Override PartName="/customXml/itemProps1.xml" ContentType="opc/customXmlProperties"/>)"
    R"(<Override PartName="/docProps/custom.xml" ContentType="opc/custom-properties"/>)"
    R"(</Types>)";

constexpr const char* written_types =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/ppt/presentation.xml" ContentType="written/presentation"/>)"
    R"(</Types>)";

test::PackageEntries opened_entries() {
    return {
        {"[Content_Types].xml", opened_types},
        {"_rels/.rels", test::rels_of({{"rId1", "officeDocument|ppt/presentation.xml"},
                                       {"rId2", "core-properties|docProps/core.xml"},
                                       {"rId3", "custom-properties|docProps/custom.xml"},
                                       {"rId4", "thumbnail|docProps/thumbnail.jpeg"}})},
        {"docProps/core.xml", "<opened core/>"},
        {"docProps/custom.xml", "<custom properties/>"},
        {"docProps/thumbnail.jpeg", std::string(300, 'j')},
        {"ppt/presentation.xml", "<opened presentation/>"},
        {"ppt/_rels/presentation.xml.rels", test::rels_of({{"rId1", "slide|slides/slide1.xml"},
                                                           {"rId2", "commentAuthors|commentAuthors.xml"},
                                                           {"rId3", "customXml|../customXml/item1.xml"},
                                                           {"rId4", "customXml|bad\\name.xml"}})},
        {"ppt/commentAuthors.xml", "<authors/>"},
        {"ppt/bad\\name.xml", "<unsafe/>"},
        {"customXml/item1.xml", "<item/>"},
        {"customXml/_rels/item1.xml.rels", test::rels_of({{"rId1", "customXmlProps|itemProps1.xml"}})},
        {"customXml/itemProps1.xml", "<props/>"},
        {"ppt/slides/slide1.xml", "<opened slide/>"},
        {"ppt/slides/_rels/slide1.xml.rels", test::rels_of({{"rId7", "oleObject|../embeddings/oleObject1.bin"}})},
        {"ppt/embeddings/oleObject1.bin", std::string(500, 'o')},
        {"ppt/orphan.xml", "<nobody points here/>"},
    };
}

// What the writer makes: its own core properties, presentation and slide, with the slide's OLE
// relationship kept but not its target, and rId2 of the presentation taken.
test::PackageEntries written_entries() {
    return {
        {"[Content_Types].xml", written_types},
        {"_rels/.rels", test::rels_of({{"rId1", "officeDocument|ppt/presentation.xml"},
                                       {"rId2", "core-properties|docProps/core.xml"}})},
        {"docProps/core.xml", "<written core/>"},
        {"ppt/presentation.xml", "<written presentation/>"},
        {"ppt/_rels/presentation.xml.rels", test::rels_of({{"rId1", "slide|slides/slide1.xml"},
                                                           {"rId2", "slideMaster|slideMasters/slideMaster1.xml"}})},
        {"ppt/slideMasters/slideMaster1.xml", "<master/>"},
        {"ppt/slides/slide1.xml", "<written slide/>"},
        {"ppt/slides/_rels/slide1.xml.rels", test::rels_of({{"rId7", "oleObject|../embeddings/oleObject1.bin"}})},
    };
}

std::string reinjected(const std::string& written, const std::string& opened) {
    auto preserved = extract_pptx_preserved_entries(std::make_shared<const std::string>(opened));
    EXPECT_TRUE(preserved.has_value());
    if (!preserved) return {};
    EXPECT_FALSE(preserved->empty());
    auto merged = reinject_pptx_preserved_entries(written, *preserved, preserved_clock);
    EXPECT_TRUE(merged.has_value()) << (merged ? "" : merged.error().message());
    return merged ? std::move(*merged) : std::string();
}

TEST(PreservedEntries, OpenedPartsComeBackLinkedAndTypedWhileTheWritersOwnWin) {
    const std::string opened = test::package_bytes_of(opened_entries());
    const auto merged = test::unpack(reinjected(test::package_bytes_of(written_entries()), opened));
    const auto source = test::unpack(opened);

    for (const char* name : {"docProps/custom.xml", "docProps/thumbnail.jpeg", "ppt/commentAuthors.xml",
                             "customXml/item1.xml", "customXml/_rels/item1.xml.rels", "customXml/itemProps1.xml",
                             "ppt/embeddings/oleObject1.bin"}) {
        EXPECT_EQ(merged.part(name), source.part(name)) << name;
    }
    for (const char* name : {"docProps/core.xml", "ppt/presentation.xml", "ppt/slides/slide1.xml"}) {
        EXPECT_EQ(merged.part(name), test::unpack(test::package_bytes_of(written_entries())).part(name)) << name;
    }
    EXPECT_FALSE(merged.parts.contains("ppt/orphan.xml"));
    EXPECT_FALSE(merged.parts.contains("ppt/bad\\name.xml"));

    const auto root = ooxml::parse_relationships("", merged.part("_rels/.rels"));
    ASSERT_NE(root.find("rId3"), nullptr);
    EXPECT_EQ(root.find("rId3")->target, "docProps/custom.xml");
    ASSERT_NE(root.find("rId4"), nullptr);
    EXPECT_EQ(root.find("rId4")->target, "docProps/thumbnail.jpeg");

    // The opened rId2 is the writer's master: the comment authors get a fresh id.
    const auto presentation = ooxml::parse_relationships("ppt/presentation.xml",
                                                         merged.part("ppt/_rels/presentation.xml.rels"));
    EXPECT_EQ(presentation.find("rId2")->target, "slideMasters/slideMaster1.xml");
    ASSERT_NE(presentation.find("rIdPreserved1"), nullptr);
    EXPECT_EQ(presentation.find("rIdPreserved1")->target, "commentAuthors.xml");
    ASSERT_NE(presentation.find("rId3"), nullptr);
    EXPECT_EQ(presentation.find("rId4"), nullptr);

    const auto overrides = declared_overrides(merged.part("[Content_Types].xml"));
    const std::vector<ContentTypePair> expected_overrides = {
        {"ppt/presentation.xml", "written/presentation"},
        {"docProps/custom.xml", "opc/custom-properties"},
        {"ppt/commentAuthors.xml", "pml/commentAuthors"},
        {"customXml/itemProps1.xml", "opc/customXmlProperties"},
    };
    EXPECT_EQ(overrides, expected_overrides);
    const std::string& types = merged.part("[Content_Types].xml");
    EXPECT_NE(types.find(R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)"), std::string::npos);
    EXPECT_NE(types.find(R"(<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.oleObject"/>)"),
              std::string::npos);
}

TEST(PreservedEntries, CopiesKeepTheirCompressedBytesAndASecondMergeAddsNothing) {
    const std::string opened = test::package_bytes_of(opened_entries());
    const std::string once = reinjected(test::package_bytes_of(written_entries()), opened);
    const std::string twice = reinjected(once, opened);
    EXPECT_EQ(test::unpack(once).parts, test::unpack(twice).parts);

    auto from = zip::Archive::open_view(opened);
    auto to = zip::Archive::open_view(once);
    ASSERT_TRUE(from && to);
    for (const char* name : {"docProps/thumbnail.jpeg", "ppt/embeddings/oleObject1.bin"}) {
        auto raw_from = from->raw_data(*from->find(name));
        auto raw_to = to->raw_data(*to->find(name));
        ASSERT_TRUE(raw_from && raw_to);
        EXPECT_EQ(raw_from->bytes(), raw_to->bytes()) << name;
    }
}

TEST(PreservedEntries, APackageWithNothingBeyondTheModelExtractsEmpty) {
    Presentation deck;
    deck.slides.emplace_back();
    const std::string written = test::write_deck(deck, {});
    auto preserved = extract_pptx_preserved_entries(std::make_shared<const std::string>(written));
    ASSERT_TRUE(preserved.has_value());
    EXPECT_TRUE(preserved->empty());
}

TEST(PreservedEntries, ErrorsNameTheirStage) {
    auto unreadable = extract_pptx_preserved_entries(std::make_shared<const std::string>("not a package"));
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_TRUE(unreadable.error().message().starts_with("falha ao ler entries originais: "));

    auto preserved = extract_pptx_preserved_entries(
        std::make_shared<const std::string>(test::package_bytes_of(opened_entries())));
    ASSERT_TRUE(preserved.has_value());
    auto broken = reinject_pptx_preserved_entries("not a package", *preserved, preserved_clock);
    ASSERT_FALSE(broken.has_value());
    EXPECT_TRUE(broken.error().message().starts_with("falha de I/O em zip de merge: "));
}

TEST(PackageEdit, OverridesReplaceOrAddEntriesAndReadBack) {
    const std::string package = test::package_bytes_of(written_entries());
    auto edited = apply_part_overrides(package,
                                       {{"ppt/slides/slide1.xml", "<replaced/>"}, {"ppt/theme/theme1.xml", "<theme/>"}},
                                       preserved_clock);
    ASSERT_TRUE(edited.has_value());
    const auto unpacked = test::unpack(*edited);
    EXPECT_EQ(unpacked.names.back(), "ppt/theme/theme1.xml");
    EXPECT_EQ(unpacked.names.size(), written_entries().size() + 1);
    EXPECT_EQ(read_entry_from_bytes(*edited, "ppt/slides/slide1.xml"), "<replaced/>");
    EXPECT_EQ(read_entry_from_bytes(*edited, "docProps/core.xml"), "<written core/>");
    EXPECT_EQ(read_entry_from_bytes(*edited, "docprops/core.xml"), std::nullopt);
    EXPECT_EQ(read_entry_from_bytes("not a package", "docProps/core.xml"), std::nullopt);
    EXPECT_FALSE(apply_part_overrides("not a package", {}, preserved_clock).has_value());
}

TEST(ContentTypes, OverridesAreAddedOnceAndAConflictingTypeKeepsTheFirst) {
    struct Case {
        std::vector<ContentTypePair> pairs;
        std::optional<std::vector<ContentTypePair>> declared;  // none: the text is unchanged
    };
    const Case cases[] = {
        {{{"ppt/theme/theme2.xml", "theme"}}, std::vector<ContentTypePair>{{"ppt/presentation.xml", "written/presentation"},
                                                                          {"ppt/theme/theme2.xml", "theme"}}},
        {{{"/ppt/presentation.xml", "other"}}, std::nullopt},
        {{{"ppt/presentation.xml", "written/presentation"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto merged = merge_override_content_types(written_types, c.pairs);
        ASSERT_EQ(merged.has_value(), c.declared.has_value());
        if (merged) {
            EXPECT_EQ(declared_overrides(*merged), *c.declared);
        }
    }
}

}  // namespace
}  // namespace ondrel::slides
