// The JSON form of the document record and of the records it holds itself (sections and page
// setup, styles and the cascade, numbering, settings, notes, comments): golden texts written from
// the key tables, each record's edge cases as a table of input and written-back text or exact
// error, the 29-key order with the array form, and a round trip of a document with every key set.
// These records are read from the parsed tree of a command argument only.
#include "docs/model/document.hpp"
#include "docs/model/model_serde.hpp"
#include "docs/tests/document_json_fixture.hpp"
#include "serde/serde.hpp"
#include "serde/tests/support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::docs::document_json_tests {
namespace {

using serde::testing_support::from_tree;
using namespace document_json_fixture;

// ---- golden texts ----

struct RecordGolden {
    const char* what;
    std::function<void()> check;
    friend void PrintTo(const RecordGolden& g, std::ostream* os) { *os << g.what; }
};

template <class T>
RecordGolden golden(const char* what, T value, std::string json) {
    return {what, [value, json] {
                EXPECT_EQ(serde::to_json(value), json);
                const auto parsed = serde::parse_json(json);
                ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
                const auto back = serde::from_json<T>(*parsed);
                ASSERT_TRUE(back.has_value()) << back.error().message();
                EXPECT_EQ(*back, value);
            }};
}

class DocumentRecordGoldens : public ::testing::TestWithParam<RecordGolden> {};
TEST_P(DocumentRecordGoldens, WriteExactlyAndReadBack) { GetParam().check(); }

constexpr std::string_view kA4 = R"("page_size":{"width_twips":11906,"height_twips":16838})";
constexpr std::string_view kDefaultMargins =
    R"("margins":{"top_twips":1440,"right_twips":1800,"bottom_twips":1440,"left_twips":1800,)"
    R"("header_twips":720,"footer_twips":720})";

// Section properties as written: the given size, the default margins and the orientation, then
// whatever else the case sets.
std::string page_with(std::string_view size, std::string_view orientation, std::string_view tail) {
    return "{" + std::string(size) + "," + std::string(kDefaultMargins) + R"(,"orientation":")" +
           std::string(orientation) + "\"" + std::string(tail) + "}";
}

std::string default_page(std::string_view tail = "") { return page_with(kA4, "portrait", tail); }

constexpr std::string_view kFullEdge =
    R"({"style":"double","width_eighths_pt":24,"color":"auto","space":31,"extra_attrs":"w:shadow=\"1\""})";

const std::string kFullSectionProperties =
    R"({"page_size":{"width_twips":12240,"height_twips":15840},)"
    R"("margins":{"top_twips":-720,"right_twips":1440,"bottom_twips":1440,"left_twips":1440,)"
    R"("header_twips":708,"footer_twips":709,"gutter_twips":10},"orientation":"landscape","columns":2,"title_pg":true,)"
    R"("page_borders":{"top":)" + std::string(kFullEdge) + R"(,"right":)" + std::string(kFullEdge) +
    R"(,"offset_from":"text","extra_attrs":"w:display=\"firstPage\""},)"
    R"("line_numbering":{"count_by":5,"start":1,"distance_twips":360,"restart":"new_page"},)"
    R"("columns_layout":{"count":2,"space_twips":720,"separator":true,"equal_width_explicit_false":true,)"
    R"("cols":[{"width_twips":4000,"space_twips":360},{"width_twips":5000}]},)"
    R"("page_size_raw_xml":"<w:pgSz/>","page_margin_raw_xml":"<w:pgMar/>","page_num_type_raw_xml":"<w:pgNumType/>",)"
    R"("doc_grid_raw_xml":"<w:docGrid/>","section_start":"odd_page"})";

constexpr std::string_view kFullStyle =
    R"({"style_id":"Heading1","style_type":"character","default":true,"custom":true,"name":"heading 1",)"
    R"("based_on":"","next":"Normal","run_props_xml":"<w:b/>","para_props_xml":"<w:keepNext/>",)"
    R"("raw_children":"<w:qFormat/>"})";

constexpr std::string_view kFullStyleFormat =
    R"({"indent":{"left":1,"right":2,"first_line":3,"hanging":4},)"
    R"("spacing":{"before_twips":240,"after_twips":120,"line_twips":276,"line_rule":"atLeast"},)"
    R"("contextual_spacing":false,"keep_next":true,"bold":true,"italic":false,"size":32,"color":"2F5496",)"
    R"("font_family":"Calibri Light","alignment":"center"})";

constexpr std::string_view kFullComment =
    R"({"id":"1","author":"Ana","date":"2024-05-01T10:00:00Z","text":"Ver isto","range_paragraph_index":3,)"
    R"("range_text_preview":"prévia","start_offset":0,"end_offset":18446744073709551615,"end_paragraph_index":4,)"
    R"("parent_id":"0","resolved":true,"created_at":1714557600})";

INSTANTIATE_TEST_SUITE_P(SectionRecords, DocumentRecordGoldens, ::testing::Values(
    golden("section properties, defaults", SectionProperties{}, default_page()),
    golden("section properties, all fields", full_section_properties(), kFullSectionProperties),
    golden("section properties, zero columns", section_properties_without_columns(), default_page(R"(,"columns":0)")),
    golden("page borders, defaults", PageBorders{}, "{}"),
    golden("page border edge, defaults", PageBorderEdge{}, R"({"style":"nil","width_eighths_pt":0,"color":""})"),
    golden("line numbering, defaults", LineNumbering{}, R"({"restart":"continuous"})"),
    golden("columns layout, defaults", ColumnsLayout{}, R"({"count":0})"),
    golden("section, defaults", Section{}, R"({"properties":)" + default_page(R"(,"columns":0)") + "}"),
    golden("section, all fields",
           Section{full_section_properties(), {SectionHeaderFooter{HeaderFooterKind::First, "rId8", "header1.xml"}},
                   {SectionHeaderFooter{HeaderFooterKind::Even, "rId9", ""}}},
           R"({"properties":)" + kFullSectionProperties +
               R"(,"headers":[{"kind":"first","rid":"rId8","target":"header1.xml"}],)"
               R"("footers":[{"kind":"even","rid":"rId9"}]})"),
    golden("header and footer variants, defaults", HeaderFooterVariants{}, R"({"default":[],"first":[],"even":[]})"),
    golden("header and footer variants, first page only", HeaderFooterVariants{{}, {Block{PageBreak{}}}, {}},
           R"({"default":[],"first":[{"type":"page_break"}],"even":[]})")));

INSTANTIATE_TEST_SUITE_P(StyleRecords, DocumentRecordGoldens, ::testing::Values(
    golden("style definition, defaults", StyleDefinition{}, R"({"style_id":"","style_type":"paragraph"})"),
    golden("style definition, all fields", full_style(), std::string(kFullStyle)),
    golden("style format, defaults", StyleFormat{}, "{}"),
    golden("style format, all fields", full_style_format(), std::string(kFullStyleFormat)),
    golden("paragraph spacing, defaults", ParagraphSpacing{}, "{}"),
    golden("document defaults, defaults", DocDefaults{}, "{}"),
    golden("document defaults, all fields", DocDefaults{"Calibri", 22, 259, LineRule::Auto, 160},
           R"({"font_family":"Calibri","size_half_points":22,"line_twips":259,"line_rule":"auto","after_twips":160})"),
    golden("styles preamble, defaults", StylesPreamble{}, "{}"),
    golden("styles preamble, all fields", StylesPreamble{"<w:docDefaults/>", "<w:latentStyles/>", R"( xmlns:w14="x")"},
           R"({"doc_defaults_xml":"<w:docDefaults/>","latent_styles_xml":"<w:latentStyles/>",)"
           R"("root_extra_attrs":" xmlns:w14=\"x\""})"),
    golden("numbering level, defaults", NumberingLevel{}, R"({"level":0,"format":"","text":"","start":0})"),
    golden("numbering level, all fields", NumberingLevel{1, "lowerLetter", "%2.", 1, Indent{}, "tab", 0},
           R"({"level":1,"format":"lowerLetter","text":"%2.","start":1,"indent":{},"suffix":"tab","restart":0})")));

