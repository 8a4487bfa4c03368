// Pivot cache parts written from a source range: which fields are numeric, shared items with their
// bounds, records as item indexes with inline fallbacks, and the source reference.
#include "sheets/writer/pivot_cache_xml.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::writer {
namespace {

using Items = std::vector<std::vector<std::string>>;

constexpr std::string_view kCacheProlog = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// The definition without its prolog and fixed start tag: what follows <cacheFields.
std::string cache_fields_of(const std::string& xml) { return xml.substr(xml.find("<cacheFields")); }

// The records without the prolog and start tag.
std::string records_body(const std::string& xml) { return xml.substr(xml.find("<r>")); }

TEST(PivotCacheDefinition, StartTagSourceAndRecordCount) {
    const std::vector<std::string> names = {"Mes"};
    const Items items = {{"a"}};
    const std::string xml = write_pivot_cache_definition_xml("Dados & Cia", "'Dados & Cia'!A1:C9", names, items, 7);
    EXPECT_TRUE(xml.starts_with(std::string(kCacheProlog) + "<pivotCacheDefinition "));
    EXPECT_NE(xml.find(R"( r:id="rId1" refreshOnLoad="1" )"), std::string::npos);
    EXPECT_NE(xml.find(R"( recordCount="7">)"), std::string::npos);
    EXPECT_NE(xml.find(R"(<cacheSource type="worksheet"><worksheetSource ref="A1:C9" sheet="Dados &amp; Cia"/></cacheSource>)"),
              std::string::npos);
    EXPECT_TRUE(xml.ends_with("</cacheFields></pivotCacheDefinition>"));

    const std::string bare = write_pivot_cache_definition_xml("S", "B2:B4", names, items, 0);
    EXPECT_NE(bare.find(R"(<worksheetSource ref="B2:B4" sheet="S"/>)"), std::string::npos);
}

TEST(PivotCacheDefinition, NumericAndTextFields) {
    struct Case {
        std::string_view name;
        std::vector<std::string> items;
        std::string want;
    };
    const Case cases[] = {
        {"numbers keep their own text", {"1", "2.50", "10", "-3e1"},
         R"(<sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" minValue="-30" maxValue="10" count="4">)"
         R"(<n v="1"/><n v="2.50"/><n v="10"/><n v="-3e1"/></sharedItems>)"},
        {"negative zero bound", {"-0", "0.5"},
         R"(<sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" minValue="-0" maxValue="0.5" count="2">)"
         R"(<n v="-0"/><n v="0.5"/></sharedItems>)"},
        {"large whole bound without exponent", {"1e21"},
         R"(<sharedItems containsSemiMixedTypes="0" containsString="0" containsNumber="1" minValue="1000000000000000000000" )"
         R"(maxValue="1000000000000000000000" count="1"><n v="1e21"/></sharedItems>)"},
        {"a word makes text", {"1", "x<y"}, R"(<sharedItems count="2"><s v="1"/><s v="x&lt;y"/></sharedItems>)"},
        {"NaN stays text", {"1", "NaN"}, R"(<sharedItems count="2"><s v="1"/><s v="NaN"/></sharedItems>)"},
        {"inf stays text", {"inf"}, R"(<sharedItems count="1"><s v="inf"/></sharedItems>)"},
        {"no items", {}, R"(<sharedItems count="0"></sharedItems>)"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = {"F'1"};
        const Items items = {c.items};
        EXPECT_EQ(cache_fields_of(write_pivot_cache_definition_xml("S", "A1:A3", names, items, 0)),
                  R"(<cacheFields count="1"><cacheField name="F&apos;1" numFmtId="0">)" + c.want +
                      "</cacheField></cacheFields></pivotCacheDefinition>")
            << c.name;
    }
}

TEST(PivotCacheRecords, IndexesAndFallbacks) {
    const std::vector<std::string> names = {"Num", "Txt", "Vazio"};
    const Items items = {{"1", "2.5", "10"}, {"a", "b"}, {}};
    const std::vector<std::vector<std::string>> rows = {
        {"2.5", "b", "solto"},   // items by index; a field without items writes inline
        {"7.0", "c&d", ""},      // a number not among the items; a text not among them; empty
        {"", "", "x"},           // empty values without an empty item
        {"abc", "a"},            // not a number in a numeric field; a short row
        {"NaN", "b", "1"},       // not a finite number
    };
    const std::string xml = write_pivot_cache_records_xml(rows, names, items);
    EXPECT_TRUE(xml.starts_with(std::string(kCacheProlog) +
                                R"(<pivotCacheRecords xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                                R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" count="5">)"));
    EXPECT_EQ(records_body(xml),
              R"(<r><x v="1"/><x v="1"/><s v="solto"/></r>)"
              R"(<r><n v="7"/><s v="c&amp;d"/><m/></r>)"
              R"(<r><m/><m/><s v="x"/></r>)"
              R"(<r><m/><x v="0"/><m/></r>)"
              R"(<r><m/><x v="1"/><s v="1"/></r>)"
              "</pivotCacheRecords>");

    const Items with_empty = {{"", "z"}};
    const std::vector<std::string> one = {"T"};
    const std::vector<std::vector<std::string>> empty_rows = {{""}, {}};
    EXPECT_EQ(records_body(write_pivot_cache_records_xml(empty_rows, one, with_empty)),
              R"(<r><x v="0"/></r><r><x v="0"/></r></pivotCacheRecords>)");
}

}  // namespace
}  // namespace ondrel::sheets::writer
