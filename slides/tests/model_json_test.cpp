// The JSON form of positions, placeholders, hyperlinks, text, fills and animations: hand-written
// texts read and written back on both reading routes (a value read alone from the parsed tree,
// and the same value inside a tagged object, where the engine reads a buffered copy).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"
#include "slides/tests/model_json_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::check_golden;
using test::check_rows;
using test::via_buffered;
using test::via_parsed;

TEST(SlidesModelJson, PositionAndPlaceholderGoldens) {
    check_golden(Position{}, R"({"x_emu":0,"y_emu":0,"width_emu":0,"height_emu":0})");
    Position full{-914400, 12700, 3, 4, 5400000, true, true, InheritedBox{5, 6, 7, 8}};
    check_golden(full, R"({"x_emu":-914400,"y_emu":12700,"width_emu":3,"height_emu":4,"rot_60k":5400000,)"
                       R"("flip_h":true,"flip_v":true,"inherited_box":{"x_emu":5,"y_emu":6,"width_emu":7,"height_emu":8}})");
    check_golden(Placeholder{}, R"({"ph_type":{"kind":"title"}})");
    check_golden(Placeholder{PlaceholderType{PlaceholderType::Other{"tbl"}}, 4294967295u},
                 R"({"ph_type":{"kind":"other","value":"tbl"},"idx":4294967295})");
    check_golden(Placeholder{PlaceholderType{PlaceholderType::SlideNum{}}, 12}, R"({"ph_type":{"kind":"slide_num"},"idx":12})");
}

TEST(SlidesModelJson, PositionReading) {
    check_rows<Position>({
        {R"({"rot_60k":0,"flip_h":false,"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"inherited_box":null})",
         R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4})"},
        {"[1,2,3,4]", R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4})"},
        {"[1,2,3,4,-60000,false,true,[9,8,7,6]]",
         R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"rot_60k":-60000,"flip_v":true,)"
         R"("inherited_box":{"x_emu":9,"y_emu":8,"width_emu":7,"height_emu":6}})"},
        {"[1,2,3]", "invalid length 3, expected struct Position with 8 elements"},
        {"[1,2,3,4,0,false,false,null,9]", "invalid length 9, expected 8 elements in sequence",
         "invalid length 9, expected fewer elements in array"},
        {R"({"x_emu":1,"width_emu":3,"height_emu":4})", "missing field `y_emu`"},
        {R"({"X_EMU":1,"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"extra":[{}]})",
         R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4})"},
        {R"({"x_emu":1.5,"y_emu":2,"width_emu":3,"height_emu":4})", "invalid type: floating point `1.5`, expected i64"},
        {R"({"x_emu":5.0,"y_emu":2,"width_emu":3,"height_emu":4})", "invalid type: floating point `5.0`, expected i64"},
        {R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"rot_60k":2147483648})",
         "invalid value: integer `2147483648`, expected i32"},
        {R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"flip_h":1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"inherited_box":{"x_emu":1}})", "missing field `y_emu`"},
        {R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"inherited_box":[-914400,2,3,4,5]})",
         "invalid length 5, expected 4 elements in sequence", "invalid length 5, expected fewer elements in array"},
        {R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"inherited_box":[1,2,3]})",
         "invalid length 3, expected struct InheritedBox with 4 elements"},
        {R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4,"inherited_box":"b"})",
         R"(invalid type: string "b", expected struct InheritedBox)"},
        {R"({"x_emu":9223372036854775808,"y_emu":2,"width_emu":3,"height_emu":4})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"("caixa")", R"(invalid type: string "caixa", expected struct Position)"},
    });
    check_rows<TextInsets>({
        {"[1,2,3,4]", R"({"l_emu":1,"t_emu":2,"r_emu":3,"b_emu":4})"},
        {R"({"l_emu":1,"r_emu":3})", "missing field `t_emu`"},
        {"[1]", "invalid length 1, expected struct TextInsets with 4 elements"},
    });
}