INSTANTIATE_TEST_SUITE_P(SettingsAndNotes, DocumentRecordGoldens, ::testing::Values(
    golden("watermark style, defaults", WatermarkStyle{}, "{}"),
    golden("watermark style, all fields", WatermarkStyle{"Arial", "FF0000", 0, true},
           R"({"font_family":"Arial","color":"FF0000","opacity_pct":0,"horizontal":true})"),
    golden("hyphenation, defaults", DocumentHyphenation{}, R"({"auto_hyphenation":false,"do_not_hyphenate_caps":false})"),
    golden("hyphenation, all fields", DocumentHyphenation{true, -720, true, true, true},
           R"({"auto_hyphenation":true,"hyphenation_zone_twips":-720,"do_not_hyphenate_caps":true,)"
           R"("auto_hyphenation_present":true,"do_not_hyphenate_caps_present":true})"),
    golden("protection, defaults", DocumentProtection{}, R"({"edit":"read_only","enforced":false})"),
    golden("protection, all written fields",
           DocumentProtection{ProtectionEdit::TrackedChanges, true, R"(w:cryptSpinCount="100000")", std::nullopt},
           R"({"edit":"tracked_changes","enforced":true,"raw_attrs":"w:cryptSpinCount=\"100000\""})"),
    golden("bibliography entry, defaults", BibEntry{}, R"({"id":"","type":"book","authors":"","year":"","title":""})"),
    golden("bibliography entry, all fields", BibEntry{"Sil21", BibType::Website, "Silva, A.", "2021", "Título", "Ed."},
           R"({"id":"Sil21","type":"website","authors":"Silva, A.","year":"2021","title":"Título","publisher":"Ed."})"),
    golden("custom xml entry", CustomXmlEntry{"customXml/item1.xml", 18446744073709551615ull},
           R"({"path":"customXml/item1.xml","byte_size":18446744073709551615})"),
    golden("comment, defaults", Comment{}, R"({"id":"","author":"","text":""})"),
    golden("comment, all fields", full_comment(), std::string(kFullComment)),
    golden("footnote", Footnote{4294967295u, "linha 1\nlinha 2"}, R"({"id":4294967295,"text":"linha 1\nlinha 2"})"),
    golden("endnote, defaults", Endnote{}, R"({"id":0,"text":""})"),
    golden("format change, defaults", FormatChangeAnchor{}, R"({"paragraph_index":0,"raw_xml":""})"),
    golden("format change, all fields", FormatChangeAnchor{3, 0, "Ana", "2024-01-01T00:00:00Z", "<w:rPrChange/>"},
           R"({"paragraph_index":3,"run_index":0,"author":"Ana","timestamp_utc":"2024-01-01T00:00:00Z",)"
           R"("raw_xml":"<w:rPrChange/>"})"),
    golden("core properties, defaults", CorePropertiesEdit{}, "{}"),
    golden("core properties, all fields", CorePropertiesEdit{"", "Ana", "s", "k", "d"},
           R"({"title":"","creator":"Ana","subject":"s","keywords":"k","description":"d"})"),
    golden("document, defaults", Document{}, R"({"blocks":[]})")));

// ---- edge cases: input read from the parsed tree, written back, or the exact error ----

struct TreeCase {
    const char* what;
    std::function<std::string(std::string_view)> read;
    std::string input;
    std::string expected;
    friend void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.what << ": " << c.input.substr(0, 80); }
};

class DocumentRecordReads : public ::testing::TestWithParam<TreeCase> {};
TEST_P(DocumentRecordReads, GiveTheRecordOrTheExactError) {
    EXPECT_EQ(GetParam().read(GetParam().input), GetParam().expected);
}

// A document holding only one key beside its body.
std::string doc(std::string_view key, std::string_view value) {
    return R"({"blocks":[],")" + std::string(key) + "\":" + std::string(value) + "}";
}

const auto props = from_tree<SectionProperties>;
const auto opt_borders = from_tree<std::optional<PageBorders>>;
const auto sections = from_tree<std::vector<Section>>;
const auto variants = from_tree<HeaderFooterVariants>;
const auto document = from_tree<Document>;

const std::string kDefaultPageWith1440 =
    R"({"page_size":{"width_twips":11906,"height_twips":16838},)"
    R"("margins":{"top_twips":1440,"right_twips":1440,"bottom_twips":1440,"left_twips":1440},"orientation":"portrait"})";

