// The JSON form of blocks, runs and pictures: golden texts written from the key tables, the edge
// cases of each record run on both reading routes (a parsed tree, where "type" is met before
// "value"; and JSON text with "value" before "type", so that the content is read from its
// buffered copy), and the array-form counts of every record.
#include "docs/model/block.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/serde.hpp"
#include "serde/tests/support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <string_view>

namespace ondrel::docs {
namespace {

// Where a record stands inside a block, so that it can be read on both routes: the block's tag
// and the content text around the record.
struct Place {
    const char* tag;
    const char* before;
    const char* after;
};

constexpr Place kBlock{"", "", ""};  // the input is a whole block
constexpr Place kParagraph{"paragraph", "", ""};
constexpr Place kHeading{"heading", "", ""};
constexpr Place kList{"list", "", ""};
constexpr Place kTable{"table", "", ""};
constexpr Place kImage{"image", "", ""};
constexpr Place kRawXml{"raw_xml", "", ""};
constexpr Place kSection{"section_break", "", ""};
constexpr Place kToc{"table_of_contents", "", ""};
constexpr Place kTof{"table_of_figures", "", ""};
constexpr Place kRun{"paragraph", R"({"runs":[)", "]}"};
constexpr Place kShading{"paragraph", R"({"runs":[],"shading":)", "}"};
constexpr Place kIndent{"paragraph", R"({"runs":[],"indent":)", "}"};
constexpr Place kTabStop{"paragraph", R"({"runs":[],"tab_stops":[)", "]}"};
constexpr Place kBorder{"paragraph", R"({"runs":[],"borders":{"top":)", "}}"};
constexpr Place kBookmark{"paragraph", R"({"runs":[],"bookmarks":[)", "]}"};
constexpr Place kItem{"list", R"({"kind":"bullet","items":[)", "]}"};
constexpr Place kCell{"table", R"({"rows":[{"cells":[)", "]}]}"};
constexpr Place kImageRef{"raw_xml", R"({"content":"","kind":"chart","image_ref":)", "}"};
constexpr Place kTocEntry{"table_of_contents", R"({"entries":[)", "]}"};
constexpr Place kTofEntry{"table_of_figures", R"({"label":"","entries":[)", "]}"};

std::string strip_position(std::string message) {
    static const std::regex kPosition(" at line [0-9]+ column [0-9]+$");
    return std::regex_replace(message, kPosition, "");
}

// The record written back from a block, or the error.
std::string record_of(const std::expected<Block, serde::Error>& block, const Place& place) {
    if (!block) return strip_position(block.error().message());
    std::string text = serde::to_json(*block);
    if (*place.tag == '\0') return text;
    const std::string head = std::string(R"({"type":")") + place.tag + R"(","value":)" + place.before;
    const std::string tail = std::string(place.after) + "}";
    if (!text.starts_with(head) || !text.ends_with(tail)) return "unexpected block: " + text;
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

std::string content_of(const Place& place, const std::string& input) { return place.before + input + place.after; }

std::string via_tree(const Place& place, const std::string& input) {
    const std::string text = *place.tag == '\0' ? input
                                                : std::string(R"({"type":")") + place.tag + R"(","value":)" +
                                                      content_of(place, input) + "}";
    const auto parsed = serde::parse_json(text);
    if (!parsed) return "parse: " + parsed.error().message();
    return record_of(serde::from_json<Block>(*parsed), place);
}

std::string via_buffer(const Place& place, const std::string& input) {
    const std::string text = *place.tag == '\0' ? input
                                                : R"({"value":)" + content_of(place, input) + R"(,"type":")" +
                                                      place.tag + "\"}";
    return record_of(serde::from_json_text<Block>(text), place);
}

struct Row {
    const char* what;
    Place place;
    std::string input;
    std::string expected;
    std::string buffered = {};  // where the buffered route differs
    friend void PrintTo(const Row& r, std::ostream* os) { *os << r.what << ": " << r.input.substr(0, 80); }
};

class ReadsOnBothRoutes : public ::testing::TestWithParam<Row> {};

TEST_P(ReadsOnBothRoutes, GiveTheRecordOrTheExactError) {
    const Row& row = GetParam();
    EXPECT_EQ(via_tree(row.place, row.input), row.expected) << "value tree";
    EXPECT_EQ(via_buffer(row.place, row.input), row.buffered.empty() ? row.expected : row.buffered)
        << "buffered content";
}

const std::string kSeq = "invalid type: null, expected a sequence";

INSTANTIATE_TEST_SUITE_P(BlockEnvelope, ReadsOnBothRoutes, ::testing::Values(
    Row{"page break without value", kBlock, R"({"type":"page_break"})", R"({"type":"page_break"})"},
    Row{"page break with null", kBlock, R"({"type":"page_break","value":null})", R"({"type":"page_break"})"},
    Row{"page break with map", kBlock, R"({"type":"page_break","value":{}})",
        "invalid type: map, expected unit variant Block::PageBreak"},
    Row{"tag as one-key object", kBlock, R"({"type":{"page_break":null}})", R"({"type":"page_break"})"},
    Row{"unknown tag", kBlock, R"({"type":"Paragraph","value":{"runs":[]}})",
        "unknown variant `Paragraph`, expected one of `paragraph`, `heading`, `list`, `table`, `image`, `raw_xml`, "
        "`page_break`, `section_break`, `table_of_contents`, `table_of_figures`"},
    Row{"no type", kBlock, R"({"value":{"runs":[]}})", "missing field `type`"},
    Row{"no value", kBlock, R"({"type":"paragraph"})", "missing field `value`"},
    Row{"other members skipped", kBlock, R"({"type":"paragraph","id":[1,{}],"value":{"runs":[]}})",
        R"({"type":"paragraph","value":{"runs":[]}})"},
    Row{"tag object of two keys", kBlock, R"({"type":{"page_break":null,"paragraph":null}})",
        "invalid value: map, expected map with a single key"},
    Row{"tag object with content", kBlock, R"({"type":{"page_break":1}})", "invalid type: integer `1`, expected unit"},
    Row{"tag a number", kBlock, R"({"type":3})", "invalid type: integer `3`, expected string or map"},
    Row{"array form", kBlock, R"(["paragraph",{"runs":[]}])", R"({"type":"paragraph","value":{"runs":[]}})"},
    Row{"empty array", kBlock, "[]", "invalid length 0, expected adjacently tagged enum Block"},
    Row{"array of the page break alone", kBlock, R"(["page_break"])",
        "invalid length 1, expected adjacently tagged enum Block"},
    Row{"array tag not a string", kBlock, R"([1,{}])", "invalid type: integer `1`, expected variant identifier"},
    Row{"array too long", kBlock, R"(["page_break",null,1])", "invalid length 3, expected fewer elements in array",
        "invalid length 3, expected fewer elements in array"},
    Row{"block a string", kBlock, R"("paragraph")",
        "invalid type: string \"paragraph\", expected adjacently tagged enum Block"},
    Row{"raw xml content as array", kRawXml, R"(["<w:p/>","math"])",
        "invalid type: sequence, expected struct variant Block::RawXml"}));

INSTANTIATE_TEST_SUITE_P(Paragraphs, ReadsOnBothRoutes, ::testing::Values(
    Row{"no runs key", kParagraph, "{}", "missing field `runs`"},
    Row{"null runs", kParagraph, R"({"runs":null})", kSeq},
    Row{"nulls read as none", kParagraph, R"({"runs":[],"alignment":null,"style_id":null})", R"({"runs":[]})"},
    Row{"rtl false kept", kParagraph, R"({"runs":[],"rtl":false})", R"({"runs":[],"rtl":false})"},
    Row{"empty borders kept", kParagraph, R"({"runs":[],"borders":{}})", R"({"runs":[],"borders":{}})"},
    Row{"null tab stops", kParagraph, R"({"runs":[],"tab_stops":null})", kSeq},
    Row{"empty tab stops left out", kParagraph, R"({"runs":[],"tab_stops":[]})", R"({"runs":[]})"},
    Row{"negative spacing", kParagraph, R"({"runs":[],"space_before_twips":-1})",
        "invalid value: integer `-1`, expected u32"},
    Row{"largest spacing", kParagraph, R"({"runs":[],"space_before_twips":4294967295})",
        R"({"runs":[],"space_before_twips":4294967295})"},
    Row{"level ignored", kParagraph, R"({"runs":[],"level":2})", R"({"runs":[]})"},
    Row{"faulty keys: first in byte order on the tree", kParagraph,
        R"({"style_id":1,"alignment":"up","runs":[]})",
        "unknown variant `up`, expected one of `left`, `center`, `right`, `justify`",
        "invalid type: integer `1`, expected a string"},
    Row{"repeated key", kParagraph, R"({"runs":[],"style_id":"a","style_id":"b"})", R"({"runs":[],"style_id":"b"})",
        "duplicate field `style_id`"},
    Row{"array form", kParagraph, "[[]]", R"({"runs":[]})"},
    Row{"empty array", kParagraph, "[]", "invalid length 0, expected struct Paragraph with 15 elements"},
    Row{"over-long array", kParagraph, "[[],null,null,null,null,null,null,null,null,null,[],null,[],null,null,1]",
        "invalid length 16, expected fewer elements in array", "invalid length 16, expected 15 elements in sequence"},
    Row{"paragraph a number", kParagraph, "3", "invalid type: integer `3`, expected struct Paragraph"},
    Row{"drop cap", kParagraph, R"({"runs":[],"drop_cap":[3]})", R"({"runs":[],"drop_cap":{"lines":3}})"},
    Row{"empty drop cap array", kParagraph, R"({"runs":[],"drop_cap":[]})",
        "invalid length 0, expected struct DropCapConfig with 1 element"},
    Row{"heading without level", kHeading, R"({"runs":[]})", "missing field `level`"},
    Row{"heading level 256", kHeading, R"({"level":256,"runs":[]})", "invalid value: integer `256`, expected u8"},
    Row{"heading level 0", kHeading, R"({"level":0,"runs":[]})", R"({"level":0,"runs":[]})"},
    Row{"heading level fraction", kHeading, R"({"level":1.5,"runs":[]})",
        "invalid type: floating point `1.5`, expected u8"},
    Row{"heading array of one", kHeading, "[1]", "invalid length 1, expected struct Heading with 7 elements"},
    Row{"heading array with style", kHeading, R"([1,[],null,"Heading1"])",
        R"({"level":1,"runs":[],"style_id":"Heading1"})"},
    Row{"heading skips paragraph keys", kHeading, R"({"level":1,"runs":[],"indent":5})", R"({"level":1,"runs":[]})"}));

INSTANTIATE_TEST_SUITE_P(Bookmarks, ReadsOnBothRoutes, ::testing::Values(
    Row{"end drops its name", kBookmark, R"({"kind":"end","id":3,"name":"x","run_index":2})",
        R"({"kind":"end","id":3,"run_index":2})"},
    Row{"start", kBookmark, R"({"run_index":0,"name":"x","id":3,"kind":"start"})",
        R"({"kind":"start","id":3,"name":"x","run_index":0})"},
    Row{"start without name", kBookmark, R"({"kind":"start","id":3,"run_index":0})", "missing field `name`"},
    Row{"start without id or name", kBookmark, R"({"kind":"start","run_index":0})", "missing field `id`"},
    Row{"unknown kind", kBookmark, R"({"kind":"middle","id":3,"run_index":0})",
        "unknown variant `middle`, expected `start` or `end`"},
    Row{"kind by index", kBookmark, R"({"kind":1,"id":3,"run_index":0})", R"({"kind":"end","id":3,"run_index":0})"},
    Row{"kind index too large", kBookmark, R"({"kind":2,"id":3,"run_index":0})",
        "invalid value: integer `2`, expected variant index 0 <= i < 2"},
    Row{"kind a boolean", kBookmark, R"({"kind":true,"id":3,"run_index":0})",
        "invalid type: boolean `true`, expected variant identifier"},
    Row{"no kind", kBookmark, R"({"id":3,"run_index":0})", "missing field `kind`"},
    Row{"no run index", kBookmark, R"({"kind":"start","id":3,"name":"x"})", "missing field `run_index`"},
    Row{"negative run index", kBookmark, R"({"kind":"end","id":3,"run_index":-1})",
        "invalid value: integer `-1`, expected usize"},
    Row{"array form refused", kBookmark, R"(["end",3,0])", "invalid type: sequence, expected struct BookmarkMarker"},
    Row{"a string", kBookmark, R"("x")", "invalid type: string \"x\", expected struct BookmarkMarker"}));

INSTANTIATE_TEST_SUITE_P(Lists, ReadsOnBothRoutes, ::testing::Values(
    Row{"list", kList, R"({"kind":"numbered","items":[],"num_id":7})", R"({"kind":"numbered","items":[],"num_id":7})"},
    Row{"list without kind", kList, R"({"items":[]})", "missing field `kind`"},
    Row{"list without items", kList, R"({"kind":"bullet"})", "missing field `items`"},
    Row{"list kind as object", kList, R"({"kind":{"bullet":null},"items":[]})", R"({"kind":"bullet","items":[]})"},
    Row{"list array too long", kList, R"(["bullet",[],null,1])", "invalid length 4, expected fewer elements in array",
        "invalid length 4, expected 3 elements in sequence"},
    Row{"item defaults", kItem, R"({"runs":[]})", R"({"runs":[],"level":0})"},
    Row{"item level 256", kItem, R"({"runs":[],"level":256})", "invalid value: integer `256`, expected u8"},
    Row{"item level null", kItem, R"({"runs":[],"level":null})", "invalid type: null, expected u8"},
    Row{"item bookmarks null", kItem, R"({"runs":[],"bookmarks":null})", kSeq},
    Row{"item without runs", kItem, R"({"level":1})", "missing field `runs`"},
    Row{"item array", kItem, R"([[],2,null,[],5])", R"({"runs":[],"level":2,"space_before_twips":5})"}));

INSTANTIATE_TEST_SUITE_P(Tables, ReadsOnBothRoutes, ::testing::Values(
    Row{"empty table", kTable, R"({"rows":[]})", R"({"rows":[]})"},
    Row{"no rows", kTable, "{}", "missing field `rows`"},
    Row{"row without cells", kTable, R"({"rows":[{}]})", "missing field `cells`"},
    Row{"table array", kTable, "[[]]", R"({"rows":[]})"},
    Row{"table array first a string", kTable, R"(["x"])", "invalid type: string \"x\", expected a sequence"},
    Row{"table array too long", kTable, "[[],null,null,null,null,null]",
        "invalid length 6, expected fewer elements in array", "invalid length 6, expected 5 elements in sequence"},
    Row{"table null", kTable, "null", "invalid type: null, expected struct Table"},
    Row{"cell without blocks", kCell, "{}", "missing field `blocks`"},
    Row{"span 1 left out", kCell, R"({"blocks":[],"grid_span":1})", R"({"blocks":[]})"},
    Row{"span 0 left out", kCell, R"({"blocks":[],"grid_span":0})", R"({"blocks":[]})"},
    Row{"span 2 kept", kCell, R"({"blocks":[],"grid_span":2})", R"({"blocks":[],"grid_span":2})"},
    Row{"span null", kCell, R"({"blocks":[],"grid_span":null})", R"({"blocks":[]})"},
    Row{"span negative", kCell, R"({"blocks":[],"grid_span":-1})", "invalid value: integer `-1`, expected u32"},
    Row{"span too large", kCell, R"({"blocks":[],"grid_span":4294967296})",
        "invalid value: integer `4294967296`, expected u32"},
    Row{"span fraction", kCell, R"({"blocks":[],"grid_span":2.5})", "invalid type: floating point `2.5`, expected u32"},
    Row{"width 0 written", kCell, R"({"blocks":[],"width_twips":0})", R"({"blocks":[],"width_twips":0})"},
    Row{"merge capitalised", kCell, R"({"blocks":[],"v_merge":"Restart"})",
        "unknown variant `Restart`, expected `restart` or `continue`"},
    Row{"merge as object", kCell, R"({"blocks":[],"v_merge":{"continue":null}})",
        R"({"blocks":[],"v_merge":"continue"})"},
    Row{"empty cell borders kept", kCell, R"({"blocks":[],"borders":{},"shading":"FF0000"})",
        R"({"blocks":[],"borders":{},"shading":"FF0000"})"},
    Row{"cell borders null", kCell, R"({"blocks":[],"borders":null})", R"({"blocks":[]})"},
    Row{"cell raw text a number", kCell, R"({"blocks":[],"raw_sdt_wrapper_xml":5})",
        "invalid type: integer `5`, expected a string"},
    Row{"margins of one side", kTable, R"({"rows":[],"cell_margins_twips":{"top":100}})",
        R"({"rows":[],"cell_margins_twips":{"top":100}})"},
    Row{"margins empty array", kTable, R"({"rows":[],"cell_margins_twips":[]})",
        R"({"rows":[],"cell_margins_twips":{}})"},
    Row{"margins array in table order", kTable, R"({"rows":[],"cell_margins_twips":[0,0,108,108]})",
        R"({"rows":[],"cell_margins_twips":{"top":0,"bottom":0,"left":108,"right":108}})"},
    Row{"margins array too long", kTable, R"({"rows":[],"cell_margins_twips":[1,2,3,4,5]})",
        "invalid length 5, expected fewer elements in array", "invalid length 5, expected 4 elements in sequence"},
    Row{"margin 108.0", kTable, R"({"rows":[],"cell_margins_twips":{"top":108.0}})",
        "invalid type: floating point `108.0`, expected u32"},
    Row{"merge unit content an empty map", kCell, R"({"blocks":[],"v_merge":{"restart":{}}})",
        "invalid type: map, expected unit", R"({"blocks":[],"v_merge":"restart"})"},
    Row{"cell borders skip inside_h", kCell, R"({"blocks":[],"borders":{"inside_h":null,"Top":1}})",
        R"({"blocks":[],"borders":{}})"},
    Row{"cell borders repeated side", kCell, R"({"blocks":[],"borders":{"top":null,"top":null}})",
        R"({"blocks":[],"borders":{}})", "duplicate field `top`"},
    Row{"table borders a string", kTable, R"({"rows":[],"borders":"x"})",
        "invalid type: string \"x\", expected struct TableBorders"},
    Row{"nested table", kCell, R"({"blocks":[{"value":{"rows":[{"cells":[{"blocks":[]}]}]},"type":"table"}]})",
        R"({"blocks":[{"type":"table","value":{"rows":[{"cells":[{"blocks":[]}]}]}}]})"},
    Row{"raw fragments byte for byte", kTable,
        R"({"rows":[],"raw_tbl_pr_xml":"<w:tblPr a=\"1\">\nçé\\</w:tblPr>","raw_tbl_grid_xml":""})",
        R"({"rows":[],"raw_tbl_pr_xml":"<w:tblPr a=\"1\">\nçé\\</w:tblPr>","raw_tbl_grid_xml":""})"}));

INSTANTIATE_TEST_SUITE_P(Images, ReadsOnBothRoutes, ::testing::Values(
    Row{"no width", kImage, R"({"source_path_in_zip":"","image_id":"i","mime_type":"image/png","height_emu":1})",
        "missing field `width_emu`"},
    Row{"no fields", kImage, "{}", "missing field `source_path_in_zip`"},
    Row{"width negative", kImage,
        R"({"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":-1,"height_emu":1})",
        "invalid value: integer `-1`, expected u32"},
    Row{"wrap capitalised", kImage,
        R"({"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":1,"wrap":"Square"})",
        "unknown variant `Square`, expected one of `inline`, `square`, `tight`, `behind`, `front`, `topAndBottom`"},
    Row{"wrap empty object", kImage,
        R"({"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":1,"wrap":{}})",
        "invalid value: map, expected map with a single key"},
    Row{"wrap array", kImage,
        R"({"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":1,"wrap":[]})",
        "invalid type: sequence, expected string or map"},
    Row{"decorative null", kImage,
        R"({"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":1,"decorative":null})",
        "invalid type: null, expected a boolean"},
    Row{"crop zeros left out, offset always whole", kImage,
        R"({"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":1,)"
        R"("crop":{"l":0,"t":5},"offset_emu":{"y":-3}})",
        R"({"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":1,)"
        R"("crop":{"t":5},"offset_emu":{"x":0,"y":-3}})"},
    Row{"crop beyond i32", kImage,
        R"({"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":1,"crop":{"l":2147483648}})",
        "invalid value: integer `2147483648`, expected i32"},
    Row{"array ending before width", kImage, R"(["","i","m",null,false])",
        "invalid length 5, expected struct Image with 11 elements"},
    Row{"array of twelve", kImage, R"(["","i","m",null,false,1,1,null,null,null,null,1])",
        "invalid length 12, expected fewer elements in array", "invalid length 12, expected 11 elements in sequence"},
    Row{"image a string", kImage, R"("x")", "invalid type: string \"x\", expected struct Image"},
    Row{"reference without mime type", kImageRef, R"({"image_id":"i"})", "missing field `mime_type`"},
    Row{"reference behind false kept", kImageRef, R"({"image_id":"i","mime_type":"m","behind_doc":false})",
        R"({"image_id":"i","mime_type":"m","behind_doc":false})"},
    Row{"reference distance beyond i64", kImageRef,
        R"({"image_id":"i","mime_type":"m","dist_l_emu":9223372036854775808})",
        "invalid value: integer `9223372036854775808`, expected i64"},
    Row{"reference array of one", kImageRef, R"(["i"])",
        "invalid length 1, expected struct RawXmlImageRef with 17 elements"}));

INSTANTIATE_TEST_SUITE_P(RawXmlBreaksAndContents, ReadsOnBothRoutes, ::testing::Values(
    Row{"raw xml minimal", kRawXml, R"({"content":"<w:p/>","kind":"math"})", R"({"content":"<w:p/>","kind":"math"})"},
    Row{"kind as object", kRawXml, R"({"content":"","kind":{"text_box":null}})", R"({"content":"","kind":"text_box"})"},
    Row{"kind capitalised", kRawXml, R"({"content":"","kind":"Math"})",
        "unknown variant `Math`, expected one of `smart_art`, `chart`, `shape`, `complex_field`, `ole_object`, "
        "`anchored_image`, `math`, `legacy_form_field`, `text_box`, `smart_tag`, `content_control`, `unknown`"},
    Row{"kind null", kRawXml, R"({"content":"","kind":null})", "invalid type: null, expected string or map"},
    Row{"no content", kRawXml, R"({"kind":"chart"})", "missing field `content`"},
    Row{"no kind", kRawXml, R"({"content":""})", "missing field `kind`"},
    Row{"wrap front refused", kRawXml, R"({"content":"","kind":"shape","wrap":"front"})",
        "unknown variant `front`, expected one of `square`, `tight`, `topAndBottom`, `behind`, `inFront`"},
    Row{"wrap in front", kRawXml, R"({"content":"","kind":"shape","wrap":"inFront","image_ref":null})",
        R"({"content":"","kind":"shape","wrap":"inFront"})"},
    Row{"content blocks empty", kRawXml, R"({"content":"","kind":"content_control","content_blocks":[]})",
        R"({"content":"","kind":"content_control"})"},
    Row{"content blocks null", kRawXml, R"({"content":"","kind":"content_control","content_blocks":null})", kSeq},
    Row{"content blocks", kRawXml, R"({"content":"","kind":"content_control","content_blocks":[{"type":"page_break"}]})",
        R"({"content":"","kind":"content_control","content_blocks":[{"type":"page_break"}]})"},
    Row{"section break forms", kSection, R"({"sect_pr_xml":null,"other":1})", "{}"},
    Row{"section fragment a number", kSection, R"({"sect_pr_xml":5})", "invalid type: integer `5`, expected a string"},
    Row{"toc empty", kToc, R"({"entries":[]})", R"({"entries":[]})"},
    Row{"toc without entries", kToc, "{}", "missing field `entries`"},
    Row{"toc entries null", kToc, R"({"entries":null})", kSeq},
    Row{"toc entry array of one", kTocEntry, R"(["A"])", R"({"text":"A","level":0,"anchor":""})"},
    Row{"toc entry array", kTocEntry, R"(["A",2,"b"])", R"({"text":"A","level":2,"anchor":"b"})"},
    Row{"toc entry empty array", kTocEntry, "[]", "invalid length 0, expected struct TocEntry with 3 elements"},
    Row{"toc entry array too long", kTocEntry, R"(["A",1,"b",2])",
        "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
    Row{"toc level 255", kTocEntry, R"({"text":"","level":255})", R"({"text":"","level":255,"anchor":""})"},
    Row{"toc level a string", kTocEntry, R"({"text":"","level":"2"})", "invalid type: string \"2\", expected u8"},
    Row{"toc entry without text", kTocEntry, R"({"level":1})", "missing field `text`"},
    Row{"toc entry a string", kTocEntry, R"("A")", "invalid type: string \"A\", expected struct TocEntry"},
    Row{"tof without label", kTof, R"({"entries":[]})", "missing field `label`"},
    Row{"tof without entries", kTof, R"({"label":"Fig"})", "missing field `entries`"},
    Row{"tof entry array", kTofEntry, R"(["A"])", R"({"text":"A","anchor":""})"},
    Row{"tof entry level skipped", kTofEntry, R"({"text":"A","level":3})", R"({"text":"A","anchor":""})"},
    Row{"tof entry array too long", kTofEntry, R"(["a","b","c"])",
        "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"}));

INSTANTIATE_TEST_SUITE_P(Runs, ReadsOnBothRoutes, ::testing::Values(
    Row{"text only", kRun, R"({"text":""})", R"({"text":""})"},
    Row{"no text", kRun, R"({"bold":true})", "missing field `text`"},
    Row{"bold null", kRun, R"({"text":"","bold":null})", "invalid type: null, expected a boolean"},
    Row{"false flags left out, rtl false kept", kRun, R"({"text":"a","bold":false,"rtl":false,"size":0})",
        R"({"text":"a","size":0,"rtl":false})"},
    Row{"size beyond u16", kRun, R"({"text":"","size":65536})", "invalid value: integer `65536`, expected u16"},
    Row{"vert align baseline", kRun, R"({"text":"","vert_align":"baseline"})",
        R"({"text":"","vert_align":"baseline"})"},
    Row{"vert align unknown", kRun, R"({"text":"","vert_align":"super"})",
        "unknown variant `super`, expected one of `subscript`, `superscript`, `baseline`"},
    Row{"run array too long", kRun,
        R"(["",false,false,false,false,null,null,null,null,null,null,null,null,null,null,null,null,false,false,false,null,null,false,null,null,1])",
        "invalid length 26, expected fewer elements in array", "invalid length 26, expected 25 elements in sequence"},
    Row{"array of text and bold", kRun, R"(["abc",true])", R"({"text":"abc","bold":true})"},
    Row{"array with italic null", kRun, R"(["abc",true,null])", "invalid type: null, expected a boolean"},
    Row{"empty array", kRun, "[]", "invalid length 0, expected struct Run with 25 elements"},
    Row{"largest size and note", kRun, R"({"text":"","size":65535,"footnote_ref":4294967295,"hyperlink":"x"})",
        R"({"text":"","size":65535,"footnote_ref":4294967295})"},
    Row{"note beyond u32", kRun, R"({"text":"","endnote_ref":4294967296})",
        "invalid value: integer `4294967296`, expected u32"},
    Row{"vert align as object", kRun, R"({"text":"","vert_align":{"superscript":null}})",
        R"({"text":"","vert_align":"superscript"})"},
    Row{"inline image a string", kRun, R"({"text":"","inline_image":"x"})",
        "invalid type: string \"x\", expected struct Image"},
    Row{"second of three runs faulty", kParagraph, R"({"runs":[{"text":"a"},{"text":"b","size":24.5},{"text":"c"}]})",
        "invalid type: floating point `24.5`, expected u16"},
    Row{"run a number", kRun, "1", "invalid type: integer `1`, expected struct Run"},
    Row{"inline image", kRun,
        R"({"text":"￼","inline_image":{"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":2}})",
        R"({"text":"￼","inline_image":{"source_path_in_zip":"","image_id":"i","mime_type":"m","width_emu":1,"height_emu":2}})"},
    Row{"form field defaults", kRun, R"({"text":"","form_field":{"kind":"checkbox"}})",
        R"({"text":"","form_field":{"kind":"checkbox"}})"},
    Row{"form field without kind", kRun, R"({"text":"","form_field":{"name":"a"}})", "missing field `kind`"},
    Row{"form field options null", kRun, R"({"text":"","form_field":{"kind":"dropdown","options":null}})", kSeq},
    Row{"form field array", kRun, R"({"text":"","form_field":["dropdown","n","v",["a","b"]]})",
        R"({"text":"","form_field":{"kind":"dropdown","name":"n","value":"v","options":["a","b"]}})"}));

INSTANTIATE_TEST_SUITE_P(Revisions, ReadsOnBothRoutes, ::testing::Values(
    Row{"deletion without timestamp", kRun, R"({"text":"","revision":{"type":"deletion","author":"A"}})",
        R"({"text":"","revision":{"type":"deletion","author":"A"}})"},
    Row{"null timestamp, extra key, type last", kRun,
        R"({"text":"","revision":{"author":"","timestamp_utc":null,"id":7,"type":"insertion"}})",
        R"({"text":"","revision":{"type":"insertion","author":""}})"},
    Row{"timestamp kept verbatim", kRun, R"({"text":"","revision":{"type":"insertion","author":"A","timestamp_utc":"ontem"}})",
        R"({"text":"","revision":{"type":"insertion","author":"A","timestamp_utc":"ontem"}})"},
    Row{"no type", kRun, R"({"text":"","revision":{"author":"A"}})", "missing field `type`"},
    Row{"capitalised type", kRun, R"({"text":"","revision":{"type":"Insertion","author":"A"}})",
        "unknown variant `Insertion`, expected `insertion` or `deletion`"},
    Row{"no author", kRun, R"({"text":"","revision":{"type":"deletion"}})", "missing field `author`"},
    Row{"author a number", kRun, R"({"text":"","revision":{"type":"deletion","author":1}})",
        "invalid type: integer `1`, expected a string"},
    Row{"type by index", kRun, R"({"text":"","revision":{"type":1,"author":"A"}})",
        "invalid type: integer `1`, expected variant identifier",
        R"({"text":"","revision":{"type":"deletion","author":"A"}})"},
    Row{"type index too large", kRun, R"({"text":"","revision":{"type":2,"author":"A"}})",
        "invalid type: integer `2`, expected variant identifier",
        "invalid value: integer `2`, expected variant index 0 <= i < 2"},
    Row{"array form", kRun, R"({"text":"","revision":["insertion","A"]})",
        R"({"text":"","revision":{"type":"insertion","author":"A"}})"},
    Row{"array of the tag alone", kRun, R"({"text":"","revision":["deletion"]})",
        "invalid length 0, expected struct variant Revision::Deletion with 2 elements"},
    Row{"array too long", kRun, R"({"text":"","revision":["deletion","A",null,1]})",
        "invalid length 3, expected 2 elements in sequence"},
    Row{"empty array", kRun, R"({"text":"","revision":[]})", "missing field `type`"},
    Row{"revision a string", kRun, R"({"text":"","revision":"insertion"})",
        "invalid type: string \"insertion\", expected internally tagged enum Revision"},
    Row{"revision null", kRun, R"({"text":"","revision":null})", R"({"text":""})"}));

INSTANTIATE_TEST_SUITE_P(Formatting, ReadsOnBothRoutes, ::testing::Values(
    Row{"shading defaults", kShading, R"({"fill":"auto"})", R"({"fill":"auto","pattern":"clear"})"},
    Row{"shading other pattern kept", kShading, R"({"fill":"","pattern":"pct25","color":"000000"})",
        R"({"fill":"","pattern":"pct25","color":"000000"})"},
    Row{"shading empty pattern kept", kShading, R"({"fill":"","pattern":""})", R"({"fill":"","pattern":""})"},
    Row{"shading without fill", kShading, R"({"pattern":"nil"})", "missing field `fill`"},
    Row{"shading pattern null", kShading, R"({"fill":"","pattern":null})", "invalid type: null, expected a string"},
    Row{"shading array too long", kShading, R"(["","nil","",1])", "invalid length 4, expected fewer elements in array",
        "invalid length 4, expected 3 elements in sequence"},
    Row{"indent", kIndent, R"({"left":-720,"hanging":null})", R"({"left":-720})"},
    Row{"indent beyond i32", kIndent, R"({"first_line":2147483648})", "invalid value: integer `2147483648`, expected i32"},
    Row{"tab stop defaults", kTabStop, R"({"position_twips":720})",
        R"({"position_twips":720,"alignment":"start","leader":"none"})"},
    Row{"tab stop array", kTabStop, R"([720,"decimal","dot",true])",
        R"({"position_twips":720,"alignment":"decimal","leader":"dot","legacy_alias":true})"},
    Row{"tab stop empty array", kTabStop, "[]", "invalid length 0, expected struct TabStop with 4 elements"},
    Row{"tab alignment left refused", kTabStop, R"({"position_twips":1,"alignment":"left"})",
        "unknown variant `left`, expected one of `start`, `center`, `end`, `decimal`, `bar`, `clear`"},
    Row{"tab leader null", kTabStop, R"({"position_twips":1,"leader":null})",
        "invalid type: null, expected string or map"},
    Row{"legacy alias a number", kTabStop, R"({"position_twips":1,"legacy_alias":1})",
        "invalid type: integer `1`, expected a boolean"},
    Row{"border three keys", kBorder, R"({"style":"double","width_eighths_pt":12,"color":"auto","space_pt":0})",
        R"({"style":"double","width_eighths_pt":12,"color":"auto"})"},
    Row{"border free style kept", kBorder, R"({"style":"Single","width_eighths_pt":1,"color":""})",
        R"({"style":"Single","width_eighths_pt":1,"color":""})"},
    Row{"border style a number", kBorder, R"({"style":1,"width_eighths_pt":1,"color":""})",
        "invalid type: integer `1`, expected a string"},
    Row{"border space 256", kBorder, R"({"style":"nil","width_eighths_pt":1,"color":"","space_pt":256})",
        "invalid value: integer `256`, expected u8"},
    Row{"border array", kBorder, R"(["double",12,"auto"])", R"({"style":"double","width_eighths_pt":12,"color":"auto"})"},
    Row{"border short array", kBorder, R"(["double",12])",
        "invalid length 2, expected struct BorderProperties with 9 elements"},
    Row{"border without colour", kBorder, R"({"style":"nil","width_eighths_pt":1})", "missing field `color`"}));

// ---- golden texts, written from the key tables ----

struct Golden {
    const char* what;
    std::function<void()> check;
    friend void PrintTo(const Golden& g, std::ostream* os) { *os << g.what; }
};

template <class T>
Golden golden(const char* what, T value, std::string json) {
    return {what, [value, json] {
                EXPECT_EQ(serde::to_json(value), json);
                const auto from_text = serde::from_json_text<T>(json);
                ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
                EXPECT_EQ(*from_text, value);
                EXPECT_EQ(serde::testing_support::from_tree<T>(json), json);
                const auto from_bytes = serde::from_msgpack<T>(serde::to_msgpack(value));
                ASSERT_TRUE(from_bytes.has_value()) << from_bytes.error().message();
                EXPECT_EQ(*from_bytes, value);
            }};
}

class Goldens : public ::testing::TestWithParam<Golden> {};
TEST_P(Goldens, WriteExactlyAndReadBack) { GetParam().check(); }

BorderProperties full_border() {
    return {BorderStyle::from_text("dashDotStroked"), 4, "FF0000", 2, true, true, "accent1", "99", "80"};
}

Image full_image() {
    return {"word/media/image1.png", "img-1", "image/png", "Logótipo", true, 914400, 457200, ImageWrap::TopAndBottom,
            ImageCrop{1, 2, 3, 4}, ImageOffset{-5, 6}, "<w:jc w:val=\"center\"/>"};
}

Run full_run() {
    Run r;
    r.text = "Olá \"mundo\"";
    r.bold = r.italic = r.underline = r.strike = true;
    r.size = 24;
    r.color = "1F3864";
    r.href = "https://example.org/";
    r.revision = Revision{RevisionType::Deletion, "Ana", "2024-01-02T03:04:05Z"};
    r.footnote_ref = 1;
    r.endnote_ref = 2;
    r.field_instr = " PAGE ";
    r.form_field = FormField{FormFieldKind::Dropdown, "f", "b", {"a", "b"}};
    r.font_family = "Arial";
    r.highlight = "yellow";
    r.shading = Shading{"FFFF00", ShadingPattern::from_text("pct10"), "000000"};
    r.vert_align = VertAlign::Superscript;
    r.line_break = r.page_break = r.column_break = true;
    r.rpr_extras_xml = "<w:caps/>";
    r.rtl = true;
    r.hyperlink_style = true;
    r.inline_image = Image{"", "i", "image/gif", std::nullopt, false, 1, 2, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt};
    r.inline_drawing_xml = "<w:drawing/>";
    return r;
}

const char kFullRun[] =
    R"({"text":"Olá \"mundo\"","bold":true,"italic":true,"underline":true,"strike":true,"size":24,)"
    R"("color":"1F3864","href":"https://example.org/",)"
    R"("revision":{"type":"deletion","author":"Ana","timestamp_utc":"2024-01-02T03:04:05Z"},)"
    R"("footnote_ref":1,"endnote_ref":2,"field_instr":" PAGE ",)"
    R"("form_field":{"kind":"dropdown","name":"f","value":"b","options":["a","b"]},)"
    R"("font_family":"Arial","highlight":"yellow","shading":{"fill":"FFFF00","pattern":"pct10","color":"000000"},)"
    R"("vert_align":"superscript","line_break":true,"page_break":true,"column_break":true,)"
    R"("rpr_extras_xml":"<w:caps/>","rtl":true,"hyperlink_style":true,)"
    R"("inline_image":{"source_path_in_zip":"","image_id":"i","mime_type":"image/gif","width_emu":1,"height_emu":2},)"
    R"("inline_drawing_xml":"<w:drawing/>"})";

const char kFullBorder[] =
    R"({"style":"dashDotStroked","width_eighths_pt":4,"color":"FF0000","space_pt":2,"shadow":true,"frame":true,)"
    R"("theme_color":"accent1","theme_tint":"99","theme_shade":"80"})";

Paragraph full_paragraph() {
    Paragraph p;
    p.runs = {Run{.text = "a"}};
    p.alignment = ParagraphAlignment::Justify;
    p.caption_label = "Figura";
    p.drop_cap = DropCapConfig{3};
    p.indent = Indent{10, -20, 30, 40};
    p.line_spacing_twips = 360;
    p.space_before_twips = 120;
    p.space_after_twips = 0;
    p.borders = ParagraphBorders{.between = full_border()};
    p.shading = Shading{"auto", ShadingPattern::from_text("nil"), ""};
    p.tab_stops = {TabStop{720, TabAlignment::End, TabLeader::MiddleDot, true}};
    p.style_id = "Legenda";
    p.bookmarks = {BookmarkMarker{BookmarkStart{1, "_Ref1"}, 0}, BookmarkMarker{BookmarkEnd{1}, 1}};
    p.ppr_extras_xml = "<w:keepNext/>";
    p.rtl = false;
    return p;
}

Table full_table() {
    TableCell cell;
    cell.blocks = {Block{PageBreak{}}};
    cell.grid_span = 3;
    cell.v_merge = VMerge::Continue;
    cell.width_twips = 2400;
    cell.borders = TableCellBorders{.left = BorderProperties{BorderStyle::from_text("single"), 4, "auto"}};
    cell.shading = "D9D9D9";
    cell.raw_tc_pr_extras_xml = "<w:vAlign w:val=\"center\"/>";
    cell.raw_sdt_wrapper_xml = "<w:sdt/>";
    Table t;
    t.rows = {TableRow{{cell}, "<w:trPr/>", "<w:sdt/>"}};
    t.raw_tbl_pr_xml = "<w:tblPr/>";
    t.raw_tbl_grid_xml = "<w:tblGrid/>";
    t.cell_margins_twips = CellMarginsTwips{1, 2, 3, 4};
    t.borders = TableBorders{.inside_v = BorderProperties{BorderStyle::from_text("nil"), 0, ""}};
    return t;
}

RawXml full_raw_xml() {
    RawXml r;
    r.content = "<w:drawing>\"</w:drawing>";
    r.kind = RawXmlKind::AnchoredImage;
    r.image_ref = RawXmlImageRef{"i", "image/png", 1, 2, -3, 4, "page", "margin", "left", "top", false,
                                 5, 6, 7, 8, "alt", true};
    r.wrap = AnchorWrap::InFront;
    r.content_blocks = std::vector<Block>{Block{Paragraph{}}};
    return r;
}

INSTANTIATE_TEST_SUITE_P(Records, Goldens, ::testing::Values(
    golden("run, defaults", Run{}, R"({"text":""})"),
    golden("run, all fields", full_run(), kFullRun),
    golden("border, defaults", BorderProperties{}, R"({"style":"nil","width_eighths_pt":0,"color":""})"),
    golden("border, all fields", full_border(), kFullBorder),
    golden("shading, defaults", Shading{}, R"({"fill":"","pattern":"clear"})"),
    golden("indent, defaults", Indent{}, "{}"),
    golden("tab stop, defaults", TabStop{}, R"({"position_twips":0,"alignment":"start","leader":"none"})"),
    golden("image, defaults", Image{},
           R"({"source_path_in_zip":"","image_id":"","mime_type":"","width_emu":0,"height_emu":0})"),
    golden("image, all fields", full_image(),
           R"({"source_path_in_zip":"word/media/image1.png","image_id":"img-1","mime_type":"image/png",)"
           R"("alt":"Logótipo","decorative":true,"width_emu":914400,"height_emu":457200,"wrap":"topAndBottom",)"
           R"("crop":{"l":1,"t":2,"r":3,"b":4},"offset_emu":{"x":-5,"y":6},)"
           R"("ppr_extras_xml":"<w:jc w:val=\"center\"/>"})"),
    golden("paragraph block, defaults", Block{Paragraph{}}, R"({"type":"paragraph","value":{"runs":[]}})"),
    golden("paragraph block, all fields", Block{full_paragraph()},
           std::string(R"({"type":"paragraph","value":{"runs":[{"text":"a"}],"alignment":"justify",)"
                       R"("caption_label":"Figura","drop_cap":{"lines":3},)"
                       R"("indent":{"left":10,"right":-20,"first_line":30,"hanging":40},)"
                       R"("line_spacing_twips":360,"space_before_twips":120,"space_after_twips":0,)"
                       R"("borders":{"between":)") +
               kFullBorder +
               R"(},"shading":{"fill":"auto","pattern":"nil"},)"
               R"("tab_stops":[{"position_twips":720,"alignment":"end","leader":"middle_dot","legacy_alias":true}],)"
               R"("style_id":"Legenda","bookmarks":[{"kind":"start","id":1,"name":"_Ref1","run_index":0},)"
               R"({"kind":"end","id":1,"run_index":1}],"ppr_extras_xml":"<w:keepNext/>","rtl":false}})"),
    golden("heading block, defaults", Block{Heading{}}, R"({"type":"heading","value":{"level":0,"runs":[]}})"),
    golden("heading block, all fields",
           Block{Heading{6, {Run{.text = "T"}}, ParagraphAlignment::Center, "Titulo1", "<w:outlineLvl/>",
                         {BookmarkMarker{BookmarkEnd{9}, 0}}, true}},
           R"({"type":"heading","value":{"level":6,"runs":[{"text":"T"}],"alignment":"center","style_id":"Titulo1",)"
           R"("ppr_extras_xml":"<w:outlineLvl/>","bookmarks":[{"kind":"end","id":9,"run_index":0}],"rtl":true}})"),
    golden("list block, defaults", Block{List{}}, R"({"type":"list","value":{"kind":"bullet","items":[]}})"),
    golden("list block, all fields",
           Block{List{ListKind::Numbered,
                      {ListItem{{}, 0}, ListItem{{Run{.text = "x"}}, 8, "<w:ind/>", {BookmarkMarker{BookmarkEnd{2}, 1}},
                                                10, 20, 240, "Lista"}},
                      42}},
           R"({"type":"list","value":{"kind":"numbered","items":[{"runs":[],"level":0},)"
           R"({"runs":[{"text":"x"}],"level":8,"ppr_extras_xml":"<w:ind/>","bookmarks":[{"kind":"end","id":2,"run_index":1}],)"
           R"("space_before_twips":10,"space_after_twips":20,"line_spacing_twips":240,"style_id":"Lista"}],"num_id":42}})"),
    golden("table block, defaults", Block{Table{}}, R"({"type":"table","value":{"rows":[]}})"),
    golden("table block, all fields", Block{full_table()},
           R"({"type":"table","value":{"rows":[{"cells":[{"blocks":[{"type":"page_break"}],"grid_span":3,)"
           R"("v_merge":"continue","width_twips":2400,"borders":{"left":{"style":"single","width_eighths_pt":4,"color":"auto"}},)"
           R"("shading":"D9D9D9","raw_tc_pr_extras_xml":"<w:vAlign w:val=\"center\"/>","raw_sdt_wrapper_xml":"<w:sdt/>"}],)"
           R"("raw_tr_pr_xml":"<w:trPr/>","raw_sdt_wrapper_xml":"<w:sdt/>"}],"raw_tbl_pr_xml":"<w:tblPr/>",)"
           R"("raw_tbl_grid_xml":"<w:tblGrid/>","cell_margins_twips":{"top":1,"bottom":2,"left":3,"right":4},)"
           R"("borders":{"inside_v":{"style":"nil","width_eighths_pt":0,"color":""}}}})"),
    golden("image block", Block{Image{}},
           R"({"type":"image","value":{"source_path_in_zip":"","image_id":"","mime_type":"","width_emu":0,"height_emu":0}})"),
    golden("raw xml block, defaults", Block{RawXml{}}, R"({"type":"raw_xml","value":{"content":"","kind":"smart_art"}})"),
    golden("raw xml block, all fields", Block{full_raw_xml()},
           R"({"type":"raw_xml","value":{"content":"<w:drawing>\"</w:drawing>","kind":"anchored_image",)"
           R"("image_ref":{"image_id":"i","mime_type":"image/png","width_emu":1,"height_emu":2,"pos_h_offset_emu":-3,)"
           R"("pos_v_offset_emu":4,"rel_from_h":"page","rel_from_v":"margin","align_h":"left","align_v":"top",)"
           R"("behind_doc":false,"dist_l_emu":5,"dist_r_emu":6,"dist_t_emu":7,"dist_b_emu":8,"alt":"alt","decorative":true},)"
           R"("wrap":"inFront","content_blocks":[{"type":"paragraph","value":{"runs":[]}}]}})"),
    golden("page break block", Block{PageBreak{}}, R"({"type":"page_break"})"),
    golden("section break block, defaults", Block{SectionBreak{}}, R"({"type":"section_break","value":{}})"),
    golden("section break block, fragment", Block{SectionBreak{"<w:sectPr/>"}},
           R"({"type":"section_break","value":{"sect_pr_xml":"<w:sectPr/>"}})"),
    golden("table of contents block", Block{TableOfContents{{TocEntry{"Intro", 1, "_Toc1"}}}},
           R"({"type":"table_of_contents","value":{"entries":[{"text":"Intro","level":1,"anchor":"_Toc1"}]}})"),
    golden("table of figures block", Block{TableOfFigures{"Figura", {TofEntry{"F1", "_Ref2"}}}},
           R"({"type":"table_of_figures","value":{"label":"Figura","entries":[{"text":"F1","anchor":"_Ref2"}]}})")));

