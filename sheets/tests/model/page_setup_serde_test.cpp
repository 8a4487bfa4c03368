// Print settings in JSON: golden texts written from the key tables, then the edge cases of the page
// setup and the records nested in it as one table.
#include "sheets/model/page.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <limits>
#include <optional>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

using Breaks = std::optional<std::vector<PageBreak>>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPageInf = std::numeric_limits<double>::infinity();

}  // namespace

// Shared with the whole-workbook round trip (model_fixtures.hpp).
PageSetup every_setting() {
    PageSetup s;
    s.orientation = Orientation::landscape;
    s.paper_size = 9;
    s.scale = 80;
    s.fit_to_width = 1;
    s.fit_to_height = 0;
    s.fit_to_page = true;
    s.margins = PageMargins{0.7, 0.7, 0.75, 0.75, 0.3, 0.3};
    s.print_area = "'Vendas 2026'!$A$1:$F$40";
    s.print_titles = PrintTitles{"$1:$2", "$A:$A", R"(localSheetId="0")"};
    s.print_options = PrintOptions{true, true, true, true, R"(gridLinesSet="1")"};
    s.header_footer = HeaderFooter{true,         true,       "&CVendas", "&P de &N", "&LPar", "&RPar",
                                   "&CPrimeira", "&C&D &T", R"(alignWithMargins="0")"};
    s.row_breaks = std::vector<PageBreak>{{5, 0, 16383, true, false}, {3, {}, {}, false, false}};
    s.col_breaks = std::vector<PageBreak>{{2, 0, 1048575, true, true}};
    return s;
}

namespace {

INSTANTIATE_TEST_SUITE_P(
    PageSetup, Goldens,
    testing::Values(
        golden_json<PageSetup>("PageSetup, nothing set", [] { return PageSetup{}; }, "{}"),
        golden_json<PageSetup>(
            "PageSetup, every field", every_setting,
            R"({"orientation":"landscape","paper_size":9,"scale":80,"fit_to_width":1,"fit_to_height":0,)"
            R"("fit_to_page":true,"margins":{"left":0.7,"right":0.7,"top":0.75,"bottom":0.75,"header":0.3,"footer":0.3},)"
            R"("print_area":"'Vendas 2026'!$A$1:$F$40",)"
            R"("print_titles":{"rows":"$1:$2","cols":"$A:$A","extra_attrs_xml":"localSheetId=\"0\""},)"
            R"("print_options":{"headings":true,"grid_lines":true,"horizontal_centered":true,"vertical_centered":true,)"
            R"("extra_attrs_xml":"gridLinesSet=\"1\""},)"
            R"("header_footer":{"different_odd_even":true,"different_first":true,"odd_header":"&CVendas",)"
            R"("odd_footer":"&P de &N","even_header":"&LPar","even_footer":"&RPar","first_header":"&CPrimeira",)"
            R"("first_footer":"&C&D &T","extra_attrs_xml":"alignWithMargins=\"0\""},)"
            R"("row_breaks":[{"id":5,"min":0,"max":16383,"man":true},{"id":3}],)"
            R"("col_breaks":[{"id":2,"min":0,"max":1048575,"man":true,"pt":true}]})"),
        golden_json<PageSetup>(
            "PageSetup, present but empty parts are kept",
            [] {
                PageSetup s;
                s.print_area = "";
                s.print_titles = PrintTitles{};
                s.print_options = PrintOptions{};
                s.header_footer = HeaderFooter{};
                s.row_breaks = std::vector<PageBreak>{};
                s.col_breaks = std::vector<PageBreak>{};
                return s;
            },
            R"({"print_area":"","print_titles":{},"print_options":{},"header_footer":{},"row_breaks":[],"col_breaks":[]})"),
        golden_json<PageSetup>("PageSetup, fit_to_page false alone",
                               [] { return made<PageSetup>([](auto& s) { s.fit_to_page = false; }); },
                               R"({"fit_to_page":false})"),
        golden_json<PageMargins>("PageMargins, defaults", [] { return PageMargins{}; },
                                 R"({"left":0.0,"right":0.0,"top":0.0,"bottom":0.0,"header":0.0,"footer":0.0})"),
        golden_json<PageMargins>("PageMargins, not finite written as null and read back",
                                 [] { return PageMargins{kNaN, 0.75, kPageInf, -kPageInf, 0.3, 0.3}; },
                                 R"({"left":null,"right":0.75,"top":null,"bottom":null,"header":0.3,"footer":0.3})"),
        golden_json<PrintOptions>("PrintOptions, horizontal_centered alone",
                                  [] { return made<PrintOptions>([](auto& o) { o.horizontal_centered = true; }); },
                                  R"({"horizontal_centered":true})"),
        golden_json<PageBreak>("PageBreak, id alone", [] { return PageBreak{3, {}, {}, false, false}; }, R"({"id":3})"),
        golden_json<std::optional<PageSetup>>("no page setup", [] { return std::optional<PageSetup>{}; }, "null")));

constexpr const char* kMargins = R"({"left":1,"right":1,"top":0.75,"bottom":0.75,"header":0.3,"footer":0.3})";