INSTANTIATE_TEST_SUITE_P(SectionProperties, DocumentRecordReads, ::testing::Values(
    TreeCase{"empty object", props, "{}", default_page()},
    TreeCase{"empty array", props, "[]", default_page()},
    TreeCase{"margins without the three defaults", props,
             R"({"margins":{"top_twips":1440,"right_twips":1440,"bottom_twips":1440,"left_twips":1440}})",
             kDefaultPageWith1440},
    TreeCase{"short margins array", props, R"({"margins":[1440,1440,1440]})",
             "invalid length 3, expected struct PageMargins with 7 elements"},
    TreeCase{"margins null", props, R"({"margins":null})", "invalid type: null, expected struct PageMargins"},
    TreeCase{"page size array", props, R"({"page_size":[12240,15840]})",
             page_with(R"("page_size":{"width_twips":12240,"height_twips":15840})", "portrait", "")},
    TreeCase{"page size short array", props, R"({"page_size":[12240]})",
             "invalid length 1, expected struct PageSize with 2 elements"},
    TreeCase{"page size without height", props, R"({"page_size":{"width_twips":12240}})",
             "missing field `height_twips`"},
    TreeCase{"orientation one-key object", props, R"({"orientation":{"landscape":null}})",
             page_with(kA4, "landscape", "")},
    TreeCase{"orientation capitalised", props, R"({"orientation":"Landscape"})",
             "unknown variant `Landscape`, expected `portrait` or `landscape`"},
    TreeCase{"orientation object with a map", props, R"({"orientation":{"landscape":{}}})",
             "invalid type: map, expected unit"},
    TreeCase{"orientation null", props, R"({"orientation":null})", "invalid type: null, expected string or map"},
    TreeCase{"section start", props, R"({"section_start":"odd_page"})", default_page(R"(,"section_start":"odd_page")")},
    TreeCase{"section start null", props, R"({"section_start":null})", default_page()},
    TreeCase{"section start in the file's spelling", props, R"({"section_start":"oddPage"})",
             "unknown variant `oddPage`, expected one of `next_page`, `continuous`, `even_page`, `odd_page`, "
             "`next_column`"},
    TreeCase{"columns 2.0", props, R"({"columns":2.0})", "invalid type: floating point `2.0`, expected u32"},
    TreeCase{"columns -1", props, R"({"columns":-1})", "invalid value: integer `-1`, expected u32"},
    TreeCase{"columns as text", props, R"({"columns":"2"})", "invalid type: string \"2\", expected u32"},
    TreeCase{"columns 1 is left out", props, R"({"columns":1})", default_page()},
    TreeCase{"title page null", props, R"({"title_pg":null})", "invalid type: null, expected a boolean"},
    TreeCase{"title page 1", props, R"({"title_pg":1})", "invalid type: integer `1`, expected a boolean"},
    TreeCase{"line numbering empty", props, R"({"line_numbering":{}})",
             default_page(R"(,"line_numbering":{"restart":"continuous"})")},
    TreeCase{"line numbering array", props, R"({"line_numbering":[5,1,null,"new_page"]})",
             default_page(R"(,"line_numbering":{"count_by":5,"start":1,"restart":"new_page"})")},
    TreeCase{"line numbering restart in the file's spelling", props, R"({"line_numbering":{"restart":"newPage"}})",
             "unknown variant `newPage`, expected one of `continuous`, `new_page`, `new_section`"},
    TreeCase{"line numbering restart null", props, R"({"line_numbering":{"restart":null}})",
             "invalid type: null, expected string or map"},
    TreeCase{"columns layout without count", props, R"({"columns_layout":{}})", "missing field `count`"},
    TreeCase{"columns layout count only", props, R"({"columns_layout":{"count":2}})",
             default_page(R"(,"columns_layout":{"count":2})")},
    TreeCase{"columns layout with two forms of column", props,
             R"({"columns_layout":{"count":2,"cols":[[4000],{"width_twips":5000,"space_twips":360}]}})",
             default_page(R"(,"columns_layout":{"count":2,"cols":[{"width_twips":4000},)"
                          R"({"width_twips":5000,"space_twips":360}]})")},
    TreeCase{"columns layout cols null", props, R"({"columns_layout":{"count":2,"cols":null}})",
             "invalid type: null, expected a sequence"},
    TreeCase{"columns layout separator null", props, R"({"columns_layout":{"count":2,"separator":null}})",
             "invalid type: null, expected a boolean"},
    TreeCase{"column without width", props, R"({"columns_layout":{"count":2,"cols":[[4000],{"space_twips":1}]}})",
             "missing field `width_twips`"},
    TreeCase{"raw xml as a number", props, R"({"page_size_raw_xml":5})", "invalid type: integer `5`, expected a string"},
    TreeCase{"raw xml empty stays", props, R"({"page_size_raw_xml":""})", default_page(R"(,"page_size_raw_xml":"")")},
    TreeCase{"array of 14", props,
             R"([{"width_twips":1,"height_twips":2},[1,2,3,4],"portrait",1,false,null,null,null,null,null,null,null,null,1])",
             "invalid length 14, expected fewer elements in array"},
    TreeCase{"array with title page null", props, R"([{"width_twips":1,"height_twips":2},[1,2,3,4],"portrait",1,null])",
             "invalid type: null, expected a boolean"},
    TreeCase{"array with page borders null", props,
             R"([{"width_twips":1,"height_twips":2},[1,2,3,4],"portrait",1,false,null])",
             R"({"page_size":{"width_twips":1,"height_twips":2},)"
             R"("margins":{"top_twips":1,"right_twips":2,"bottom_twips":3,"left_twips":4},"orientation":"portrait"})"},
    TreeCase{"first faulty key in byte order", props, R"({"orientation":null,"columns":-1})",
             "invalid value: integer `-1`, expected u32"},
    TreeCase{"record null", props, "null", "invalid type: null, expected struct SectionProperties"}));

INSTANTIATE_TEST_SUITE_P(PageBorders, DocumentRecordReads, ::testing::Values(
    TreeCase{"empty object", opt_borders, "{}", "{}"},
    TreeCase{"empty array", opt_borders, "[]", "{}"},
    TreeCase{"null", opt_borders, "null", "null"},
    TreeCase{"offset from text", opt_borders, R"({"offset_from":"text"})", R"({"offset_from":"text"})"},
    TreeCase{"offset from page is left out", opt_borders, R"({"offset_from":"page"})", "{}"},
    TreeCase{"offset capitalised", opt_borders, R"({"offset_from":"Text"})",
             "unknown variant `Text`, expected `page` or `text`"},
    TreeCase{"offset one-key object", opt_borders, R"({"offset_from":{"text":null}})", R"({"offset_from":"text"})"},
    TreeCase{"offset null", opt_borders, R"({"offset_from":null})", "invalid type: null, expected string or map"},
    TreeCase{"offset object of two keys", opt_borders, R"({"offset_from":{"page":null,"text":null}})",
             "invalid value: map, expected map with a single key"},
    TreeCase{"top null", opt_borders, R"({"top":null})", "{}"},
    TreeCase{"edge with defaults", opt_borders, R"({"bottom":{"style":"double","width_eighths_pt":24,"color":"auto"}})",
             R"({"bottom":{"style":"double","width_eighths_pt":24,"color":"auto"}})"},
    TreeCase{"edge without width", opt_borders, R"({"bottom":{"style":"double","color":"auto"}})",
             "missing field `width_eighths_pt`"},
    TreeCase{"edge array of three", opt_borders, R"({"left":["single",8,"auto"]})",
             R"({"left":{"style":"single","width_eighths_pt":8,"color":"auto"}})"},
    TreeCase{"edge array of two", opt_borders, R"({"left":["single",8]})",
             "invalid length 2, expected struct PageBorderEdge with 5 elements"},
    TreeCase{"edge array of six", opt_borders, R"({"left":["single",8,"",0,"",1]})",
             "invalid length 6, expected fewer elements in array"},
    TreeCase{"edge with an empty colour and a free style", opt_borders, R"({"left":["apples",8,""]})",
             R"({"left":{"style":"apples","width_eighths_pt":8,"color":""}})"},
    TreeCase{"edge space 31", opt_borders, R"({"right":["single",8,"auto",31]})",
             R"({"right":{"style":"single","width_eighths_pt":8,"color":"auto","space":31}})"},
    TreeCase{"edge space 300", opt_borders, R"({"right":["single",8,"auto",300]})",
             "invalid value: integer `300`, expected u8"},
    TreeCase{"edge extra attributes null", opt_borders, R"({"right":["single",8,"auto",0,null]})",
             "invalid type: null, expected a string"},
    TreeCase{"extra attributes null", opt_borders, R"({"extra_attrs":null})", "invalid type: null, expected a string"},
    TreeCase{"array of seven", opt_borders, "[null,null,null,null,\"page\",\"\",1]",
             "invalid length 7, expected fewer elements in array"},
    TreeCase{"a number", opt_borders, "3", "invalid type: integer `3`, expected struct PageBorders"}));

const std::string kSectionNoColumns = R"({"properties":)" + default_page(R"(,"columns":0)") + "}";