TEST(SlidesModelJson, PlaceholderReading) {
    check_rows<Placeholder>({
        {R"({"idx":1,"ph_type":{"value":"x","kind":"other"}})", R"({"ph_type":{"kind":"other","value":"x"},"idx":1})"},
        {R"({"ph_type":{"kind":"body","value":null},"idx":null})", R"({"ph_type":{"kind":"body"}})"},
        {R"({"ph_type":{"kind":"other"}})", "missing field `value`"},
        {R"({"ph_type":{"kind":"body","value":1}})", "invalid type: integer `1`, expected unit variant PlaceholderType::Body"},
        {R"({"ph_type":{"kind":"Title"}})",
         "unknown variant `Title`, expected one of `title`, `body`, `ctr_title`, `sub_title`, `date`, `footer`, "
         "`slide_num`, `pic`, `chart`, `other`"},
        {R"({"ph_type":["other","tbl"]})", R"({"ph_type":{"kind":"other","value":"tbl"}})"},
        {R"({"ph_type":[9,"tbl"]})", R"({"ph_type":{"kind":"other","value":"tbl"}})",
         "invalid type: integer `9`, expected variant identifier"},
        {R"({"ph_type":[10,"tbl"]})", "invalid value: integer `10`, expected variant index 0 <= i < 10",
         "invalid type: integer `10`, expected variant identifier"},
        {R"({"ph_type":{"kind":"title"},"idx":-1})", "invalid value: integer `-1`, expected u32"},
        {"{}", "missing field `ph_type`"},
        {"[]", "invalid length 0, expected struct Placeholder with 2 elements"},
        {R"({"ph_type":["title"]})", "invalid length 1, expected adjacently tagged enum PlaceholderType"},
        {R"({"ph_type":["title",null,1]})", "invalid length 3, expected 2 elements in sequence",
         "invalid length 3, expected fewer elements in array"},
        {R"({"ph_type":{"kind":1}})", "invalid type: integer `1`, expected string or map"},
        {R"({"ph_type":{"kind":{"pic":null}}})", R"({"ph_type":{"kind":"pic"}})"},
        {R"({"ph_type":{"kind":"title","kind":"body"}})", R"({"ph_type":{"kind":"body"}})"},
    });
}

TEST(SlidesModelJson, HyperlinkGoldensAndReading) {
    check_golden(Hyperlink{}, R"({"kind":"url","href":""})");
    check_golden(Hyperlink{Hyperlink::Url{"https://exemplo.pt/a?b=\"c\"", "Abrir"}},
                 R"({"kind":"url","href":"https://exemplo.pt/a?b=\"c\"","tooltip":"Abrir"})");
    check_golden(Hyperlink{Hyperlink::Slide{3, std::nullopt}}, R"({"kind":"slide","slide_index":3})");
    check_golden(Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::EndShow{}}, "Fim"}},
                 R"({"kind":"action","action":{"kind":"end_show"},"tooltip":"Fim"})");
    check_golden(Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::Unsupported{"ppaction://macro?name=x"}}, {}}},
                 R"({"kind":"action","action":{"kind":"unsupported","raw":"ppaction://macro?name=x"}})");

    check_rows<Hyperlink>({
        {R"({"kind":"URL"})", "unknown variant `URL`, expected one of `url`, `slide`, `action`"},
        {R"({"href":"x"})", "missing field `kind`"},
        {R"({"kind":"slide"})", "missing field `slide_index`"},
        {R"({"kind":1,"slide_index":2})", R"({"kind":"slide","slide_index":2})",
         "invalid type: integer `1`, expected variant identifier"},
        {R"({"kind":3})", "invalid value: integer `3`, expected variant index 0 <= i < 3",
         "invalid type: integer `3`, expected variant identifier"},
        // The variant's keys, and so the action, come from a buffered copy on both routes.
        {R"({"kind":"action","action":{"kind":5,"raw":"x"}})", R"({"kind":"action","action":{"kind":"unsupported","raw":"x"}})"},
        {R"({"kind":"action","action":{"kind":6}})", "invalid value: integer `6`, expected variant index 0 <= i < 6"},
        {R"({"kind":"action","action":{"kind":"next_slide","raw":"x"}})", R"({"kind":"action","action":{"kind":"next_slide"}})"},
        {R"({"kind":"action","action":{"kind":"unsupported"}})", "missing field `raw`"},
        {R"({"kind":"url","href":"a","tooltip":null})", R"({"kind":"url","href":"a"})"},
        {R"(["url","h"])", R"({"kind":"url","href":"h"})"},
        {R"(["slide",2,"t"])", R"({"kind":"slide","slide_index":2,"tooltip":"t"})"},
        {R"(["slide"])", "invalid length 0, expected struct variant Hyperlink::Slide with 2 elements"},
        {R"(["url","h","t","x"])", "invalid length 3, expected 2 elements in sequence"},
        {"[]", "missing field `kind`"},
        {R"({"kind":"action","action":"end_show"})",
         R"(invalid type: string "end_show", expected internally tagged enum HyperlinkAction)"},
        {R"({"kind":"slide","slide_index":-2})", "invalid value: integer `-2`, expected u32"},
        {R"("url")", R"(invalid type: string "url", expected internally tagged enum Hyperlink)"},
    });
}