// ---- array-form counts ----

TEST(DocsRecordCodecs, CountTheFieldsTheArrayFormNames) {
    const std::pair<const serde::Codec*, std::string_view> rows[] = {
        {&serde::codec_of<Paragraph>(), "struct Paragraph with 15 elements"},
        {&serde::codec_of<Heading>(), "struct Heading with 7 elements"},
        {&serde::codec_of<List>(), "struct List with 3 elements"},
        {&serde::codec_of<ListItem>(), "struct ListItem with 8 elements"},
        {&serde::codec_of<Table>(), "struct Table with 5 elements"},
        {&serde::codec_of<TableRow>(), "struct TableRow with 3 elements"},
        {&serde::codec_of<TableCell>(), "struct TableCell with 8 elements"},
        {&serde::codec_of<BorderProperties>(), "struct BorderProperties with 9 elements"},
        {&serde::codec_of<Image>(), "struct Image with 11 elements"},
        {&serde::codec_of<RawXmlImageRef>(), "struct RawXmlImageRef with 17 elements"},
        {&serde::codec_of<docs::Run>(), "struct Run with 25 elements"},
        {&serde::codec_of<FormField>(), "struct FormField with 4 elements"},
        {&serde::codec_of<Shading>(), "struct Shading with 3 elements"},
        {&serde::codec_of<TabStop>(), "struct TabStop with 4 elements"},
        {&serde::codec_of<DropCapConfig>(), "struct DropCapConfig with 1 element"},
        {&serde::codec_of<TocEntry>(), "struct TocEntry with 3 elements"},
        {&serde::codec_of<TofEntry>(), "struct TofEntry with 2 elements"},
    };
    for (const auto& [codec, counted] : rows) {
        ASSERT_EQ(codec->kind, serde::CodecKind::Record) << counted;
        EXPECT_EQ(static_cast<const serde::RecordCodec*>(codec)->counted, counted);
    }
}

}  // namespace
}  // namespace ondrel::docs