INSTANTIATE_TEST_SUITE_P(SectionsAndVariants, DocumentRecordReads, ::testing::Values(
    TreeCase{"no sections", sections, "[]", "[]"},
    TreeCase{"sections null", sections, "null", "invalid type: null, expected a sequence"},
    TreeCase{"sections object", sections, "{}", "invalid type: map, expected a sequence"},
    TreeCase{"section without properties", sections, "[{}]", "[" + kSectionNoColumns + "]"},
    TreeCase{"section as an empty array", sections, "[[]]", "[" + kSectionNoColumns + "]"},
    TreeCase{"section with empty properties", sections, R"([{"properties":{}}])",
             R"([{"properties":)" + default_page() + "}]"},
    TreeCase{"properties null", sections, R"([{"properties":null}])",
             "invalid type: null, expected struct SectionProperties"},
    TreeCase{"headers null", sections, R"([{"headers":null}])", "invalid type: null, expected a sequence"},
    TreeCase{"section array of four", sections, "[[{}, [], [], 1]]", "invalid length 4, expected fewer elements in array"},
    TreeCase{"section a number", sections, "[1]", "invalid type: integer `1`, expected struct Section"},
    TreeCase{"reference with all keys", sections, R"([{"headers":[{"kind":"first","rid":"rId8","target":"header1.xml"}]}])",
             "[" + kSectionNoColumns.substr(0, kSectionNoColumns.size() - 1) +
                 R"(,"headers":[{"kind":"first","rid":"rId8","target":"header1.xml"}]}])"},
    TreeCase{"reference array without target", sections, R"([{"footers":[["even","rId9"]]}])",
             "[" + kSectionNoColumns.substr(0, kSectionNoColumns.size() - 1) +
                 R"(,"footers":[{"kind":"even","rid":"rId9"}]}])"},
    TreeCase{"reference array of one", sections, R"([{"footers":[["even"]]}])",
             "invalid length 1, expected struct SectionHeaderFooter with 3 elements"},
    TreeCase{"reference target null", sections, R"([{"footers":[{"kind":"even","rid":"r","target":null}]}])",
             "invalid type: null, expected a string"},
    TreeCase{"reference rid null", sections, R"([{"footers":[{"kind":"even","rid":null}]}])",
             "invalid type: null, expected a string"},
    TreeCase{"reference without rid", sections, R"([{"footers":[{"kind":"even"}]}])", "missing field `rid`"},
    TreeCase{"reference without kind and rid", sections, R"([{"footers":[{}]}])", "missing field `kind`"},
    TreeCase{"reference kind odd", sections, R"([{"footers":[["odd","r"]]}])",
             "unknown variant `odd`, expected one of `default`, `first`, `even`"},
    TreeCase{"reference kind one-key object", sections, R"([{"footers":[[{"first":null},"r"]]}])",
             "[" + kSectionNoColumns.substr(0, kSectionNoColumns.size() - 1) +
                 R"(,"footers":[{"kind":"first","rid":"r"}]}])"},
    TreeCase{"variants empty object", variants, "{}", R"({"default":[],"first":[],"even":[]})"},
    TreeCase{"variants empty array", variants, "[]", R"({"default":[],"first":[],"even":[]})"},
    TreeCase{"variants even only", variants, R"({"even":[]})", R"({"default":[],"first":[],"even":[]})"},
    TreeCase{"variants list null", variants, R"({"first":null})", "invalid type: null, expected a sequence"},
    TreeCase{"variants unknown key skipped", variants, R"({"evenpage":[1]})", R"({"default":[],"first":[],"even":[]})"},
    TreeCase{"variants array of four", variants, "[[],[],[],[]]", "invalid length 4, expected fewer elements in array"},
    TreeCase{"variants null", variants, "null", "invalid type: null, expected struct HeaderFooterVariants"},
    TreeCase{"variants with a faulty block", variants, R"({"default":[{"type":"page_break","value":{}}]})",
             "invalid type: map, expected unit variant Block::PageBreak"}));

const auto styles = from_tree<std::vector<StyleDefinition>>;
const auto cascade = from_tree<StyleCascade>;
const auto defaults = from_tree<std::optional<DocDefaults>>;
const auto preamble = from_tree<std::optional<StylesPreamble>>;

INSTANTIATE_TEST_SUITE_P(Styles, DocumentRecordReads, ::testing::Values(
    TreeCase{"style with an id only", styles, R"([{"style_id":"Normal"}])", R"([{"style_id":"Normal","style_type":"paragraph"}])"},
    TreeCase{"style name null", styles, R"([{"style_id":"Title","name":null}])", "invalid type: null, expected a string"},
    TreeCase{"style based on null", styles, R"([{"style_id":"Title","based_on":null}])",
             R"([{"style_id":"Title","style_type":"paragraph"}])"},
    TreeCase{"style based on empty text", styles, R"([{"style_id":"Title","based_on":""}])",
             R"([{"style_id":"Title","style_type":"paragraph","based_on":""}])"},
    TreeCase{"style without id", styles, R"([{"style_type":"paragraph"}])", "missing field `style_id`"},
    TreeCase{"style type capitalised", styles, R"([{"style_id":"a","style_type":"Paragraph"}])",
             "unknown variant `Paragraph`, expected one of `paragraph`, `character`, `table`, `numbering`"},
    TreeCase{"style type one-key object", styles, R"([{"style_id":"a","style_type":{"table":null}}])",
             R"([{"style_id":"a","style_type":"table"}])"},
    TreeCase{"style type null", styles, R"([{"style_id":"a","style_type":null}])",
             "invalid type: null, expected string or map"},
    TreeCase{"style default false is left out", styles, R"([{"style_id":"a","default":false}])",
             R"([{"style_id":"a","style_type":"paragraph"}])"},
    TreeCase{"style as an array", styles, R"([["a","numbering",true]])",
             R"([{"style_id":"a","style_type":"numbering","default":true}])"},
    TreeCase{"style empty array", styles, "[[]]", "invalid length 0, expected struct StyleDefinition with 10 elements"},
    TreeCase{"style array of eleven", styles, R"([["a","table",false,false,"",null,null,null,null,"",1]])",
             "invalid length 11, expected fewer elements in array"},
    TreeCase{"style a string", styles, R"(["Normal"])", "invalid type: string \"Normal\", expected struct StyleDefinition"},
    TreeCase{"style list null", styles, "null", "invalid type: null, expected a sequence"},
    TreeCase{"cascade in byte order", cascade, R"({"Normal":{},"Heading1":{},"Caption":{}})",
             R"({"Caption":{},"Heading1":{},"Normal":{}})"},
    TreeCase{"cascade empty", cascade, "{}", "{}"},
    TreeCase{"cascade null", cascade, "null", "invalid type: null, expected a map"},
    TreeCase{"cascade bold and size", cascade, R"({"Heading1":{"bold":true,"size":32}})",
             R"({"Heading1":{"bold":true,"size":32}})"},
    TreeCase{"cascade format as empty array", cascade, R"({"Normal":[]})", R"({"Normal":{}})"},
    TreeCase{"cascade format null", cascade, R"({"Normal":null})", "invalid type: null, expected struct StyleFormat"},
    TreeCase{"cascade spacing null and alignment object", cascade, R"({"N":{"spacing":null,"alignment":{"center":null}}})",
             R"({"N":{"alignment":"center"}})"},
    TreeCase{"cascade spacing before only", cascade, R"({"N":{"spacing":{"before_twips":240}}})",
             R"({"N":{"spacing":{"before_twips":240}}})"},
    TreeCase{"cascade format of ten elements", cascade,
             R"({"N":[{"left":1},[240],true,false,true,false,32,"000000","Arial","right"]})",
             R"({"N":{"indent":{"left":1},"spacing":{"before_twips":240},"contextual_spacing":true,"keep_next":false,)"
             R"("bold":true,"italic":false,"size":32,"color":"000000","font_family":"Arial","alignment":"right"}})"},
    TreeCase{"cascade format of eleven elements", cascade, R"({"N":[null,null,null,null,null,null,null,null,null,null,1]})",
             "invalid length 11, expected fewer elements in array"},
    TreeCase{"cascade bold as 1", cascade, R"({"N":{"bold":1}})", "invalid type: integer `1`, expected a boolean"},
    TreeCase{"cascade bold as text", cascade, R"({"N":{"bold":"true"}})", "invalid type: string \"true\", expected a boolean"},
    TreeCase{"cascade size 65536", cascade, R"({"N":{"size":65536}})", "invalid value: integer `65536`, expected u16"},
    TreeCase{"cascade colour a number", cascade, R"({"N":{"color":0}})", "invalid type: integer `0`, expected a string"},
    TreeCase{"cascade empty style id", cascade, R"({"":{"italic":true}})", R"({"":{"italic":true}})"},
    TreeCase{"defaults two fields", defaults, R"({"font_family":"Calibri","size_half_points":22})",
             R"({"font_family":"Calibri","size_half_points":22})"},
    TreeCase{"defaults array", defaults, "[null,22]", R"({"size_half_points":22})"},
    TreeCase{"defaults null", defaults, "null", "null"},
    TreeCase{"defaults array of six", defaults, "[null,null,null,null,null,null]",
             "invalid length 6, expected fewer elements in array"},
    TreeCase{"defaults line rule in other case", defaults, R"({"line_rule":"AtLeast"})",
             "unknown variant `AtLeast`, expected one of `auto`, `exact`, `atLeast`"},
    TreeCase{"defaults a string", defaults, R"("x")", "invalid type: string \"x\", expected struct DocDefaults"},
    TreeCase{"preamble all null", preamble, R"({"latent_styles_xml":null})", "{}"},
    TreeCase{"preamble array of four", preamble, R"(["a","b","c","d"])", "invalid length 4, expected fewer elements in array"}));