TEST(SlidesModelJson, RunAndParagraphGoldens) {
    check_golden(slides::Run{}, R"({"text":""})");
    check_golden(Paragraph{}, R"({"runs":[]})");

    slides::Run run;
    run.text = "Olá \"a\"\\\t\n\x01\x7f";
    run.bold = run.italic = run.underline = true;
    run.size_hundredths = 1800;
    run.color = "FF0000";
    run.highlight = "FFFF00";
    run.font_face = "Calibri";
    run.hyperlink = Hyperlink{Hyperlink::Slide{2, "Ir"}};
    run.hyperlink_mouse_over = Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::NextSlide{}}, {}}};
    run.strike = "sngStrike";
    run.spc = -50;
    run.baseline = 30000;
    run.caps = "all";
    run.kern = 1200;
    run.lang = "pt-BR";
    run.rpr_extra_children_xml = "<a:effectLst/>";
    run.line_break = true;
    run.field = TextField{"{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}", "slidenum"};
    Paragraph paragraph;
    paragraph.runs = {run};
    paragraph.indent_level = 8;
    paragraph.bullet_style = BulletStyle{BulletStyle::Char{"•"}};
    paragraph.align = "ctr";
    paragraph.line_spacing = SpacingValue{SpacingValue::Percent{90000}};
    paragraph.space_before = SpacingValue{SpacingValue::Points{600}};
    paragraph.space_after = SpacingValue{SpacingValue::Points{0}};
    paragraph.margin_left_emu = 342900;
    paragraph.indent_emu = -342900;
    paragraph.ppr_extra_children_xml = "<a:tabLst/>";
    paragraph.ppr_bu_extras_xml = "<a:buSzPct val=\"100000\"/>";
    paragraph.end_para_rpr_xml = "<a:endParaRPr lang=\"pt-BR\"/>";
    check_golden(paragraph,
                 R"({"runs":[{"text":"Olá \"a\"\\\t\n\u0001)"
                 "\x7f"
                 R"(","bold":true,"italic":true,"underline":true,"size_hundredths":1800,"color":"FF0000",)"
                 R"("highlight":"FFFF00","font_face":"Calibri","hyperlink":{"kind":"slide","slide_index":2,"tooltip":"Ir"},)"
                 R"("hyperlink_mouse_over":{"kind":"action","action":{"kind":"next_slide"}},"strike":"sngStrike",)"
                 R"("spc":-50,"baseline":30000,"caps":"all","kern":1200,"lang":"pt-BR",)"
                 R"("rpr_extra_children_xml":"<a:effectLst/>","line_break":true,)"
                 R"("field":{"id":"{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}","type":"slidenum"}}],)"
                 R"("indent_level":8,"bullet_style":{"kind":"char","char":"•"},"align":"ctr",)"
                 R"("line_spacing":{"kind":"percent","val":90000},"space_before":{"kind":"points","val":600},)"
                 R"("space_after":{"kind":"points","val":0},"margin_left_emu":342900,"indent_emu":-342900,)"
                 R"("ppr_extra_children_xml":"<a:tabLst/>","ppr_bu_extras_xml":"<a:buSzPct val=\"100000\"/>",)"
                 R"("end_para_rpr_xml":"<a:endParaRPr lang=\"pt-BR\"/>"})");
}

