// Paragraphs and runs of a render request, read from JSON into the records the text layout takes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "render/input/text_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::render {
namespace {

std::string paragraphs_read(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    auto value = serde::from_json<std::vector<ParagraphInput>>(*json);
    if (!value) return value.error().message();
    return serde::to_json(*value);
}

TEST(ParagraphJson, AllDefaultsAndAllFieldsSetReadIntoTheRecord) {
    const std::vector<ParagraphInput> defaults(2);
    const std::string empty = serde::to_json(defaults);
    EXPECT_EQ(paragraphs_read("[{},[]]"), empty);

    ParagraphInput full;
    full.align = ParagraphAlign::Justify;
    full.runs = {RunInput{.text = "a",
                          .font_family = "Arial",
                          .size_px = 12.0,
                          .bold = true,
                          .italic = true,
                          .underline = true,
                          .strike = true,
                          .color = {1, 2, 3, 4},
                          .background = Rgba{5, 6, 7, 8},
                          .field = RunFieldKind::NumPages,
                          .vert_align = "SUPERSCRIPT",
                          .rtl = false,
                          .line_break = true,
                          .column_break = true,
                          .inline_image = CellImageInput{"img", "image/jpeg", 10.0, 20.0}}};
    full.line_height_mult = 1.5;
    full.space_before_px = 1;
    full.space_after_px = 2;
    full.indent_left_px = 3;
    full.indent_right_px = 4;
    full.indent_first_line_px = -5;
    full.keep_with_next = true;
    full.tab_stops = {TabStop{96, TabStopAlign::Right, TabStopLeader::MiddleDot}};
    full.default_tab_interval_px = 36;
    RunInput bullet;
    bullet.text = "•";
    full.bullet = bullet;
    full.rtl = true;
    ParagraphBordersInput borders;
    borders.top = ParagraphBorderSideInput{Rgba{0, 0, 0, 255}, 1.5, std::nullopt};
    full.borders = borders;
    full.shading = Rgba{9, 9, 9, 9};

    const char* object_form =
        R"([{"align":"justify","runs":[{"text":"a","font_family":"Arial","size_px":12,"bold":true,"italic":true,"underline":true,"strike":true,"color":{"r":1,"g":2,"b":3,"a":4},"background":[5,6,7,8],"field":"num_pages","vert_align":"SUPERSCRIPT","rtl":false,"line_break":true,"column_break":true,"inline_image":{"image_id":"img","mime_type":"image/jpeg","width_px":10,"height_px":20}}],"line_height_mult":1.5,"space_before_px":1,"space_after_px":2,"indent_left_px":3,"indent_right_px":4,"indent_first_line_px":-5,"keep_with_next":true,"tab_stops":[{"pos_px":96,"align":"end","leader":"middle_dot"}],"default_tab_interval_px":36,"bullet":{"text":"•"},"rtl":true,"borders":{"top":{"color":[0,0,0,255],"width_px":1.5,"space_px":null}},"shading":[9,9,9,9]}])";
    const char* array_form =
        R"([["justify",[["a","Arial",12,true,true,true,true,[1,2,3,4],[5,6,7,8],"num_pages","SUPERSCRIPT",false,true,true,["img","image/jpeg",10,20]]],1.5,1,2,3,4,-5,true,[[96,"end","middle_dot"]],36,["•"],true,[[[0,0,0,255],1.5]],[9,9,9,9]]])";
    const std::string want = serde::to_json(std::vector<ParagraphInput>{full});
    EXPECT_EQ(paragraphs_read(object_form), want);
    EXPECT_EQ(paragraphs_read(array_form), want);
}

TEST(ParagraphJson, EdgeCasesReadOrFailWithTheFirstError) {
    struct Case {
        const char* input;
        const char* want;  // one field of the paragraph written back, or the exact error
    };
    const Case cases[] = {
        {R"([{"tab_stops":[[10,"start"],[20,"decimal","dot"],[30,"bar"],[40,"Center","hyphen"],{"pos_px":50,"leader":"dots"}]}])",
         R"([{"pos_px":10.0,"align":"left","leader":"none"},{"pos_px":20.0,"align":"decimal","leader":"dot"},{"pos_px":30.0,"align":"bar","leader":"none"},{"pos_px":40.0,"align":"other","leader":"hyphen"},{"pos_px":50.0,"align":"left","leader":"none"}])"},
        {R"([{"tab_stops":[{"pos_px":1,"align":null}]}])", "invalid type: null, expected a string"},
        {R"([{"tab_stops":[{"align":"left"}]}])", "missing field `pos_px`"},
        {R"([{"tab_stops":[7]}])", "invalid type: integer `7`, expected struct TabStop"},
        {R"([{"tab_stops":null}])", "invalid type: null, expected a sequence"},
        {R"([{"runs":null}])", "invalid type: null, expected a sequence"},
        {R"([{"runs":[{}]}])", "missing field `text`"},
        {R"([{"runs":[[]]}])", "invalid length 0, expected struct RunInput with 15 elements"},
        {R"([{"runs":[{"text":"a","color":[0,0,0]}]}])", "invalid length 3, expected struct Rgba with 4 elements"},
        {R"([{"runs":[{"text":"a","color":{"r":0,"g":0,"b":0}}]}])", "missing field `a`"},
        {R"([{"runs":[{"text":"a","color":[0,0,0,256]}]}])", "invalid value: integer `256`, expected u8"},
        {R"([{"runs":[{"text":"a","field":"date"}]}])", "unknown variant `date`, expected `page` or `num_pages`"},
        {R"([{"runs":[{"text":"a","inline_image":{"image_id":"i"}}]}])", "missing field `width_px`"},
        {R"([{"runs":[{"text":"a","inline_image":{"image_id":null,"width_px":1,"height_px":1}}]}])",
         "invalid type: null, expected a string"},
        {R"([{"runs":[{"text":"a","inline_image":7}]}])", "invalid type: integer `7`, expected struct CellImageInput"},
        {R"([{"align":"centre"}])", "unknown variant `centre`, expected one of `left`, `center`, `right`, `justify`"},
        {R"([{"align":null}])", "invalid type: null, expected string or map"},
        {R"([{"keep_with_next":null}])", "invalid type: null, expected a boolean"},
        {R"([{"line_height_mult":null}])", "invalid type: null, expected f64"},
        {R"([{"borders":{"middle":{}}}])", "unknown field `middle`, expected one of `top`, `bottom`, `left`, `right`"},
        {R"([{"borders":{"top":{"colour":[0,0,0,0]}}}])",
         "unknown field `colour`, expected one of `color`, `width_px`, `space_px`"},
        {R"([{"borders":7}])", "invalid type: integer `7`, expected struct ParagraphBordersInput"},
        {R"([{"borders":{"top":7}}])", "invalid type: integer `7`, expected struct ParagraphBorderSideInput"},
        {R"([7])", "invalid type: integer `7`, expected struct ParagraphInput"},
        {R"([[null,[],1,0,0,0,0,0,false,[],48,null,null,null,null,1]])", "invalid type: null, expected string or map"},
        {R"([["left",[],1,0,0,0,0,0,false,[],48,null,null,null,null,1]])", "invalid length 16, expected fewer elements in array"},
        // "borders" sorts before "runs": its error is the one reported.
        {R"([{"runs":7,"borders":7}])", "invalid type: integer `7`, expected struct ParagraphBordersInput"},
    };
    for (const Case& c : cases) {
        std::string got = paragraphs_read(c.input);
        const std::string key = R"("tab_stops":)";
        if (const auto at = got.find(key); got.starts_with("[{") && at != std::string::npos) {
            const auto end = got.find(R"(,"default_tab_interval_px")", at);
            got = got.substr(at + key.size(), end - at - key.size());
        }
        EXPECT_EQ(got, c.want) << c.input;
    }
}

}  // namespace
}  // namespace ondrel::render