INSTANTIATE_TEST_SUITE_P(Numbering, DocumentRecordReads, ::testing::Values(
    TreeCase{"empty table is left out", document, doc("numbering", "{}"), R"({"blocks":[]})"},
    TreeCase{"id without levels", document, doc("numbering", R"({"5":[]})"), doc("numbering", R"({"5":[]})")},
    TreeCase{"one level", document, doc("numbering", R"({"1":[{"level":0,"format":"decimal","text":"%1","start":1}]})"),
             doc("numbering", R"({"1":[{"level":0,"format":"decimal","text":"%1","start":1}]})")},
    TreeCase{"level as an array", document, doc("numbering", R"({"1":[[0,"decimal","%1",1]]})"),
             doc("numbering", R"({"1":[{"level":0,"format":"decimal","text":"%1","start":1}]})")},
    TreeCase{"level array of three", document, doc("numbering", R"({"1":[[0,"decimal","%1"]]})"),
             "invalid length 3, expected struct NumberingLevel with 7 elements"},
    TreeCase{"level array of seven", document, doc("numbering", R"({"1":[[0,"decimal","%1",1,null,"tab",0]]})"),
             doc("numbering", R"({"1":[{"level":0,"format":"decimal","text":"%1","start":1,"suffix":"tab","restart":0}]})")},
    TreeCase{"level array of eight", document, doc("numbering", R"({"1":[[0,"decimal","%1",1,null,null,null,1]]})"),
             "invalid length 8, expected fewer elements in array"},
    TreeCase{"ids in numeric order", document, doc("numbering", R"({"10":[],"9":[],"2":[]})"),
             doc("numbering", R"({"2":[],"9":[],"10":[]})")},
    TreeCase{"id zero", document, doc("numbering", R"({"0":[]})"), doc("numbering", R"({"0":[]})")},
    TreeCase{"largest id", document, doc("numbering", R"({"18446744073709551615":[]})"),
             doc("numbering", R"({"18446744073709551615":[]})")},
    TreeCase{"id past the largest", document, doc("numbering", R"({"18446744073709551616":[]})"),
             "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
    TreeCase{"leading zero", document, doc("numbering", R"({"01":[]})"), "invalid number"},
    TreeCase{"plus sign", document, doc("numbering", R"({"+1":[]})"), "invalid value: expected key to be a number in quotes"},
    TreeCase{"negative", document, doc("numbering", R"({"-1":[]})"), "invalid value: integer `-1`, expected u64"},
    TreeCase{"minus zero", document, doc("numbering", R"({"-0":[]})"), "invalid type: floating point `-0.0`, expected u64"},
    TreeCase{"fraction", document, doc("numbering", R"({"1.5":[]})"), "invalid type: floating point `1.5`, expected u64"},
    TreeCase{"one point zero", document, doc("numbering", R"({"1.0":[]})"), "invalid type: floating point `1.0`, expected u64"},
    TreeCase{"exponent", document, doc("numbering", R"({"1e3":[]})"), "invalid type: floating point `1000.0`, expected u64"},
    TreeCase{"a word", document, doc("numbering", R"({"one":[]})"), "invalid value: expected key to be a number in quotes"},
    TreeCase{"empty key", document, doc("numbering", R"({"":[]})"), "invalid value: expected key to be a number in quotes"},
    TreeCase{"space before", document, doc("numbering", R"({" 1":[]})"), "invalid value: expected key to be a number in quotes"},
    TreeCase{"space after", document, doc("numbering", R"({"1 ":[]})"), "invalid value: expected key to be a number in quotes"},
    TreeCase{"levels null", document, doc("numbering", R"({"1":null})"), "invalid type: null, expected a sequence"},
    TreeCase{"table null", document, doc("numbering", "null"), "invalid type: null, expected a map"},
    TreeCase{"level without start", document, doc("numbering", R"({"1":[{"level":0,"format":"","text":""}]})"),
             "missing field `start`"},
    TreeCase{"level 256", document, doc("numbering", R"({"1":[[256,"","",1]]})"), "invalid value: integer `256`, expected u8"},
    TreeCase{"start -1", document, doc("numbering", R"({"1":[[0,"","",-1]]})"), "invalid value: integer `-1`, expected u32"},
    TreeCase{"format null", document, doc("numbering", R"({"1":[[0,null,"",1]]})"), "invalid type: null, expected a string"},
    TreeCase{"suffix and restart null", document,
             doc("numbering", R"({"1":[{"level":0,"format":"bullet","text":"","start":1,"suffix":null,"restart":null}]})"),
             doc("numbering", R"({"1":[{"level":0,"format":"bullet","text":"","start":1}]})")}));

const auto watermark = from_tree<std::optional<WatermarkStyle>>;
const auto hyphenation = from_tree<std::optional<DocumentHyphenation>>;
const auto protection = from_tree<std::optional<DocumentProtection>>;
const auto bibliography = from_tree<std::vector<BibEntry>>;
const auto custom_xml = from_tree<std::vector<CustomXmlEntry>>;

INSTANTIATE_TEST_SUITE_P(Settings, DocumentRecordReads, ::testing::Values(
    TreeCase{"watermark style null", watermark, "null", "null"},
    TreeCase{"watermark style empty", watermark, "{}", "{}"},
    TreeCase{"watermark style array", watermark, R"([null,"FF0000"])", R"({"color":"FF0000"})"},
    TreeCase{"watermark style array of five", watermark, "[null,null,null,false,1]",
             "invalid length 5, expected fewer elements in array"},
    TreeCase{"opacity 255", watermark, R"({"opacity_pct":255})", R"({"opacity_pct":255})"},
    TreeCase{"opacity 256", watermark, R"({"opacity_pct":256})", "invalid value: integer `256`, expected u8"},
    TreeCase{"opacity -1", watermark, R"({"opacity_pct":-1})", "invalid value: integer `-1`, expected u8"},
    TreeCase{"opacity 50.0", watermark, R"({"opacity_pct":50.0})", "invalid type: floating point `50.0`, expected u8"},
    TreeCase{"horizontal null", watermark, R"({"horizontal":null})", "invalid type: null, expected a boolean"},
    TreeCase{"watermark style a number", watermark, "1", "invalid type: integer `1`, expected struct WatermarkStyle"},
    TreeCase{"hyphenation zone only", hyphenation, R"({"hyphenation_zone_twips":360})",
             R"({"auto_hyphenation":false,"hyphenation_zone_twips":360,"do_not_hyphenate_caps":false})"},
    TreeCase{"hyphenation negative zone", hyphenation, R"({"hyphenation_zone_twips":-720})",
             R"({"auto_hyphenation":false,"hyphenation_zone_twips":-720,"do_not_hyphenate_caps":false})"},
    TreeCase{"hyphenation flag null", hyphenation, R"({"auto_hyphenation_present":null})",
             "invalid type: null, expected a boolean"},
    TreeCase{"hyphenation array of six", hyphenation, "[false,null,false,false,false,false]",
             "invalid length 6, expected fewer elements in array"},
    TreeCase{"protection edit only", protection, R"({"edit":"forms"})", R"({"edit":"forms","enforced":false})"},
    TreeCase{"protection without edit", protection, R"({"enforced":true})", "missing field `edit`"},
    TreeCase{"protection edit in the file's spelling", protection, R"({"edit":"readOnly"})",
             "unknown variant `readOnly`, expected one of `read_only`, `comments`, `tracked_changes`, `forms`"},
    TreeCase{"protection edit one-key object", protection, R"({"edit":{"comments":null}})",
             R"({"edit":"comments","enforced":false})"},
    TreeCase{"protection edit one-key object with true", protection, R"({"edit":{"comments":true}})",
             "invalid type: boolean `true`, expected unit"},
    TreeCase{"protection edit one-key object with 1", protection, R"({"edit":{"comments":1}})",
             "invalid type: integer `1`, expected unit"},
    TreeCase{"protection edit empty object", protection, R"({"edit":{}})",
             "invalid value: map, expected map with a single key"},
    TreeCase{"protection edit a number", protection, R"({"edit":2})", "invalid type: integer `2`, expected string or map"},
    TreeCase{"protection password is never written", protection, R"({"edit":"forms","set_password":"segredo"})",
             R"({"edit":"forms","enforced":false})"},
    TreeCase{"protection password a number", protection, R"({"edit":"forms","set_password":1})",
             "invalid type: integer `1`, expected a string"},
    TreeCase{"protection raw attributes null", protection, R"({"edit":"forms","raw_attrs":null})",
             "invalid type: null, expected a string"},
    TreeCase{"protection raw attributes empty", protection, R"({"edit":"forms","raw_attrs":""})",
             R"({"edit":"forms","enforced":false})"},
    TreeCase{"protection array", protection, R"(["tracked_changes",true])", R"({"edit":"tracked_changes","enforced":true})"},
    TreeCase{"protection array with password", protection, R"(["comments",false,"a=\"1\"","x"])",
             R"({"edit":"comments","enforced":false,"raw_attrs":"a=\"1\""})"},
    TreeCase{"protection empty array", protection, "[]", "invalid length 0, expected struct DocumentProtection with 4 elements"},
    TreeCase{"protection array of five", protection, R"(["forms",false,"",null,1])",
             "invalid length 5, expected fewer elements in array"},
    TreeCase{"protection a string", protection, R"("forms")", "invalid type: string \"forms\", expected struct DocumentProtection"},
    TreeCase{"protection null", protection, "null", "null"},
    TreeCase{"bibliography entry required only", bibliography, R"([{"id":"a","authors":"b","year":"2021","title":"t"}])",
             R"([{"id":"a","type":"book","authors":"b","year":"2021","title":"t"}])"},
    TreeCase{"bibliography entry without year", bibliography, R"([{"id":"a","authors":"b","title":"t"}])",
             "missing field `year`"},
    TreeCase{"bibliography year as a number", bibliography, R"([{"id":"a","authors":"b","year":2021,"title":"t"}])",
             "invalid type: integer `2021`, expected a string"},
    TreeCase{"bibliography type capitalised", bibliography, R"([["a","Book","b","y","t"]])",
             "unknown variant `Book`, expected one of `book`, `article`, `website`, `other`"},
    TreeCase{"bibliography type null", bibliography, R"([["a",null,"b","y","t"]])",
             "invalid type: null, expected string or map"},
    TreeCase{"bibliography type one-key object", bibliography, R"([["a",{"website":null},"b","y","t"]])",
             R"([{"id":"a","type":"website","authors":"b","year":"y","title":"t"}])"},
    TreeCase{"bibliography array of five", bibliography, R"([["a","article","b","y","t"]])",
             R"([{"id":"a","type":"article","authors":"b","year":"y","title":"t"}])"},
    TreeCase{"bibliography array with publisher null", bibliography, R"([["a","article","b","y","t",null]])",
             R"([{"id":"a","type":"article","authors":"b","year":"y","title":"t"}])"},
    TreeCase{"bibliography array of four", bibliography, R"([["a","article","b","y"]])",
             "invalid length 4, expected struct BibEntry with 6 elements"},
    TreeCase{"bibliography array of seven", bibliography, R"([["a","article","b","y","t",null,1]])",
             "invalid length 7, expected fewer elements in array"},
    TreeCase{"bibliography null", bibliography, "null", "invalid type: null, expected a sequence"},
    TreeCase{"bibliography with a bad second entry", bibliography, R"([["a","book","b","y","t"],{},["c","book","b","y","t"]])",
             "missing field `id`"},
    TreeCase{"custom xml array", custom_xml, R"([["customXml/item1.xml",2048]])",
             R"([{"path":"customXml/item1.xml","byte_size":2048}])"},
    TreeCase{"custom xml size -1", custom_xml, R"([["p",-1]])", "invalid value: integer `-1`, expected u64"},
    TreeCase{"custom xml size 10.5", custom_xml, R"([["p",10.5]])", "invalid type: floating point `10.5`, expected u64"},
    TreeCase{"custom xml without size", custom_xml, R"([{"path":"p"}])", "missing field `byte_size`"},
    TreeCase{"custom xml array of one", custom_xml, R"([["p"]])", "invalid length 1, expected struct CustomXmlEntry with 2 elements"},
    TreeCase{"custom xml array of three", custom_xml, R"([["p",1,2]])", "invalid length 3, expected fewer elements in array"}));