INSTANTIATE_TEST_SUITE_P(
    PageSetupJson, Reads,
    testing::Values(
        // the page setup
        Case{"setup null", from_tree<std::optional<PageSetup>>, "null", "null"},
        Case{"setup empty array", from_tree<PageSetup>, "[]", "{}"},
        Case{"setup as text", from_tree<PageSetup>, R"("A4")", "invalid type: string \"A4\", expected struct PageSetup"},
        Case{"setup orientation and scale", from_tree<PageSetup>, R"({"orientation":"landscape","scale":80})",
             R"({"orientation":"landscape","scale":80})"},
        Case{"setup positional", from_tree<PageSetup>, R"(["portrait",9])", R"({"orientation":"portrait","paper_size":9})"},
        Case{"setup array of fourteen", from_tree<PageSetup>,
             "[null,null,null,null,null,null,null,null,null,null,null,null,null,null]",
             "invalid length 14, expected fewer elements in array"},
        Case{"setup keys are exact", from_tree<PageSetup>, R"({"Orientation":"portrait","paperSize":9})", "{}"},
        Case{"orientation capitalised", from_tree<PageSetup>, R"({"orientation":"Landscape"})",
             "unknown variant `Landscape`, expected `portrait` or `landscape`"},
        Case{"orientation as one-key object", from_tree<PageSetup>, R"({"orientation":{"portrait":null}})",
             R"({"orientation":"portrait"})"},
        Case{"orientation object value not null", from_tree<PageSetup>, R"({"orientation":{"portrait":1}})",
             "invalid type: integer `1`, expected unit"},
        Case{"orientation object of two keys", from_tree<PageSetup>,
             R"({"orientation":{"portrait":null,"landscape":null}})",
             "invalid value: map, expected map with a single key"},
        Case{"orientation as number", from_tree<PageSetup>, R"({"orientation":0})",
             "invalid type: integer `0`, expected string or map"},
        Case{"scale null", from_tree<PageSetup>, R"({"scale":null})", "{}"},
        Case{"scale zero", from_tree<PageSetup>, R"({"scale":0})", R"({"scale":0})"},
        Case{"scale negative", from_tree<PageSetup>, R"({"scale":-5})", "invalid value: integer `-5`, expected u32"},
        Case{"scale fractional", from_tree<PageSetup>, R"({"scale":1.5})", "invalid type: floating point `1.5`, expected u32"},
        Case{"scale past u32", from_tree<PageSetup>, R"({"scale":4294967296})",
             "invalid value: integer `4294967296`, expected u32"},
        Case{"fit_to_page null", from_tree<PageSetup>, R"({"fit_to_page":null})", "{}"},
        Case{"fit_to_page as number", from_tree<PageSetup>, R"({"fit_to_page":1})",
             "invalid type: integer `1`, expected a boolean"},
        Case{"print_area empty is kept", from_tree<PageSetup>, R"({"print_area":""})", R"({"print_area":""})"},
        Case{"print_area as number", from_tree<PageSetup>, R"({"print_area":5})",
             "invalid type: integer `5`, expected a string"},
        // margins
        Case{"margins, integers become floats", from_tree<PageMargins>, kMargins,
             R"({"left":1.0,"right":1.0,"top":0.75,"bottom":0.75,"header":0.3,"footer":0.3})"},
        Case{"margins without footer", from_tree<PageMargins>,
             R"({"left":1,"right":1,"top":0.75,"bottom":0.75,"header":0.3})", "missing field `footer`"},
        Case{"margins without top and footer", from_tree<PageMargins>,
             R"({"left":1,"right":1,"bottom":0.75,"header":0.3})", "missing field `top`"},
        Case{"margins empty", from_tree<PageMargins>, "{}", "missing field `left`"},
        Case{"margins array of five", from_tree<PageMargins>, "[0.7,0.7,0.75,0.75,0.3]",
             "invalid length 5, expected struct PageMargins with 6 elements"},
        Case{"margins array of seven", from_tree<PageMargins>, "[0.7,0.7,0.75,0.75,0.3,0.3,1]",
             "invalid length 7, expected fewer elements in array"},
        Case{"margin as text", from_tree<PageMargins>,
             R"({"left":"0.7","right":1,"top":0.75,"bottom":0.75,"header":0.3,"footer":0.3})",
             "invalid type: string \"0.7\", expected f64"},
        Case{"margin null reads as NaN, written null again", from_tree<PageMargins>,
             R"([null,0.7,0.75,0.75,0.3,0.3])",
             R"({"left":null,"right":0.7,"top":0.75,"bottom":0.75,"header":0.3,"footer":0.3})"},
        Case{"margins as text", from_tree<PageSetup>, R"({"margins":"0"})",
             "invalid type: string \"0\", expected struct PageMargins"},
        // print titles
        Case{"titles empty", from_tree<PrintTitles>, "{}", "{}"},
        Case{"titles kept as sent", from_tree<PrintTitles>, R"({"rows":"not a range"})", R"({"rows":"not a range"})"},
        Case{"titles extra null", from_tree<PrintTitles>, R"({"extra_attrs_xml":null})",
             "invalid type: null, expected a string"},
        Case{"titles array of four", from_tree<PrintTitles>, R"([null,null,"",1])",
             "invalid length 4, expected fewer elements in array"},
        Case{"titles as boolean", from_tree<PageSetup>, R"({"print_titles":true})",
             "invalid type: boolean `true`, expected struct PrintTitles"},
        // print options
        Case{"options null is none", from_tree<PageSetup>, R"({"print_options":null})", "{}"},
        Case{"options empty object is present", from_tree<PageSetup>, R"({"print_options":{}})",
             R"({"print_options":{}})"},
        Case{"options empty array is present", from_tree<PageSetup>, R"({"print_options":[]})",
             R"({"print_options":{}})"},
        Case{"options array of one", from_tree<PrintOptions>, "[true]", R"({"headings":true})"},
        Case{"options array of five", from_tree<PrintOptions>, R"([false,true,true,false,"abc"])",
             R"({"grid_lines":true,"horizontal_centered":true,"extra_attrs_xml":"abc"})"},
        Case{"options array of six", from_tree<PrintOptions>, R"([false,false,false,false,"",true])",
             "invalid length 6, expected fewer elements in array"},
        Case{"options headings null", from_tree<PrintOptions>, R"({"headings":null})",
             "invalid type: null, expected a boolean"},
        Case{"options headings 1", from_tree<PrintOptions>, R"({"headings":1})",
             "invalid type: integer `1`, expected a boolean"},
        Case{"options key capitalised is skipped", from_tree<PrintOptions>, R"({"Headings":true})", "{}"},
        Case{"options as text", from_tree<PageSetup>, R"({"print_options":"grid"})",
             "invalid type: string \"grid\", expected struct PrintOptions"},
        // header and footer
        Case{"header_footer null", from_tree<PageSetup>, R"({"header_footer":null})", "{}"},
        Case{"header_footer empty array", from_tree<HeaderFooter>, "[]", "{}"},
        Case{"odd header with codes", from_tree<HeaderFooter>, R"({"odd_header":"&CPágina &P de &N"})",
             R"({"odd_header":"&CPágina &P de &N"})"},
        Case{"header_footer array of five", from_tree<HeaderFooter>, R"([true,false,"a",null,"b"])",
             R"({"different_odd_even":true,"odd_header":"a","even_header":"b"})"},
        Case{"different_first null", from_tree<HeaderFooter>, R"({"different_first":null})",
             "invalid type: null, expected a boolean"},
        Case{"different_first 1", from_tree<HeaderFooter>, R"({"different_first":1})",
             "invalid type: integer `1`, expected a boolean"},
        Case{"odd header empty is kept", from_tree<HeaderFooter>, R"({"odd_header":"","odd_footer":null})",
             R"({"odd_header":""})"},
        Case{"odd header as number", from_tree<HeaderFooter>, R"({"odd_header":5})",
             "invalid type: integer `5`, expected a string"},
        Case{"header_footer extra null", from_tree<HeaderFooter>, R"({"extra_attrs_xml":null})",
             "invalid type: null, expected a string"},
        Case{"header_footer array of ten", from_tree<HeaderFooter>,
             R"([false,false,null,null,null,null,null,null,"",1])", "invalid length 10, expected fewer elements in array"},
        Case{"header_footer file-format key skipped", from_tree<HeaderFooter>, R"({"oddHeader":"x"})", "{}"},
        Case{"header_footer as number", from_tree<PageSetup>, R"({"header_footer":3})",
             "invalid type: integer `3`, expected struct HeaderFooter"},
        // page breaks
        Case{"breaks empty", from_tree<Breaks>, "[]", "[]"},
        Case{"breaks null", from_tree<Breaks>, "null", "null"},
        Case{"breaks as object", from_tree<PageSetup>, R"({"row_breaks":{}})",
             "invalid type: map, expected a sequence"},
        Case{"break id alone", from_tree<Breaks>, R"([{"id":10}])", R"([{"id":10}])"},
        Case{"break positional", from_tree<Breaks>, "[[10,null,16383,true]]", R"([{"id":10,"max":16383,"man":true}])"},
        Case{"break without id", from_tree<Breaks>, R"([{"min":0}])", "missing field `id`"},
        Case{"break empty array", from_tree<Breaks>, "[[]]", "invalid length 0, expected struct PageBreak with 5 elements"},
        Case{"break array of six", from_tree<Breaks>, "[[1,null,null,false,false,1]]",
             "invalid length 6, expected fewer elements in array"},
        Case{"break man null", from_tree<Breaks>, R"([{"id":3,"man":null}])", "invalid type: null, expected a boolean"},
        Case{"break as number", from_tree<Breaks>, "[3]", "invalid type: integer `3`, expected struct PageBreak"},
        Case{"breaks keep order and repeats", from_tree<Breaks>, R"([{"id":7},{"id":2},{"id":7,"pt":true}])",
             R"([{"id":7},{"id":2},{"id":7,"pt":true}])"}));

}  // namespace
}  // namespace ondrel::sheets::testing_serde
