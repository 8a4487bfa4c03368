// Inline content controls of the body read as form fields on open.
#include <gtest/gtest.h>

#include "docs/reader/content_controls.hpp"
#include "docs/reader/parse_docx.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::reader {
namespace {

namespace wt = wml::testing;

std::string sdt(std::string_view properties, std::string_view content) {
    return "<w:sdt><w:sdtPr>" + std::string(properties) + "</w:sdtPr><w:sdtContent>" + std::string(content) +
           "</w:sdtContent></w:sdt>";
}
std::string r(std::string_view text) { return "<w:r><w:t>" + std::string(text) + "</w:t></w:r>"; }
std::string checkbox(std::string_view tag, std::string_view checked) {
    return sdt(R"(<w:tag w:val=")" + std::string(tag) + R"("/><w14:checkbox><w14:checked w14:val=")" +
                   std::string(checked) + R"("/></w14:checkbox>)",
               r("☐"));
}

std::vector<ScannedFormField> scan(std::string_view body) {
    const std::string xml = wt::document_xml(body);
    return scan_content_controls(index_raw_paragraphs(xml));
}

TEST(ContentControls, Scan) {
    using F = FormFieldKind;
    struct Case {
        std::string name;
        std::string body;
        std::vector<ScannedFormField> expected;
    };
    const std::vector<Case> cases = {
        {"two text controls in one paragraph, second paragraph numbered 1",
         "<w:p>" + r("a") + "</w:p><w:p>" + sdt(R"(<w:tag w:val="n&amp;m"/><w:text/>)", r("x")) +
             sdt("<w:text w:multiLine=\"1\"/>", r("y") + "<w:r><w:tab/><w:t>&amp;amp;</w:t></w:r>") + "</w:p>",
         {{"x", {F::Text, "n&m", "x", {}}, 1}, {"y&amp;", {F::Text, "", "y&amp;", {}}, 1}}},
        {"rich text and date picker skipped",
         "<w:p>" + sdt(R"(<w:tag w:val="t"/><w:alias w:val="a"/>)", r("x")) + sdt("<w:date/>", r("d")) + "</w:p>", {}},
        {"checkbox states",
         "<w:p>" + checkbox("1", "0") + checkbox("a", "1") + checkbox("b", "true") + checkbox("c", "on") + "</w:p>",
         {{"☐", {F::Checkbox, "1", "0", {}}, 0},
          {"☐", {F::Checkbox, "a", "1", {}}, 0},
          {"☐", {F::Checkbox, "b", "1", {}}, 0},
          {"☐", {F::Checkbox, "c", "1", {}}, 0}}},
        {"drop-down items",
         "<w:p>" +
             sdt(R"(<w:dropDownList><w:listItem w:value="v1"/><w:listItem w:displayText="" w:value="v2"/>)"
                 R"(<w:listItem w:displayText="A &amp; B" w:value="v3"/></w:dropDownList>)",
                 r("v1")) +
             "</w:p>",
         {{"v1", {F::Dropdown, "", "v1", {"v1", "A & B"}}, 0}}},
        {"table cell and list paragraph give nothing and are not numbered",
         "<w:tbl><w:tr><w:tc><w:p>" + sdt("<w:text/>", r("c")) + "</w:p></w:tc></w:tr></w:tbl>" +
             R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr>)" +
             sdt("<w:text/>", r("l")) + "</w:p><w:p>" + sdt("<w:text/>", r("z")) + "</w:p>",
         {{"z", {F::Text, "", "z", {}}, 0}}},
        {"no content", "<w:p><w:sdt><w:sdtPr><w:text/></w:sdtPr></w:sdt></w:p>", {{"", {F::Text, "", "", {}}, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(scan(c.body), c.expected) << c.name;
}

TEST(ContentControls, OpenPutsFieldsOnMatchingRuns) {
    auto parsed = parse_docx(wt::package("<w:p>" + r("Nome: ") + sdt("<w:text/>", r(" Ana ")) + "</w:p>"));
    ASSERT_TRUE(parsed);
    const auto& runs = std::get<Paragraph>(parsed->document.blocks.at(0).value).runs;
    std::size_t with_field = 0;
    for (const docs::Run& run : runs) {
        if (!run.form_field) continue;
        ++with_field;
        EXPECT_EQ(run.text, " Ana ");
        EXPECT_EQ(run.form_field->value, " Ana ");
    }
    EXPECT_EQ(with_field, 1u);
}

}  // namespace
}  // namespace ondrel::docs::reader
