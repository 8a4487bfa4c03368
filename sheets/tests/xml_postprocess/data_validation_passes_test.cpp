// Data validations written from the model or as kept from the file: the element byte for byte,
// escaping of texts and formulas, the kept block only while it still says what the model says,
// and the place of the block in the sheet.
#include "sheets/xml_postprocess/data_validations.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

DataValidation list_validation() {
    DataValidation v;
    v.type = "list";
    v.sqref = "B2:B10";
    v.allow_blank = true;
    v.show_error_alert = true;
    v.formula1 = "\"sim;não\"";
    return v;
}

TEST(DataValidationXml, Elements) {
    DataValidation whole;
    whole.type = "whole";
    whole.op = "between";
    whole.allow_blank = false;
    whole.sqref = "C1";
    whole.formula1 = "1";
    whole.formula2 = "SOMA(A1;2)";
    DataValidation texts;
    texts.type = "custom";
    texts.sqref = "D1";
    texts.show_input_message = true;
    texts.prompt = "a<b & \"c\" 'd'";
    texts.error_style = "warning";
    texts.formula1 = "A1<\"x\"";
    const struct {
        std::string name;
        DataValidation validation;
        std::string want;
    } cases[] = {
        {"list", list_validation(),
         R"(<dataValidation type="list" allowBlank="1" showErrorMessage="1" sqref="B2:B10"><formula1>"sim;não"</formula1></dataValidation>)"},
        {"whole between", whole,
         R"(<dataValidation type="whole" operator="between" allowBlank="0" sqref="C1"><formula1>1</formula1><formula2>SUM(A1,2)</formula2></dataValidation>)"},
        {"escaped texts", texts,
         R"(<dataValidation type="custom" allowBlank="1" showInputMessage="1" errorStyle="warning" )"
         R"(prompt="a&lt;b &amp; &quot;c&quot; &apos;d&apos;" sqref="D1"><formula1>A1&lt;"x"</formula1></dataValidation>)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data_validations_xml({c.validation}), "<dataValidations count=\"1\">" + c.want + "</dataValidations>")
            << c.name;

    const std::string block = "<dataValidations count=\"0\"></dataValidations>";
    const struct {
        std::string name, sheet;
        std::optional<std::string> want;
    } places[] = {
        {"before the links", "<worksheet><sheetData/><hyperlinks/><pageMargins/></worksheet>",
         "<worksheet><sheetData/>" + block + "<hyperlinks/><pageMargins/></worksheet>"},
        {"before the end", "<worksheet><sheetData/></worksheet>", "<worksheet><sheetData/>" + block + "</worksheet>"},
        {"old block removed whole",
         R"(<worksheet><dataValidations count="1"><dataValidation type="list" sqref="A1"/></dataValidations><pageMargins/></worksheet>)",
         "<worksheet>" + block + "<pageMargins/></worksheet>"},
        {"no place", "<other/>", std::nullopt},
    };
    for (const auto& c : places) EXPECT_EQ(replace_data_validations(c.sheet, block), c.want) << c.name;
}

TEST(DataValidationXml, KeptBlockOnlyWhileCurrent) {
    Workbook wb;
    Sheet s;
    s.rows_loaded = true;
    s.data_validations = {list_validation()};
    wb.sheets.push_back(s);
    const std::string sheet = "<worksheet><sheetData/><pageMargins/></worksheet>";
    const auto saved = [&](const Workbook& book) {
        auto p = package({{"xl/worksheets/sheet1.xml", sheet}});
        EXPECT_TRUE(inject_data_validations_into_sheet_xml(p, book));
        return text(p, "xl/worksheets/sheet1.xml");
    };
    // Written from the model, then read back as the kept block of an opened file.
    const std::string modelled = saved(wb);
    const auto start = modelled.find("<dataValidations");
    const std::string block = modelled.substr(start, modelled.find("<pageMargins") - start);
    Workbook opened = wb;
    opened.sheets[0].data_validations_raw = block + "<!--kept-->";
    EXPECT_NE(saved(opened).find("<!--kept-->"), std::string::npos);
    Workbook edited = opened;
    edited.sheets[0].data_validations[0].sqref = "B2:B20";
    EXPECT_EQ(saved(edited).find("<!--kept-->"), std::string::npos);
    EXPECT_NE(saved(edited).find("sqref=\"B2:B20\""), std::string::npos);
    Workbook emptied = opened;
    emptied.sheets[0].data_validations.clear();
    EXPECT_EQ(saved(emptied), sheet);
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