TEST(SlidesModelJson, ParagraphReading) {
    check_rows<Paragraph>({
        {R"({"runs":[],"indent_level":256})", "invalid value: integer `256`, expected u8"},
        {R"({"runs":[{"text":"a","size_hundredths":1.5}]})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"runs":[],"line_spacing":{"kind":"percent"}})", "missing field `val`"},
        // Two faulty members: the key that sorts first is the one reported.
        {R"({"space_after":{"kind":"x"},"runs":[],"indent_level":-1})", "invalid value: integer `-1`, expected u8"},
        {R"({"runs":[],"indent_level":0,"bullet_style":{"kind":"char"}})", R"({"runs":[],"bullet_style":{"kind":"char"}})"},
        {R"({"runs":[],"bullet_style":{"kind":"auto_num","type":"arabicPeriod"}})",
         R"({"runs":[],"bullet_style":{"kind":"auto_num","type":"arabicPeriod"}})"},
        {R"({"runs":[],"bullet_style":{"kind":"none","char":"x"}})", R"({"runs":[],"bullet_style":{"kind":"none"}})"},
        {R"({"runs":[],"bullet_style":null,"space_before":null})", R"({"runs":[]})"},
        {R"({"runs":[],"bullet_style":{"kind":"bullet"}})", "unknown variant `bullet`, expected one of `none`, `char`, `auto_num`"},
        {R"({"runs":[],"line_spacing":{"kind":"pts","val":1}})", "unknown variant `pts`, expected `percent` or `points`"},
        {R"({"runs":[],"line_spacing":["points",150]})", R"({"runs":[],"line_spacing":{"kind":"points","val":150}})"},
        {R"({"runs":[],"line_spacing":{"kind":"points","val":2147483648}})",
         "invalid value: integer `2147483648`, expected i32"},
        {R"({"runs":{}})", "invalid type: map, expected a sequence"},
        {"{}", "missing field `runs`"},
        {R"({"runs":[{"bold":true}]})", "missing field `text`"},
        {R"({"runs":[{"text":"x","bold":false,"line_break":true}]})", R"({"runs":[{"text":"x","line_break":true}]})"},
        {R"({"runs":[{"text":"3","field":{"type":"slidenum"}}]})", "missing field `id`"},
        {R"({"runs":[{"text":"a","hyperlink":{"kind":1,"slide_index":2}}]})",
         R"({"runs":[{"text":"a","hyperlink":{"kind":"slide","slide_index":2}}]})",
         "invalid type: integer `1`, expected variant identifier"},
        {R"({"runs":[{"text":"a","hyperlink_mouse_over":{"kind":"URL"}}]})",
         "unknown variant `URL`, expected one of `url`, `slide`, `action`"},
        {R"({"runs":[{"text":"a","bold":"true"}]})", R"(invalid type: string "true", expected a boolean)"},
        {R"("a")", R"(invalid type: string "a", expected struct Paragraph)"},
        {R"(["a"])", R"(invalid type: string "a", expected a sequence)"},
        {R"([[],3])", R"({"runs":[],"indent_level":3})"},
    });
}

TEST(SlidesModelJson, TextBodyProperties) {
    check_golden(TextBodyProperties{}, "{}");
    TextBodyProperties inner;
    inner.anchor = TextAnchor::Bottom;
    TextBodyProperties innermost;
    innermost.autofit = AutofitKind{AutofitKind::ShapeAutofit{}};
    inner.inherited = innermost;
    TextBodyProperties full;
    full.anchor = TextAnchor::Middle;
    full.vert = "vert270";
    full.wrap = TextWrap::None;
    full.rotation_60k = -5400000;
    full.column_count = 2;
    full.column_spacing_emu = 91440;
    full.autofit = AutofitKind{AutofitKind::NormalAutofit{62500, 20000}};
    full.inherited = inner;
    check_golden(full, R"({"anchor":"middle","vert":"vert270","wrap":"none","rotation_60k":-5400000,"column_count":2,)"
                       R"("column_spacing_emu":91440,"autofit":{"kind":"normal_autofit","font_scale_x1000":62500,)"
                       R"("line_spacing_reduction_x1000":20000},"inherited":{"anchor":"bottom",)"
                       R"("inherited":{"autofit":{"kind":"shape_autofit"}}}})");
    check_golden(TextInsets{91440, 45720, -1, 0}, R"({"l_emu":91440,"t_emu":45720,"r_emu":-1,"b_emu":0})");

    check_rows<TextBodyProperties>({
        {R"({"anchor":"center"})",
         "unknown variant `center`, expected one of `top`, `middle`, `bottom`, `justify`, `distribute`"},
        {R"({"wrap":"tight"})", "unknown variant `tight`, expected `square` or `none`"},
        {R"({"anchor":{"top":null}})", R"({"anchor":"top"})"},
        {R"({"anchor":{"top":{}}})", R"({"anchor":"top"})", "invalid type: map, expected unit"},
        {R"({"anchor":{}})", "invalid value: map, expected map with a single key"},
        {R"({"anchor":{"top":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"autofit":"shape_autofit"})", R"(invalid type: string "shape_autofit", expected internally tagged enum AutofitKind)"},
        {R"({"anchor":null,"autofit":{"kind":"normal_autofit"},"Anchor":"top"})", R"({"autofit":{"kind":"normal_autofit"}})"},
        {R"({"autofit":{"kind":"no_autofit","font_scale_x1000":1}})", R"({"autofit":{"kind":"no_autofit"}})"},
        {R"({"autofit":{"kind":"normal_autofit","font_scale_x1000":-1}})", "invalid value: integer `-1`, expected u32"},
        {R"({"inherited":{"inherited":{"wrap":"square"}},"anchor":"top"})",
         R"({"anchor":"top","inherited":{"inherited":{"wrap":"square"}}})"},
        {R"({"inherited":{"inherited":{"wrap":1}}})", "invalid type: integer `1`, expected string or map"},
        {"[]", "{}"},
        {R"(["justify",null,"square"])", R"({"anchor":"justify","wrap":"square"})"},
    });
}

