#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zip/archive.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/soft_hyphen/soft_hyphen.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs {
namespace {

using namespace wml::testing;

const std::string kShy = "\xC2\xAD";
const std::string kNbh = "\xE2\x80\x91";

struct TransformCase {
    std::string what;
    std::string in;
    std::optional<std::string> out;
};

TEST(SoftHyphen, CharactersBecomeElementsOnSave) {
    const std::vector<TransformCase> cases = {
        {"split inside w:t", "<w:r><w:t xml:space=\"preserve\">ab" + kShy + "cd</w:t></w:r>",
         "<w:r><w:t xml:space=\"preserve\">ab</w:t><w:softHyphen/><w:t xml:space=\"preserve\">cd</w:t></w:r>"},
        {"delText ending in a hyphen, closing tag with a blank", "<w:delText>x" + kNbh + "</w:delText >",
         "<w:delText>x</w:delText><w:noBreakHyphen/><w:delText xml:space=\"preserve\"></w:delText>"},
        {"a hyphen at the start leaves an empty first piece", "<w:t>" + kShy + "a</w:t>",
         "<w:t></w:t><w:softHyphen/><w:t xml:space=\"preserve\">a</w:t>"},
        {"only in an attribute or instrText", "<w:t a=\"" + kShy + "\"/><w:instrText>" + kShy + "</w:instrText>",
         std::nullopt},
        {"w:tab, w:tbl and w:tc are not w:t", "<w:tab/><w:tbl><w:tc>" + kShy + "</w:tc></w:tbl>", std::nullopt},
        {"a character reference is not split", "<w:t>a&#xAD;b</w:t>", std::nullopt},
        {"nothing to do", "<w:t>abc</w:t>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(hyphen_text_to_elements(c.in), c.out) << c.what;
}

TEST(SoftHyphen, ElementsBecomeTextOnOpen) {
    const std::string soft = "<w:t xml:space=\"preserve\">&#xAD;</w:t>";
    const std::string hard = "<w:t xml:space=\"preserve\">&#x2011;</w:t>";
    const std::vector<TransformCase> cases = {
        {"empty element", "<w:r><w:t>co</w:t><w:softHyphen/><w:t>operate</w:t></w:r>",
         "<w:r><w:t>co</w:t>" + soft + "<w:t>operate</w:t></w:r>"},
        {"start and end tags, blanks before >", "<w:softHyphen></w:softHyphen><w:softHyphen ></w:softHyphen >",
         soft + soft},
        {"attributes in both quote styles", "<w:noBreakHyphen a=\"1\" b='2' />", hard},
        {"a longer name", "<w:softHyphenX/>", std::nullopt},
        {"an element with content", "<w:softHyphen>x</w:softHyphen>", std::nullopt},
        {"one good among bad", "<w:softHyphenX/><w:noBreakHyphen/>", "<w:softHyphenX/>" + hard},
        {"nothing to do", "<w:t>abc</w:t>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(hyphen_elements_to_text(c.in), c.out) << c.what;
}

std::string entry(const std::string& package, const std::string& name) {
    auto archive = zip::Archive::open_view(package);
    const auto index = archive->find(name);
    return index ? archive->read_up_to(*index, 1 << 30)->bytes : std::string();
}

TEST(SoftHyphen, PackagePassesTouchWordPartsOnly) {
    const std::string xml_with_char = "<x><w:t>a" + kShy + "b</w:t></x>";
    const std::string xml_with_element = "<x><w:softHyphen/></x>";
    const std::string package = zip_of({{"word/document.xml", xml_with_char},
                                        {"word/_rels/document.xml.rels", xml_with_char},
                                        {"docProps/app.xml", xml_with_char},
                                        {"word/header1.xml", xml_with_element}});
    auto saved = soft_hyphen_pass(package);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    EXPECT_EQ(entry(*saved, "word/document.xml"), "<x><w:t>a</w:t><w:softHyphen/><w:t xml:space=\"preserve\">b</w:t></x>");
    EXPECT_EQ(entry(*saved, "word/_rels/document.xml.rels"), xml_with_char);
    EXPECT_EQ(entry(*saved, "docProps/app.xml"), xml_with_char);

    const auto opened = materialize_hyphen_elements(package);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(entry(*opened, "word/header1.xml"), "<x><w:t xml:space=\"preserve\">&#xAD;</w:t></x>");
    EXPECT_EQ(entry(*opened, "word/document.xml"), xml_with_char);

    EXPECT_EQ(materialize_hyphen_elements(zip_of({{"word/document.xml", "<x/>"}})), std::nullopt);
    EXPECT_EQ(materialize_hyphen_elements("not a zip"), std::nullopt);
    EXPECT_FALSE(soft_hyphen_pass("not a zip").has_value());
}

TEST(SoftHyphen, ReadAndSavedBack) {
    const std::string body = "<w:p><w:r><w:t>co</w:t><w:softHyphen/><w:t>operar</w:t><w:noBreakHyphen/><w:t>x</w:t></w:r></w:p>";
    auto parsed = reader::parse_docx(package(body));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    const std::string text = "co" + kShy + "operar" + kNbh + "x";
    EXPECT_EQ(std::get<Paragraph>(parsed->document.blocks.at(0).value).runs.at(0).text, text);

    // A part a later stage adds (the footnotes) gets its hyphens turned into elements as well as
    // the parts the base writer writes.
    parsed->document.footnotes.push_back(Footnote{.id = 1, .text = "nota" + kShy + "longa"});
    parsed->document.footnotes_dirty = true;
    auto saved = api::write_docx(parsed->document, std::nullopt, nullptr);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    for (const std::string name : {"word/document.xml", "word/footnotes.xml"}) {
        const std::string xml = entry(*saved, name);
        EXPECT_NE(xml.find("<w:softHyphen/>"), std::string::npos) << name << ": " << xml;
        EXPECT_EQ(xml.find(kShy), std::string::npos) << name << ": " << xml;
    }
    const std::string xml = entry(*saved, "word/document.xml");
    EXPECT_NE(xml.find("<w:noBreakHyphen/>"), std::string::npos) << xml;
    auto again = reader::parse_docx(*saved);
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(std::get<Paragraph>(again->document.blocks.at(0).value).runs.at(0).text, text);
}

}  // namespace
}  // namespace ondrel::docs
