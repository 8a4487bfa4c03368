#include "ooxml/app_properties.hpp"

#include "core/time/clock.hpp"
#include "ooxml/tests/package_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::ooxml {
namespace {

using testing::entries_of;
using testing::entry;
using testing::make_package;

const std::string kOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";

TEST(AppProperties, CountsTextStatistics) {
    struct Case {
        std::string text;
        std::uint64_t words, characters, with_spaces, paragraphs;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 1},
        {"a b\nc", 3, 3, 5, 2},
        {"one\n\ntwo", 2, 6, 8, 2},
        {"one\r\ntwo\n", 2, 6, 9, 2},
        {"  \n\t\n", 0, 0, 5, 1},
        {"a\u00a0b\u3000c", 3, 3, 5, 1},
        {"ação é", 2, 5, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const AppProperties p = compute_text_statistics(c.text);
        EXPECT_EQ(p.words, c.words);
        EXPECT_EQ(p.characters, c.characters);
        EXPECT_EQ(p.characters_with_spaces, c.with_spaces);
        EXPECT_EQ(p.paragraphs, c.paragraphs);
        EXPECT_FALSE(p.pages || p.lines || p.slides || p.notes || p.hidden_slides || p.total_time);
    }
}

TEST(AppProperties, RewritesOnlyThePropertiesItKnows) {
    AppProperties words;
    words.words = 5;
    AppProperties slides;
    slides.slides = 12;
    slides.notes = 3;
    slides.hidden_slides = 0;
    struct Case {
        std::string what;
        std::string in;
        AppProperties props;
        std::string out;
    };
    const Case cases[] = {
        {"another application's part",
         kOpen + "<Template>Normal.dotm</Template><!-- c --><Pages>7</Pages><Company>ACME &amp; Co</Company>"
                 "<Application>Microsoft Office Word</Application><HeadingPairs><vt:vector size=\"1\"/></HeadingPairs></Properties>",
         words,
         kOpen + "<Template>Normal.dotm</Template><!-- c --><Pages>7</Pages><Company>ACME &amp; Co</Company>"
                 "<Application>Ondrel</Application><HeadingPairs><vt:vector size=\"1\"/></HeadingPairs>"
                 "<AppVersion>0.14.0</AppVersion><Words>5</Words></Properties>"},
        {"empty Words as start and end tag", kOpen + "<Words></Words></Properties>", words,
         kOpen + "<Words>5</Words><Application>Ondrel</Application><AppVersion>0.14.0</AppVersion></Properties>"},
        {"empty Words as one tag", kOpen + "<Words/><Application>x</Application><AppVersion>1</AppVersion></Properties>", words,
         kOpen + "<Words>5</Words><Application>Ondrel</Application><AppVersion>0.14.0</AppVersion></Properties>"},
        {"no Words count leaves it", kOpen + "<Words/><Words></Words></Properties>", {},
         kOpen + "<Words/><Words></Words><Application>Ondrel</Application><AppVersion>0.14.0</AppVersion></Properties>"},
        {"root as one tag", "<Properties xmlns=\"urn:x\"/>", slides,
         "<Properties xmlns=\"urn:x\"><Application>Ondrel</Application><AppVersion>0.14.0</AppVersion>"
         "<Slides>12</Slides><Notes>3</Notes><HiddenSlides>0</HiddenSlides></Properties>"},
        {"prefixed names", "<ep:Properties xmlns:ep=\"u\"><ep:Slides>1</ep:Slides></ep:Properties>", slides,
         "<ep:Properties xmlns:ep=\"u\"><ep:Slides>12</ep:Slides><Application>Ondrel</Application>"
         "<AppVersion>0.14.0</AppVersion><Notes>3</Notes><HiddenSlides>0</HiddenSlides></ep:Properties>"},
        {"byte-order mark kept", "\xEF\xBB\xBF<Properties><Application>Ondrel</Application><AppVersion>0.14.0</AppVersion></Properties>",
         {}, "\xEF\xBB\xBF<Properties><Application>Ondrel</Application><AppVersion>0.14.0</AppVersion></Properties>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = rewrite_app_xml(c.in, c.props);
        ASSERT_TRUE(out.has_value()) << out.error().message();
        EXPECT_EQ(*out, c.out);
    }
    auto bad = rewrite_app_xml(kOpen + "<Pages>1</Words></Properties>", words);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().kind, AppPropertiesError::Kind::XmlParse);
    EXPECT_EQ(bad.error().message().rfind("falha ao parsear app.xml: tag de fechamento </Words> não corresponde a <Pages>", 0), 0u)
        << bad.error().message();
}

TEST(AppProperties, AddsThePartToAPackageThatLacksIt) {
    time::ManualClock clock(time::UtcTime{1'700'000'000, 0});
    const std::string package = make_package(testing::minimal_docx());
    AppProperties stats = compute_text_statistics("Olá mundo");
    auto saved = write_app_properties(package, stats, clock);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const auto entries = entries_of(*saved);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.back().first, "docProps/app.xml");
    EXPECT_EQ(entries.back().second,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
              "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
              "<Application>Ondrel</Application><AppVersion>0.14.0</AppVersion><Words>2</Words>"
              "<Characters>8</Characters><CharactersWithSpaces>9</CharactersWithSpaces><Paragraphs>1</Paragraphs>"
              "</Properties>");
    EXPECT_NE(entry(entries, "[Content_Types].xml")->find(
                  "<Override PartName=\"/docProps/app.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>"),
              std::string::npos);
    EXPECT_NE(entry(entries, "_rels/.rels")->find(
                  "<Relationship Id=\"rIdOndrelApp\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
                  "Target=\"docProps/app.xml\"/></Relationships>"),
              std::string::npos);
    EXPECT_EQ(*entry(entries, "word/document.xml"), testing::kDocument);

    // Saved again with the same statistics: nothing changes, the bytes come back as they were.
    auto again = write_app_properties(*saved, stats, clock);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *saved);
}

TEST(AppProperties, LeavesDeclarationsThatCannotTakeTheAddition) {
    auto entries = testing::minimal_docx();
    const std::string declared = std::string(testing::kContentTypes).replace(
        std::string(testing::kContentTypes).rfind("</Types>"), 0,
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"x\"/>");
    entries[0].second = declared;
    entries.erase(entries.begin() + 1);  // no _rels/.rels
    auto saved = write_app_properties(make_package(entries), {});
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const auto out = entries_of(*saved);
    EXPECT_EQ(*entry(out, "[Content_Types].xml"), declared);
    EXPECT_EQ(entry(out, "_rels/.rels"), nullptr);
    EXPECT_NE(entry(out, "docProps/app.xml"), nullptr);

    auto not_zip = write_app_properties("definitely not a zip archive", {});
    ASSERT_FALSE(not_zip.has_value());
    EXPECT_EQ(not_zip.error().message(),
              "falha de zip: não é um arquivo ZIP (registro de fim do diretório central não encontrado)");
}

}  // namespace
}  // namespace ondrel::ooxml