TEST(SlidesModelJson, FillGoldens) {
    check_golden(Fill{}, R"({"kind":"none"})");
    check_golden(Fill{Fill::Solid{"1F4E79"}}, R"({"kind":"solid","color":"1F4E79"})");
    check_golden(Fill{Fill::Gradient{}}, R"({"kind":"gradient","stops":[]})");
    check_golden(Fill{Fill::Gradient{{{0.0, "FFFFFF"}, {0.5, "000000"}}, 90.0, true, GradientPathShape::Rect,
                                     FillRectFrac{0.5, 0.5, 0.5, 0.5}}},
                 R"({"kind":"gradient","stops":[{"position":0.0,"color":"FFFFFF"},{"position":0.5,"color":"000000"}],)"
                 R"("angle_deg":90.0,"radial":true,"path_shape":"rect","fill_to_rect":{"l":0.5,"t":0.5,"r":0.5,"b":0.5}})");
    check_golden(Fill{Fill::Blip{}}, R"({"kind":"blip"})");
    check_golden(Fill{Fill::Blip{"img-1", "image/png", 914400, 457200, FillRectFrac{0.1, 0.0, -0.25, 0.0}, 0.5,
                                 BlipMode{BlipMode::Tile{12700, -12700, 0.5, 2.0, RectAlignment::Br}}}},
                 R"({"kind":"blip","image_id":"img-1","mime":"image/png","src_cx_emu":914400,"src_cy_emu":457200,)"
                 R"("src_rect":{"l":0.1,"t":0.0,"r":-0.25,"b":0.0},"alpha_mod_fix":0.5,)"
                 R"("mode":{"kind":"tile","tx_emu":12700,"ty_emu":-12700,"sx":0.5,"sy":2.0,"align":"br"}})");
    check_golden(Fill{Fill::Blip{{}, {}, {}, {}, {}, {}, BlipMode{}}},
                 R"({"kind":"blip","mode":{"kind":"stretch","fill_rect":{"l":0.0,"t":0.0,"r":0.0,"b":0.0}}})");
    check_golden(Fill{Fill::Pattern{"pct5", "000000", "FFFFFF"}},
                 R"({"kind":"pattern","preset":"pct5","fg_color":"000000","bg_color":"FFFFFF"})");
}