const auto comments = from_tree<std::vector<Comment>>;
const auto footnotes = from_tree<std::vector<Footnote>>;
const auto endnotes = from_tree<std::vector<Endnote>>;
const auto changes = from_tree<std::vector<FormatChangeAnchor>>;

INSTANTIATE_TEST_SUITE_P(NotesAndComments, DocumentRecordReads, ::testing::Values(
    TreeCase{"comments empty", comments, "[]", "[]"},
    TreeCase{"comments an object", comments, "{}", "invalid type: map, expected a sequence"},
    TreeCase{"comment required only", comments, R"([{"id":"1","author":"Ana","text":"t"}])",
             R"([{"id":"1","author":"Ana","text":"t"}])"},
    TreeCase{"comment without author", comments, R"([{"id":"1","text":"t"}])", "missing field `author`"},
    TreeCase{"comment without id and text", comments, R"([{"author":"a"}])", "missing field `id`"},
    TreeCase{"comment date null", comments, R"([{"id":"1","author":"a","text":"t","date":null}])",
             "invalid type: null, expected a string"},
    TreeCase{"comment resolved null", comments, R"([{"id":"1","author":"a","text":"t","resolved":null}])",
             "invalid type: null, expected a boolean"},
    TreeCase{"comment created at null", comments, R"([{"id":"1","author":"a","text":"t","created_at":null}])",
             "invalid type: null, expected u64"},
    TreeCase{"comment parent and offset null", comments,
             R"([{"id":"2","author":"a","text":"t","parent_id":null,"start_offset":null}])",
             R"([{"id":"2","author":"a","text":"t"}])"},
    TreeCase{"comment reply", comments, R"([{"id":"2","author":"a","text":"t","parent_id":"1"}])",
             R"([{"id":"2","author":"a","text":"t","parent_id":"1"}])"},
    TreeCase{"comment offset -1", comments, R"([{"id":"1","author":"a","text":"t","start_offset":-1}])",
             "invalid value: integer `-1`, expected u64"},
    TreeCase{"comment offset 2.0", comments, R"([{"id":"1","author":"a","text":"t","start_offset":2.0}])",
             "invalid type: floating point `2.0`, expected u64"},
    TreeCase{"comment largest creation time", comments,
             R"([{"id":"1","author":"a","text":"t","created_at":18446744073709551615}])",
             R"([{"id":"1","author":"a","text":"t","created_at":18446744073709551615}])"},
    TreeCase{"comment array of four", comments, R"([["1","a","d","t"]])", R"([{"id":"1","author":"a","date":"d","text":"t"}])"},
    TreeCase{"comment array of three", comments, R"([["1","a","d"]])",
             "invalid length 3, expected struct Comment with 12 elements"},
    TreeCase{"comment array of two", comments, R"([["1","a"]])", "invalid length 3, expected struct Comment with 12 elements"},
    TreeCase{"comment array of one", comments, R"([["1"]])", "invalid length 1, expected struct Comment with 12 elements"},
    TreeCase{"comment array of thirteen", comments, R"([["1","a","","t",null,"",null,null,null,null,false,0,1]])",
             "invalid length 13, expected fewer elements in array"},
    TreeCase{"comment a string", comments, R"(["c"])", "invalid type: string \"c\", expected struct Comment"},
    TreeCase{"footnote keeps a line feed", footnotes, R"([{"id":1,"text":"a\nb"}])", R"([{"id":1,"text":"a\nb"}])"},
    TreeCase{"footnote array", footnotes, R"([[2,"t"]])", R"([{"id":2,"text":"t"}])"},
    TreeCase{"footnote array of one", footnotes, "[[2]]", "invalid length 1, expected struct Footnote with 2 elements"},
    TreeCase{"footnote array of three", footnotes, R"([[2,"t",3]])", "invalid length 3, expected fewer elements in array"},
    TreeCase{"footnote id 4294967296", footnotes, R"([[4294967296,"t"]])", "invalid value: integer `4294967296`, expected u32"},
    TreeCase{"footnote id 1.0", footnotes, R"([[1.0,"t"]])", "invalid type: floating point `1.0`, expected u32"},
    TreeCase{"footnote without text", footnotes, R"([{"id":1}])", "missing field `text`"},
    TreeCase{"footnote without both", footnotes, "[{}]", "missing field `id`"},
    TreeCase{"footnote unknown key and same ids", footnotes, R"([{"id":1,"text":"a","x":[]},{"id":1,"text":"b"}])",
             R"([{"id":1,"text":"a"},{"id":1,"text":"b"}])"},
    TreeCase{"footnotes an object", footnotes, "{}", "invalid type: map, expected a sequence"},
    TreeCase{"endnote array of none", endnotes, "[[]]", "invalid length 0, expected struct Endnote with 2 elements"},
    TreeCase{"endnote id -1", endnotes, R"([{"id":-1,"text":"t"}])", "invalid value: integer `-1`, expected u32"},
    TreeCase{"format change required only", changes, R"([{"paragraph_index":3,"raw_xml":"<w:pPrChange/>"}])",
             R"([{"paragraph_index":3,"raw_xml":"<w:pPrChange/>"}])"},
    TreeCase{"format change author null", changes, R"([{"paragraph_index":3,"raw_xml":"","author":null}])",
             "invalid type: null, expected a string"},
    TreeCase{"format change run index null", changes, R"([{"paragraph_index":3,"raw_xml":"","run_index":null}])",
             R"([{"paragraph_index":3,"raw_xml":""}])"},
    TreeCase{"format change index -1", changes, R"([{"paragraph_index":-1,"raw_xml":""}])",
             "invalid value: integer `-1`, expected u64"},
    TreeCase{"format change index 2.5", changes, R"([{"paragraph_index":2.5,"raw_xml":""}])",
             "invalid type: floating point `2.5`, expected u64"},
    TreeCase{"format change short array", changes, R"([[3,0,"a"]])",
             "invalid length 4, expected struct FormatChangeAnchor with 5 elements"}));