TEST(SlidesModelJson, FillReading) {
    check_rows<Fill>({
        {R"({"kind":"gradient"})", "missing field `stops`"},
        {R"({"kind":"gradient","stops":[{"position":null,"color":"FF0000"}]})", "invalid type: null, expected f64"},
        {R"({"kind":"gradient","stops":[{"position":1,"color":"FF0000"}]})",
         R"({"kind":"gradient","stops":[{"position":1.0,"color":"FF0000"}]})"},
        {R"({"kind":"gradient","stops":[[0.25]]})", "invalid length 1, expected struct GradientStop with 2 elements"},
        {R"({"kind":"gradient","stops":[],"path_shape":"oval"})", "unknown variant `oval`, expected one of `circle`, `shape`, `rect`"},
        {R"({"kind":"gradient","stops":[],"angle_deg":null,"radial":false})", R"({"kind":"gradient","stops":[]})"},
        {R"({"kind":"blip","mode":{"kind":"tile"}})",
         R"({"kind":"blip","mode":{"kind":"tile","tx_emu":0,"ty_emu":0,"sx":1.0,"sy":1.0,"align":"tl"}})"},
        {R"({"kind":"blip","mode":{"kind":"stretch","fill_rect":{"l":0.1}}})",
         R"({"kind":"blip","mode":{"kind":"stretch","fill_rect":{"l":0.1,"t":0.0,"r":0.0,"b":0.0}}})"},
        {R"({"kind":"blip","mode":{"kind":"stretch","fill_rect":{"l":null}}})", "invalid type: null, expected f64"},
        {R"({"kind":"blip","mode":{"kind":"tile","align":"center"}})",
         "unknown variant `center`, expected one of `tl`, `t`, `tr`, `l`, `ctr`, `r`, `bl`, `b`, `br`"},
        {R"({"kind":"blip","mode":{"kind":"tiled"}})", "unknown variant `tiled`, expected `stretch` or `tile`"},
        {R"({"kind":"blip","mode":{"kind":"tile","sx":2,"align":"ctr"}})",
         R"({"kind":"blip","mode":{"kind":"tile","tx_emu":0,"ty_emu":0,"sx":2.0,"sy":1.0,"align":"ctr"}})"},
        {R"({"kind":"blip","mode":{"kind":"tile","tx_emu":1.5}})", "invalid type: floating point `1.5`, expected i64"},
        {R"({"kind":"blip","mode":{"tx_emu":5}})", "missing field `kind`"},
        {R"({"kind":"blip","alpha_mod_fix":null,"src_cx_emu":null})", R"({"kind":"blip"})"},
        {R"({"kind":"solid","color":"00FF00","extra":[1,{}]})", R"({"kind":"solid","color":"00FF00"})"},
        {R"({"kind":"pattern","preset":"pct5","fg_color":"000000"})", "missing field `bg_color`"},
        {R"(["solid","ABCDEF"])", R"({"kind":"solid","color":"ABCDEF"})"},
        {R"({"kind":4,"preset":"a","fg_color":"b","bg_color":"c"})",
         R"({"kind":"pattern","preset":"a","fg_color":"b","bg_color":"c"})",
         "invalid type: integer `4`, expected variant identifier"},
        {R"({"kind":"Solid","color":"x"})",
         "unknown variant `Solid`, expected one of `none`, `solid`, `gradient`, `blip`, `pattern`"},
    });
}

TEST(SlidesModelJson, AnimationGoldensAndReading) {
    check_golden(ShapeAnimation{},
                 R"({"kind":"fade","category":"entrance","delay_ms":0,"duration_ms":500,"trigger":"on_click","order":0})");
    ShapeAnimation full{AnimationKind::PathCustom, AnimationCategory::MotionPath, 250, 2000,
                        AnimationTrigger::WithPrevious, 3, MotionPath{"M 0 0 L 0.25 -0.5 E", {{0.0, 0.0}, {0.25, -0.5}}}};
    check_golden(full, R"({"kind":"path_custom","category":"motion_path","delay_ms":250,"duration_ms":2000,)"
                       R"("trigger":"with_previous","order":3,"motion_path":{"raw":"M 0 0 L 0.25 -0.5 E",)"
                       R"("points":[[0.0,0.0],[0.25,-0.5]]}})");

    check_rows<ShapeAnimation>({
        {R"({"kind":"random_bars"})",
         R"({"kind":"random_bars","category":"entrance","delay_ms":0,"duration_ms":500,"trigger":"on_click","order":0})"},
        {"{}", "missing field `kind`"},
        {R"({"kind":"Fade"})",
         "unknown variant `Fade`, expected one of `fade`, `fly`, `zoom`, `spin`, `motion_path`, `wipe`, `bounce`, "
         "`float`, `grow`, `shrink`, `appear`, `split`, `shape`, `wheel`, `random_bars`, `grow_turn`, `faded_zoom`, "
         "`blinds`, `checkerboard`, `dissolve`, `diamond`, `plus`, `wedge`, `strips`, `expand`, `swivel`, "
         "`rise_up`, `pulse`, `transparency`, `fill_color`, `font_color`, `line_color`, `teeter`, `path_arc`, "
         "`path_curve`, `path_custom`"},
        {R"({"kind":"fade","category":"entry"})",
         "unknown variant `entry`, expected one of `entrance`, `emphasis`, `exit`, `motion_path`, `media`"},
        {R"({"kind":"fade","trigger":"click"})",
         "unknown variant `click`, expected one of `on_click`, `after_previous`, `with_previous`"},
        {R"({"kind":"fade","delay_ms":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"kind":"fade","order":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"kind":"fade","motion_path":{"raw":"M 0 0 E","points":[[1]]}})", "invalid length 1, expected a tuple of size 2"},
        {R"({"kind":"fade","motion_path":{"raw":"M 0 0 E","points":[1]}})",
         "invalid type: integer `1`, expected a tuple of size 2"},
        {R"({"kind":"fade","motion_path":{"raw":"M 0 0 E","points":[[1,-2]]}})",
         R"({"kind":"fade","category":"entrance","delay_ms":0,"duration_ms":500,"trigger":"on_click","order":0,)"
         R"("motion_path":{"raw":"M 0 0 E","points":[[1.0,-2.0]]}})"},
        {R"({"kind":"fade","motion_path":{"raw":"x"}})",
         R"({"kind":"fade","category":"entrance","delay_ms":0,"duration_ms":500,"trigger":"on_click","order":0,)"
         R"("motion_path":{"raw":"x","points":[]}})"},
        {R"({"kind":"fade","motion_path":{"points":[]}})", "missing field `raw`"},
        {R"(["fly","exit",1,2,"after_previous",3])",
         R"({"kind":"fly","category":"exit","delay_ms":1,"duration_ms":2,"trigger":"after_previous","order":3})"},
    });
}

TEST(SlidesModelJson, FloatLayout) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1.0"},          {0.5, "0.5"},     {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},       {0.00001, "0.00001"}, {1e-6, "1e-6"},
        {-0.0, "-0.0"},        {std::nan(""), "null"}, {2.5e-7, "2.5e-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fill::Gradient gradient;
        gradient.angle_deg = c.value;
        EXPECT_EQ(serde::to_json(Fill{gradient}), std::string(R"({"kind":"gradient","stops":[],"angle_deg":)") + c.text + "}");
    }
}

TEST(SlidesModelJson, NonFiniteNumbersThatMustStayNumbersAreWrittenAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Fill::Gradient gradient;
    gradient.stops = {{nan, "FF0000"}, {-inf, "00FF00"}};
    gradient.fill_to_rect = FillRectFrac{inf, nan, 0.25, -inf};
    gradient.angle_deg = nan;  // optional: stays null, which reads back as absent
    const std::string written = serde::to_json(Fill{gradient});
    EXPECT_EQ(written, R"({"kind":"gradient","stops":[{"position":0.0,"color":"FF0000"},{"position":0.0,"color":"00FF00"}],)"
                       R"("angle_deg":null,"fill_to_rect":{"l":0.0,"t":0.0,"r":0.25,"b":0.0}})");
    EXPECT_EQ(via_buffered<Fill>(written), R"({"kind":"gradient","stops":[{"position":0.0,"color":"FF0000"},)"
                                           R"({"position":0.0,"color":"00FF00"}],"fill_to_rect":{"l":0.0,"t":0.0,"r":0.25,"b":0.0}})");

    Fill::Blip blip;
    blip.src_rect = FillRectFrac{nan, 0.0, 0.0, 0.0};
    blip.mode = BlipMode{BlipMode::Tile{0, 0, inf, nan, RectAlignment::Ctr}};
    EXPECT_EQ(serde::to_json(Fill{blip}), R"({"kind":"blip","src_rect":{"l":0.0,"t":0.0,"r":0.0,"b":0.0},)"
                                          R"("mode":{"kind":"tile","tx_emu":0,"ty_emu":0,"sx":0.0,"sy":0.0,"align":"ctr"}})");
    EXPECT_EQ(serde::to_json(BlipMode{BlipMode::Stretch{FillRectFrac{0.0, -inf, 0.0, 0.0}}}),
              R"({"kind":"stretch","fill_rect":{"l":0.0,"t":0.0,"r":0.0,"b":0.0}})");

    const MotionPath path{"M 0 0 E", {{nan, 0.5}, {inf, -inf}}};
    const std::string path_text = serde::to_json(path);
    EXPECT_EQ(path_text, R"({"raw":"M 0 0 E","points":[[0.0,0.5],[0.0,0.0]]})");
    EXPECT_EQ(via_parsed<MotionPath>(path_text), path_text);
}