INSTANTIATE_TEST_SUITE_P(DocumentRecord, DocumentRecordReads, ::testing::Values(
    TreeCase{"blocks only", document, R"({"blocks":[]})", R"({"blocks":[]})"},
    TreeCase{"no blocks", document, "{}", "missing field `blocks`"},
    TreeCase{"no blocks after every other key read", document, R"({"columns":2,"watermark":"x","numbering":{}})",
             "missing field `blocks`"},
    TreeCase{"faulty key before blocks is missed", document, R"({"columns":-1})", "invalid value: integer `-1`, expected u32"},
    TreeCase{"empty array", document, "[]", "invalid length 0, expected struct Document with 29 elements"},
    TreeCase{"array of an empty body", document, "[[]]", R"({"blocks":[]})"},
    TreeCase{"a string", document, R"("doc")", "invalid type: string \"doc\", expected struct Document"},
    TreeCase{"blocks null", document, R"({"blocks":null})", "invalid type: null, expected a sequence"},
    TreeCase{"watermark null", document, doc("watermark", "null"), R"({"blocks":[]})"},
    TreeCase{"watermark a number", document, doc("watermark", "1"), "invalid type: integer `1`, expected a string"},
    TreeCase{"footnotes dirty null", document, doc("footnotes_dirty", "null"), "invalid type: null, expected a boolean"},
    TreeCase{"columns 1 is left out", document, doc("columns", "1"), R"({"blocks":[]})"},
    TreeCase{"columns 2", document, doc("columns", "2"), doc("columns", "2")},
    TreeCase{"columns 0", document, doc("columns", "0"), doc("columns", "0")},
    TreeCase{"columns -1", document, doc("columns", "-1"), "invalid value: integer `-1`, expected u32"},
    TreeCase{"columns 4294967296", document, doc("columns", "4294967296"),
             "invalid value: integer `4294967296`, expected u32"},
    TreeCase{"columns 1.5", document, doc("columns", "1.5"), "invalid type: floating point `1.5`, expected u32"},
    TreeCase{"variants with a first-page header", document,
             doc("header_variants", R"({"default":[],"first":[{"type":"page_break"}]})"),
             doc("header_variants", R"({"default":[],"first":[{"type":"page_break"}],"even":[]})")},
    TreeCase{"empty variants are left out", document, doc("footer_variants", R"({"default":[],"first":[],"even":[]})"),
             R"({"blocks":[]})"},
    TreeCase{"unknown key skipped", document, doc("from_a_newer_front_end", R"({"x":[null]})"), R"({"blocks":[]})"},
    TreeCase{"cascade null", document, doc("style_cascade", "null"), "invalid type: null, expected a map"},
    TreeCase{"cascade an array", document, doc("style_cascade", "[]"), "invalid type: sequence, expected a map"},
    TreeCase{"comments null", document, doc("comments", "null"), "invalid type: null, expected a sequence"},
    TreeCase{"core properties null", document, doc("core_properties", "null"), R"({"blocks":[]})"},
    TreeCase{"core properties empty", document, doc("core_properties", "{}"), doc("core_properties", "{}")},
    TreeCase{"core properties empty title", document, doc("core_properties", R"({"title":"","creator":null})"),
             doc("core_properties", R"({"title":""})")},
    TreeCase{"defaults disappear on writing", document,
             R"({"blocks":[],"headers":[],"comments":[],"footnotes_dirty":false,"columns":1,"sections":[],)"
             R"("styles":[],"style_cascade":{},"numbering":{},"protection":null,"even_and_odd_headers":false})",
             R"({"blocks":[]})"}));