TEST(SlidesModelJson, RandomParagraphsRoundTripOnBothRoutes) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        test::Generator generator(seed);
        Paragraph paragraph;
        generator.fill(serde::codec_of<Paragraph>(), &paragraph, 0);
        const std::string text = serde::to_json(paragraph);
        SCOPED_TRACE(text);
        EXPECT_EQ(via_parsed<Paragraph>(text), text);
        EXPECT_EQ(via_buffered<Paragraph>(text), text);
        auto back = serde::from_json<Paragraph>(*serde::parse_json(text));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, paragraph);
    }
}

// Every record's name in messages and its array-form count.
TEST(SlidesModelJson, ExpectedNamesAndArrayFormCounts) {
    test::check_record_names({
        {serde::codec_of<Position>(), "struct Position", 8},
        {serde::codec_of<InheritedBox>(), "struct InheritedBox", 4},
        {serde::codec_of<Placeholder>(), "struct Placeholder", 2},
        {serde::codec_of<Hyperlink::Url>(), "struct variant Hyperlink::Url", 2},
        {serde::codec_of<Hyperlink::Slide>(), "struct variant Hyperlink::Slide", 2},
        {serde::codec_of<Hyperlink::Action>(), "struct variant Hyperlink::Action", 2},
        {serde::codec_of<HyperlinkAction::Unsupported>(), "struct variant HyperlinkAction::Unsupported", 1},
        {serde::codec_of<slides::Run>(), "struct Run", 19},
        {serde::codec_of<Paragraph>(), "struct Paragraph", 12},
        {serde::codec_of<TextField>(), "struct TextField", 2},
        {serde::codec_of<BulletStyle::Char>(), "struct variant BulletStyle::Char", 1},
        {serde::codec_of<BulletStyle::AutoNum>(), "struct variant BulletStyle::AutoNum", 1},
        {serde::codec_of<SpacingValue::Percent>(), "struct variant SpacingValue::Percent", 1},
        {serde::codec_of<SpacingValue::Points>(), "struct variant SpacingValue::Points", 1},
        {serde::codec_of<TextBodyProperties>(), "struct TextBodyProperties", 8},
        {serde::codec_of<AutofitKind::NormalAutofit>(), "struct variant AutofitKind::NormalAutofit", 2},
        {serde::codec_of<TextInsets>(), "struct TextInsets", 4},
        {serde::codec_of<FillRectFrac>(), "struct FillRectFrac", 4},
        {serde::codec_of<GradientStop>(), "struct GradientStop", 2},
        {serde::codec_of<BlipMode::Stretch>(), "struct variant BlipMode::Stretch", 1},
        {serde::codec_of<BlipMode::Tile>(), "struct variant BlipMode::Tile", 5},
        {serde::codec_of<Fill::Solid>(), "struct variant Fill::Solid", 1},
        {serde::codec_of<Fill::Gradient>(), "struct variant Fill::Gradient", 5},
        {serde::codec_of<Fill::Blip>(), "struct variant Fill::Blip", 7},
        {serde::codec_of<Fill::Pattern>(), "struct variant Fill::Pattern", 3},
        {serde::codec_of<ShapeAnimation>(), "struct ShapeAnimation", 7},
        {serde::codec_of<MotionPath>(), "struct MotionPath", 2},
    });
    const struct {
        const serde::Codec& codec;
        const char* expecting;
    } enums[] = {
        {serde::codec_of<PlaceholderType>(), "adjacently tagged enum PlaceholderType"},
        {serde::codec_of<Hyperlink>(), "internally tagged enum Hyperlink"},
        {serde::codec_of<HyperlinkAction>(), "internally tagged enum HyperlinkAction"},
        {serde::codec_of<BulletStyle>(), "internally tagged enum BulletStyle"},
        {serde::codec_of<SpacingValue>(), "internally tagged enum SpacingValue"},
        {serde::codec_of<AutofitKind>(), "internally tagged enum AutofitKind"},
        {serde::codec_of<Fill>(), "internally tagged enum Fill"},
        {serde::codec_of<BlipMode>(), "internally tagged enum BlipMode"},
    };
    for (const auto& e : enums) {
        ASSERT_EQ(e.codec.kind, serde::CodecKind::Enum);
        EXPECT_EQ(static_cast<const serde::EnumCodec&>(e.codec).expecting, e.expecting);
    }
}


}  // namespace
}  // namespace ondrel::slides