// ---- the whole record ----

TEST(DocumentJson, WritesEveryKeyInOrderAndReadsItBackButThePassword) {
    const Document original = full_document();
    std::string text;
    serialize_document(text, original);

    std::size_t at = 0;
    for (const auto key : kDocumentKeys) {
        const std::string quoted = "\"" + std::string(key) + "\":";
        const std::size_t found = text.find(quoted, at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order";
        at = found + quoted.size();
    }
    EXPECT_EQ(text.find("set_password"), std::string::npos);
    EXPECT_EQ(text.find("segredo"), std::string::npos);
    EXPECT_NE(text.find(R"("numbering":{"1":[)"), std::string::npos);
    EXPECT_NE(text.find(R"(],"1000":[)"), std::string::npos);
    EXPECT_NE(text.find(R"("style_cascade":{"Heading1":)"), std::string::npos);

    const auto tree = serde::parse_json(text);
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    const auto back = deserialize_document(*tree);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    Document expected = original;
    expected.protection->set_password.reset();
    EXPECT_EQ(*back, expected);
    std::string again;
    serialize_document(again, *back);
    EXPECT_EQ(again, text);

    // The same document reads back from the text itself.
    const auto from_text = serde::from_json_text<Document>(text);
    ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
    EXPECT_EQ(*from_text, expected);
}

TEST(DocumentJson, ArrayFormTakesTheKeysByPosition) {
    std::string text;
    serialize_document(text, full_document());
    const auto tree = serde::parse_json(text);
    ASSERT_TRUE(tree.has_value());
    ASSERT_EQ(tree->size(), std::size(kDocumentKeys));

    serde::Json positional = serde::Json::array();
    for (const auto key : kDocumentKeys) {
        const serde::Json* value = tree->find(key);
        ASSERT_NE(value, nullptr) << key;
        positional.push_back(*value);
    }
    const auto by_position = deserialize_document(positional);
    ASSERT_TRUE(by_position.has_value()) << by_position.error().message();
    EXPECT_EQ(serde::to_json(*by_position), text);

    positional.push_back(serde::Json(true));
    const auto too_long = deserialize_document(positional);
    ASSERT_FALSE(too_long.has_value());
    EXPECT_EQ(too_long.error().message(), "invalid length 30, expected fewer elements in array");
}

TEST(DocumentJson, CascadeWriterGivesTheStyleCascadeCommandItsAnswer) {
    const std::pair<StyleCascade, std::string_view> rows[] = {
        {{}, "{}"},
        {{{"Normal", {}}, {"Heading1", StyleFormat{.bold = true}}, {"Caption", StyleFormat{.size = 18}}},
         R"({"Caption":{"size":18},"Heading1":{"bold":true},"Normal":{}})"},
        {{{"N", StyleFormat{.spacing = ParagraphSpacing{.before_twips = 240}}}}, R"({"N":{"spacing":{"before_twips":240}}})"},
    };
    for (const auto& [cascade_map, expected] : rows) {
        std::string out;
        serialize_style_format(out, cascade_map);
        EXPECT_EQ(out, expected);
    }
}

TEST(DocumentJson, ArrayFormCountsNameEachRecordsFields) {
    const std::pair<const serde::Codec*, std::string_view> rows[] = {
        {&serde::codec_of<Document>(), "struct Document with 29 elements"},
        {&serde::codec_of<SectionProperties>(), "struct SectionProperties with 13 elements"},
        {&serde::codec_of<PageSize>(), "struct PageSize with 2 elements"},
        {&serde::codec_of<PageMargins>(), "struct PageMargins with 7 elements"},
        {&serde::codec_of<PageBorders>(), "struct PageBorders with 6 elements"},
        {&serde::codec_of<PageBorderEdge>(), "struct PageBorderEdge with 5 elements"},
        {&serde::codec_of<LineNumbering>(), "struct LineNumbering with 4 elements"},
        {&serde::codec_of<ColumnsLayout>(), "struct ColumnsLayout with 5 elements"},
        {&serde::codec_of<ColumnDef>(), "struct ColumnDef with 2 elements"},
        {&serde::codec_of<Section>(), "struct Section with 3 elements"},
        {&serde::codec_of<SectionHeaderFooter>(), "struct SectionHeaderFooter with 3 elements"},
        {&serde::codec_of<HeaderFooterVariants>(), "struct HeaderFooterVariants with 3 elements"},
        {&serde::codec_of<StyleDefinition>(), "struct StyleDefinition with 10 elements"},
        {&serde::codec_of<StyleFormat>(), "struct StyleFormat with 10 elements"},
        {&serde::codec_of<ParagraphSpacing>(), "struct ParagraphSpacing with 4 elements"},
        {&serde::codec_of<DocDefaults>(), "struct DocDefaults with 5 elements"},
        {&serde::codec_of<StylesPreamble>(), "struct StylesPreamble with 3 elements"},
        {&serde::codec_of<NumberingLevel>(), "struct NumberingLevel with 7 elements"},
        {&serde::codec_of<WatermarkStyle>(), "struct WatermarkStyle with 4 elements"},
        {&serde::codec_of<DocumentHyphenation>(), "struct DocumentHyphenation with 5 elements"},
        {&serde::codec_of<DocumentProtection>(), "struct DocumentProtection with 4 elements"},
        {&serde::codec_of<BibEntry>(), "struct BibEntry with 6 elements"},
        {&serde::codec_of<CustomXmlEntry>(), "struct CustomXmlEntry with 2 elements"},
        {&serde::codec_of<Comment>(), "struct Comment with 12 elements"},
        {&serde::codec_of<Footnote>(), "struct Footnote with 2 elements"},
        {&serde::codec_of<Endnote>(), "struct Endnote with 2 elements"},
        {&serde::codec_of<FormatChangeAnchor>(), "struct FormatChangeAnchor with 5 elements"},
        {&serde::codec_of<CorePropertiesEdit>(), "struct CorePropertiesEdit with 5 elements"},
    };
    for (const auto& [codec, counted] : rows) {
        ASSERT_EQ(codec->kind, serde::CodecKind::Record) << counted;
        EXPECT_EQ(static_cast<const serde::RecordCodec*>(codec)->counted, counted);
    }
}

}  // namespace
}  // namespace ondrel::docs::document_json_tests
