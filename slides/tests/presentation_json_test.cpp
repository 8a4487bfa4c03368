// The JSON form of slides and what hangs off them (notes, comments, transitions, backgrounds,
// OLE previews, ink, effects), of the master, layouts, template and the whole presentation, and of
// the small records presentation commands take or answer: hand-written texts, read and written
// back on both reading routes, and the exact messages for bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"
#include "slides/tests/model_json_fixture.hpp"
#include "slides/tests/presentation_json_values.hpp"

namespace ondrel::slides {
namespace {

using test::check_golden;
using test::check_rows;

#define PRES_JSON_POS R"({"x_emu":1,"y_emu":2,"width_emu":3,"height_emu":4})"

using test::value_pos;

// Rows read from the parsed form only, as the presentation argument arrives.
struct ParsedRow {
    const char* input;
    const char* want;  // written text, or the exact error
};

template <class T>
void check_parsed_rows(const std::vector<ParsedRow>& rows) {
    for (const ParsedRow& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(test::via_parsed<T>(row.input), row.want);
    }
}

SlideTransition pres_json_transition(TransitionKind kind) {
    SlideTransition t;
    t.kind = std::move(kind);
    return t;
}

TEST(PresentationJson, SlideGoldens) {
    check_golden(Slide{}, R"({"shapes":[]})");

    const Slide full = test::full_slide();
    check_golden(full,
                 R"({"shapes":[{"type":"text","position":)" PRES_JSON_POS R"(,"paragraphs":[],"raw":{}}],)"
                 R"("notes":{"text_blocks":[{"runs":[{"text":"Nota"}]}],"raw_xml":"<p:notes/>","raw_rels_xml":"<Relationships/>"},)"
                 R"("transition_xml":"<p:transition/>","timing_xml":"<p:timing/>","layout_id":"slideLayout2",)"
                 R"("transition":{"kind":{"kind":"fade"}},"hidden":true,"ole_objects_xml":["<o/>"],"diagram_frames_xml":["<d/>"],)"
                 R"("background":{"kind":"solid_fill","color":"FF0000"},"master_shapes_hidden":true,)"
                 R"("master_placeholder_anim_hidden":true,"ext_lst_xml":"<e/>","csld_ext_lst_xml":"<c/>",)"
                 R"("csld_cust_data_xml":"<cd/>","clr_map_ovr_xml":"<m/>","raw_rels_xml":"<r/>",)"
                 R"("root_ns_decls":{"a":"urn:a","p14":"urn:p14"},)"
                 R"("comments":[{"id":"1","author_id":"0","author":"Ana","text":"Rever"}],)"
                 R"("comments_part_xml":"<cm/>","legacy_comments_part_xml":"<lc/>",)"
                 R"("origin_shapes":{"9":{"kind":"pic","attrs":""},"10":{"kind":"sp","attrs":""}},)"
                 R"("effects":[{"spid":10,"animation":{"kind":"fade","category":"entrance","delay_ms":0,"duration_ms":500,"trigger":"on_click","order":0}}],)"
                 R"("timeline_cleared":true,"ole_previews":[{"source_id":7,"position":)" PRES_JSON_POS R"(}],)"
                 R"("diagram_previews":[{"source_id":8,"position":)" PRES_JSON_POS R"(,"has_drawing":false}],)"
                 R"("ink":[{"block_xml":"<ink/>","ink_part_id":"ink1","rel_type":"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml","fallback_image_id":null,"fallback_mime_type":null}]})");
}

TEST(PresentationJson, CommentNotesOleInkAndEffectGoldens) {
    SlideComment comment{"5", "1", "Rui \"R\"", "RR", "2024-03-01T10:00:00.000", "linha 1\nlinha 2", true, CommentPos{-5, 12},
                         {SlideCommentReply{"6", "2", "Ana", "A", "2024-03-02T09:00:00", "ok"}}, true};
    check_golden(comment, R"({"id":"5","author_id":"1","author":"Rui \"R\"","initials":"RR","created":"2024-03-01T10:00:00.000",)"
                          R"("text":"linha 1\nlinha 2","resolved":true,"pos":{"x":-5,"y":12},)"
                          R"("replies":[{"id":"6","author_id":"2","author":"Ana","initials":"A","created":"2024-03-02T09:00:00","text":"ok"}],)"
                          R"("legacy":true})");
    check_golden(NotesSlide{}, R"({"text_blocks":[]})");

    OlePreview ole{7, "Folha", "Excel.Sheet.12", value_pos(), "img3", "image/png", "emf", 4};
    check_golden(ole, R"({"source_id":7,"name":"Folha","prog_id":"Excel.Sheet.12","position":)" PRES_JSON_POS
                      R"(,"image_id":"img3","mime_type":"image/png","source_format":"emf","before_source_id":4})");

    InkAnnotation ink{"<mc:AlternateContent>\"x\"\n</mc:AlternateContent>", "ink2", "urn:ink", "img9", "image/png", value_pos()};
    check_golden(ink, R"({"block_xml":"<mc:AlternateContent>\"x\"\n</mc:AlternateContent>","ink_part_id":"ink2","rel_type":"urn:ink",)"
                      R"("fallback_image_id":"img9","fallback_mime_type":"image/png","position":)" PRES_JSON_POS "}");
    InkAnnotation half{"<b/>", "ink3", "urn:ink", "img9", std::nullopt, std::nullopt};
    check_golden(half, R"({"block_xml":"<b/>","ink_part_id":"ink3","rel_type":"urn:ink","fallback_image_id":"img9","fallback_mime_type":null})");

    SlideEffect effect;
    effect.spid = 3;
    effect.animation.kind = AnimationKind::Fly;
    effect.ctn_id = 12;
    effect.interactive = true;
    effect.trigger_spid = 4;
    check_golden(effect, R"({"spid":3,"animation":{"kind":"fly","category":"entrance","delay_ms":0,"duration_ms":500,"trigger":"on_click","order":0},)"
                         R"("ctn_id":12,"interactive":true,"trigger_spid":4})");
}

TEST(PresentationJson, TransitionGoldens) {
    check_golden(pres_json_transition(TransitionKind{TransitionKind::None{}}), R"({"kind":{"kind":"none"}})");
    SlideTransition full{TransitionKind{TransitionKind::Push{"l"}}, 700, TransitionSpeed::Fast, "<p:sndAc/>", 3000, false, true};
    check_golden(full, R"({"kind":{"kind":"push","direction":"l"},"duration_ms":700,"speed":"fast","sound_action_xml":"<p:sndAc/>",)"
                       R"("advance_on_time_ms":3000,"through_black":false,"reset_on_click":true})");

    // Every effect, with and without its own key.
    struct KindCase {
        TransitionKind kind;
        const char* json;
    };
    using K = TransitionKind;
    const std::vector<KindCase> kinds = {
        {K{K::None{}}, R"({"kind":"none"})"},           {K{K::Fade{}}, R"({"kind":"fade"})"},
        {K{K::Push{}}, R"({"kind":"push"})"},           {K{K::Wipe{"d"}}, R"({"kind":"wipe","direction":"d"})"},
        {K{K::Cut{}}, R"({"kind":"cut"})"},             {K{K::Cover{"lu"}}, R"({"kind":"cover","direction":"lu"})"},
        {K{K::Reveal{"r"}}, R"({"kind":"reveal","direction":"r"})"},
        {K{K::Split{}}, R"({"kind":"split"})"},         {K{K::Morph{"byWord"}}, R"({"kind":"morph","option":"byWord"})"},
        {K{K::Morph{}}, R"({"kind":"morph"})"},         {K{K::Dissolve{}}, R"({"kind":"dissolve"})"},
        {K{K::Circle{}}, R"({"kind":"circle"})"},       {K{K::Diamond{}}, R"({"kind":"diamond"})"},
        {K{K::Plus{}}, R"({"kind":"plus"})"},           {K{K::Wedge{}}, R"({"kind":"wedge"})"},
        {K{K::Newsflash{}}, R"({"kind":"newsflash"})"}, {K{K::RandomBar{"vert"}}, R"({"kind":"random_bar","direction":"vert"})"},
        {K{K::Blinds{"horz"}}, R"({"kind":"blinds","direction":"horz"})"},
        {K{K::Checker{}}, R"({"kind":"checker"})"},     {K{K::Comb{"vert"}}, R"({"kind":"comb","direction":"vert"})"},
        {K{K::Strips{"ld"}}, R"({"kind":"strips","direction":"ld"})"},
        {K{K::Zoom{"in"}}, R"({"kind":"zoom","direction":"in"})"}, {K{K::Wheel{4}}, R"({"kind":"wheel","spokes":4})"},
        {K{K::Wheel{}}, R"({"kind":"wheel"})"},         {K{K::Flash{}}, R"({"kind":"flash"})"},
        {K{K::Unknown{""}}, R"({"kind":"unknown","tag":""})"}, {K{K::Unknown{"vortex"}}, R"({"kind":"unknown","tag":"vortex"})"},
    };
    for (const KindCase& c : kinds) {
        SCOPED_TRACE(c.json);
        check_golden(c.kind, c.json);
    }
}

TEST(PresentationJson, SlideReading) {
    check_parsed_rows<Slide>({
        {R"({"shapes":[],"hidden":false,"layout_id":"","comments":[],"root_ns_decls":{},"notes":null,"transition":null,"background":null})",
         R"({"shapes":[]})"},
        {R"({"hidden":true,"layout_id":"x"})", "missing field `shapes`"},
        {"[]", "invalid length 0, expected struct Slide with 27 elements"},
        {R"({"shapes":[],"notes":{}})", "missing field `text_blocks`"},
        {R"({"shapes":[],"notes":[[]]})", R"({"shapes":[],"notes":{"text_blocks":[]}})"},
        {R"({"shapes":[],"notes":"n"})", R"(invalid type: string "n", expected struct NotesSlide)"},
        {"[[]]", R"({"shapes":[]})"},
        {R"([[],null,null,null,""])", R"({"shapes":[]})"},
        {R"({"shapes":3,"hidden":"sim"})", R"(invalid type: string "sim", expected a boolean)"},
        {R"({"shapes":[],"layout_id":null})", "invalid type: null, expected a string"},
        {R"({"shapes":[],"comments":null})", "invalid type: null, expected a sequence"},
        {R"({"shapes":[],"comments":[["1","0","A","i"]]})", "invalid length 5, expected struct SlideComment with 10 elements"},
        {R"({"shapes":[],"comments":[["1","0","A","","","t"]]})", R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A","text":"t"}]})"},
        {R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A","text":"t","pos":[10,20]}]})",
         R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A","text":"t","pos":{"x":10,"y":20}}]})"},
        {R"({"shapes":[],"transition":{"kind":["cut","x"]}})", "invalid length 1, expected 0 elements in sequence"},
        {R"({"shapes":[],"transition":{"kind":{"kind":"wheel","spokes":8.0}}})", "invalid type: floating point `8.0`, expected u32"},
        {R"({"shapes":[],"transition":{"kind":{"kind":"fade","direction":7}}})", R"({"shapes":[],"transition":{"kind":{"kind":"fade"}}})"},
        {R"({"shapes":[],"ink":[{"block_xml":"b","ink_part_id":"i","rel_type":null}]})", "invalid type: null, expected a string"},
        {R"({"shapes":[],"notes":{"text_blocks":[]}})", R"({"shapes":[],"notes":{"text_blocks":[]}})"},
        {R"({"shapes":[],"origin_shapes":{"ab":{"kind":"sp","attrs":""}}})", "invalid value: expected key to be a number in quotes"},
        {R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A"}]})", "missing field `text`"},
        {R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A","text":"t","initials":"","resolved":false,"pos":null}]})",
         R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A","text":"t"}]})"},
        {R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A","text":"t","pos":{"x":1}}]})", "missing field `y`"},
        {R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A","text":"t","pos":{"x":1.5,"y":0}}]})",
         "invalid type: floating point `1.5`, expected i64"},
        {R"({"shapes":[],"comments":[{"id":"1","author_id":"0","author":"A","text":"t","replies":[{"id":"2","author":"B","text":"r"}]}]})",
         "missing field `author_id`"},
        // Transitions.
        {R"({"shapes":[],"transition":{"kind":"fade"}})", R"(invalid type: string "fade", expected internally tagged enum TransitionKind)"},
        {R"({"shapes":[],"transition":{"kind":{"kind":"fade"},"speed":"med"}})",
         "unknown variant `med`, expected one of `slow`, `medium`, `fast`"},
        {R"({"shapes":[],"transition":{"speed":"slow"}})", "missing field `kind`"},
        {R"({"shapes":[],"transition":"fade"})", R"(invalid type: string "fade", expected struct SlideTransition)"},
        {R"({"shapes":[],"transition":[["push","u"],null,"medium"]})", R"({"shapes":[],"transition":{"kind":{"kind":"push","direction":"u"},"speed":"medium"}})"},
        {R"({"shapes":[],"transition":{"kind":{"direction":"l","kind":"cover","spokes":3}}})",
         R"({"shapes":[],"transition":{"kind":{"kind":"cover","direction":"l"}}})"},
        {R"({"shapes":[],"transition":{"kind":{"kind":"Fade"}}})",
         "unknown variant `Fade`, expected one of `none`, `fade`, `push`, `wipe`, `cut`, `cover`, `reveal`, `split`, `morph`, "
         "`dissolve`, `circle`, `diamond`, `plus`, `wedge`, `newsflash`, `random_bar`, `blinds`, `checker`, `comb`, `strips`, "
         "`zoom`, `wheel`, `flash`, `unknown`"},
        {R"({"shapes":[],"transition":{"kind":{"kind":2}}})", "invalid type: integer `2`, expected variant identifier"},
        {R"({"shapes":[],"transition":{"kind":{"kind":"unknown"}}})", "missing field `tag`"},
        {R"({"shapes":[],"transition":{"kind":["unknown"]}})", "invalid length 0, expected struct variant TransitionKind::Unknown with 1 element"},
        {R"({"shapes":[],"transition":{"kind":{"kind":"wheel","spokes":-1}}})", "invalid value: integer `-1`, expected u32"},
        {R"({"shapes":[],"transition":{"kind":{"kind":"none"},"through_black":null,"reset_on_click":false}})",
         R"({"shapes":[],"transition":{"kind":{"kind":"none"},"reset_on_click":false}})"},
        // Backgrounds.
        {R"({"shapes":[],"background":{"xml":"<p:bg/>","kind":"raw"}})", R"({"shapes":[],"background":{"kind":"raw","xml":"<p:bg/>"}})"},
        {R"({"shapes":[],"background":{"kind":"solid_fill","color":"FF0000","xml":"x"}})",
         R"({"shapes":[],"background":{"kind":"solid_fill","color":"FF0000"}})"},
        {R"({"shapes":[],"background":["solid_fill","FF0000"]})", R"({"shapes":[],"background":{"kind":"solid_fill","color":"FF0000"}})"},
        {R"({"shapes":[],"background":["solid_fill"]})", "invalid length 0, expected struct variant SlideBackground::SolidFill with 1 element"},
        {R"({"shapes":[],"background":{"kind":"solid_fill"}})", "missing field `color`"},
        {R"({"shapes":[],"background":{"kind":"SolidFill","color":"FF0000"}})", "unknown variant `SolidFill`, expected `solid_fill` or `raw`"},
        {R"({"shapes":[],"background":"FF0000"})", R"(invalid type: string "FF0000", expected internally tagged enum SlideBackground)"},
        {R"({"shapes":[],"background":{"kind":"raw","xml":null}})", "invalid type: null, expected a string"},
        // OLE previews.
        {R"({"shapes":[],"ole_previews":[{"source_id":7,"position":)" PRES_JSON_POS R"(,"name":null}]})", "invalid type: null, expected a string"},
        {R"({"shapes":[],"ole_previews":[{"source_id":7,"position":)" PRES_JSON_POS R"(,"prog_id":null,"before_source_id":null}]})",
         R"({"shapes":[],"ole_previews":[{"source_id":7,"position":)" PRES_JSON_POS R"(}]})"},
        {R"({"shapes":[],"ole_previews":[[7,"",null,)" PRES_JSON_POS R"(]]})", R"({"shapes":[],"ole_previews":[{"source_id":7,"position":)" PRES_JSON_POS R"(}]})"},
        {R"({"shapes":[],"ole_previews":[[7,"x"]]})", "invalid length 3, expected struct OlePreview with 8 elements"},
        {R"({"shapes":[],"ole_previews":[{"position":)" PRES_JSON_POS R"(}]})", "missing field `source_id`"},
        {R"({"shapes":[],"ole_previews":[{"source_id":-1,"position":)" PRES_JSON_POS R"(}]})", "invalid value: integer `-1`, expected u32"},
        {R"({"shapes":[],"ole_previews":{}})", "invalid type: map, expected a sequence"},
        // Ink.
        {R"({"shapes":[],"ink":[{"block_xml":"<b/>","ink_part_id":"i","position":null,"fallback_image_id":null}]})",
         R"({"shapes":[],"ink":[{"block_xml":"<b/>","ink_part_id":"i","rel_type":"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml","fallback_image_id":null,"fallback_mime_type":null}]})"},
        {R"({"shapes":[],"ink":[{"rel_type":"x"}]})", "missing field `block_xml`"},
        {R"({"shapes":[],"ink":[["<b/>"]]})", "invalid length 1, expected struct InkAnnotation with 6 elements"},
        {R"({"shapes":[],"ink":[["<b/>","i"]]})",
         R"({"shapes":[],"ink":[{"block_xml":"<b/>","ink_part_id":"i","rel_type":"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml","fallback_image_id":null,"fallback_mime_type":null}]})"},
        // Effects.
        {R"({"shapes":[],"effects":[{"spid":3,"animation":{"kind":"fade"},"interactive":false,"ctn_id":null}]})",
         R"({"shapes":[],"effects":[{"spid":3,"animation":{"kind":"fade","category":"entrance","delay_ms":0,"duration_ms":500,"trigger":"on_click","order":0}}]})"},
        {R"({"shapes":[],"effects":[{"animation":{"kind":"fade"}}]})", "missing field `spid`"},
    });
}

TEST(PresentationJson, MasterLayoutAndTemplateGoldens) {
    check_golden(SlideMasterInfo{}, "{}");
    const SlideMasterInfo master = test::full_master();
    check_golden(master,
                 R"({"placeholders":[{"ph_type":{"kind":"title"}}],"color_scheme":[{"slot":"dk1","hex":"000000"},{"slot":"accent1","hex":"4472C4"}],)"
                 R"("background_color":"FFFFFF","body_default_size_hundredths":2800,"title_default_size_hundredths":4400,)"
                 R"("body_level_sizes_hundredths":[1800,null,1400],"title_level_sizes_hundredths":[4400],)"
                 R"("other_default_size_hundredths":1800,"other_level_sizes_hundredths":[null],"color_map":[{"slot":"bg1","target":"lt1"}],)"
                 R"("title_font_ref":"+mj-lt","body_font_ref":"+mn-lt","other_font_ref":"Arial","theme_major_font":"Calibri Light",)"
                 R"("theme_minor_font":"Calibri","theme_name":"Office Theme","color_scheme_name":"Office","theme_id":"office",)"
                 R"("theme_variant":0,"background_xml":"<p:bg/>","shapes":[{"type":"text","position":)" R"({"x_emu":0,"y_emu":0,"width_emu":0,"height_emu":0})"
                 R"(,"paragraphs":[],"raw":{}}],"layouts":[{"id":"slideLayout1","layout_type":"title","background_xml":"<p:bg/>"},{"id":"slideLayout2"}]})");

    check_golden(SlideLayout{"slideLayout3", {}}, R"({"id":"slideLayout3","shapes":[]})");
    check_golden(MasterThemeEdit{}, "{}");
    check_golden(MasterThemeEdit{{{"accent1", "FF0000"}, {"dk1", "#000000"}}, "Georgia", "Verdana", "EEEEEE"},
                 R"({"colors":[["accent1","FF0000"],["dk1","#000000"]],"major_font":"Georgia","minor_font":"Verdana","background_color":"EEEEEE"})");
    check_golden(TemplatePackage{}, R"({"parts":{}})");
    check_golden(TemplatePackage{{{"ppt/slideMasters/slideMaster1.xml", "<m/>"}, {"ppt/slideLayouts/slideLayout1.xml", "<l/>"}},
                                 {{"ppt/media/image1.png", "img4"}},
                                 "office",
                                 2},
                 R"({"parts":{"ppt/slideLayouts/slideLayout1.xml":"<l/>","ppt/slideMasters/slideMaster1.xml":"<m/>"},)"
                 R"("media":{"ppt/media/image1.png":"img4"},"theme_id":"office","variant":2})");
}

TEST(PresentationJson, MasterLayoutAndTemplateReading) {
    check_parsed_rows<SlideMasterInfo>({
        {R"({"body_level_sizes_hundredths":[],"color_scheme":[],"theme_variant":null})", "{}"},
        {R"({"body_level_sizes_hundredths":[1800,-1]})", "invalid value: integer `-1`, expected u32"},
        {R"({"color_scheme":[{"slot":"dk1"}]})", "missing field `hex`"},
        {R"({"color_scheme":[{"hex":"000000"}]})", "missing field `slot`"},
        {R"({"color_scheme":[{"slot":"dk1","hex":1}]})", "invalid type: integer `1`, expected a string"},
        {R"({"color_scheme":[["dk1"]]})", "invalid length 1, expected struct ColorSchemeEntry with 2 elements"},
        {R"({"color_scheme":["dk1"]})", R"(invalid type: string "dk1", expected struct ColorSchemeEntry)"},
        {R"({"color_scheme":{}})", "invalid type: map, expected a sequence"},
        {R"({"color_scheme":[{"slot":"dk1","hex":"000000","x":1}]})", R"({"color_scheme":[{"slot":"dk1","hex":"000000"}]})"},
        {R"({"color_map":[{"slot":"bg1"}]})", "missing field `target`"},
        {R"({"layouts":[["slideLayout1"]]})", R"({"layouts":[{"id":"slideLayout1"}]})"},
        {R"({"layouts":[{"id":null}]})", "invalid type: null, expected a string"},
        {R"({"layouts":[{"layout_type":"title"}]})", "missing field `id`"},
    });
    check_parsed_rows<SlideLayout>({
        {R"({"id":"l1"})", "missing field `shapes`"},
        {R"(["l1"])", "invalid length 1, expected struct SlideLayout with 2 elements"},
        {R"({"x":1})", "missing field `id`"},
    });
    check_parsed_rows<MasterThemeEdit>({
        {R"({"colors":[["accent1"]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"colors":[["accent1","FF0000","x"]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"colors":["accent1"]})", R"(invalid type: string "accent1", expected a tuple of size 2)"},
        {R"({"colors":{}})", "invalid type: map, expected a sequence"},
        {R"({"major_font":null})", "invalid type: null, expected a string"},
        {R"({"colors":[],"major_font":"","background_color":null})", "{}"},
    });
    check_parsed_rows<TemplatePackage>({
        {R"({"parts":null})", "invalid type: null, expected a map"},
        {R"({"parts":{"a":1}})", "invalid type: integer `1`, expected a string"},
        {R"({"media":{}})", "missing field `parts`"},
        {R"({"parts":{"b":"2","a":"1"},"media":{},"theme_id":null})", R"({"parts":{"a":"1","b":"2"}})"},
        {R"({"parts":{},"media":null})", "invalid type: null, expected a map"},
    });
}

TEST(PresentationJson, TextPairListsAndTheInkDefault) {
    struct Case {
        const char* input;
        const char* want;  // the pairs written back, or the exact error
    };
    const Case cases[] = {
        {R"([["accent1","FF0000"],["dk1","#000"]])", R"([["accent1","FF0000"],["dk1","#000"]])"},
        {"[]", "[]"},
        {R"({"accent1":"FF0000"})", "invalid type: map, expected a sequence"},
        {R"([{"accent1":"FF0000"}])", "invalid type: map, expected a tuple of size 2"},
        {R"([[]])", "invalid length 0, expected a tuple of size 2"},
        {R"([["accent1"]])", "invalid length 1, expected a tuple of size 2"},
        {R"([["accent1","FF0000","x"]])", "invalid length 3, expected fewer elements in array"},
        {R"([["accent1",255]])", "invalid type: integer `255`, expected a string"},
        {R"([["a","b"],"c"])", R"(invalid type: string "c", expected a tuple of size 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto pairs = deserialize_text_pair_list(serde::parse_json(c.input).value());
        EXPECT_EQ(pairs ? serde::to_json(*pairs) : pairs.error().message(), c.want);
    }

    EXPECT_EQ(default_ink_rel_type().size(), 77u);
    EXPECT_TRUE(default_ink_rel_type().ends_with("/relationships/customXml"));
    EXPECT_EQ(InkAnnotation{}.rel_type, default_ink_rel_type());
}

Presentation pres_json_full_presentation() {
    Presentation p;
    p.slides = {Slide{}};
    p.available_layouts = {AvailableLayout{"slideLayout1", "Título", "ppt/slideLayouts/slideLayout1.xml", "title"}};
    p.layouts = {SlideLayout{"slideLayout1", {}}};
    p.sections = {PresentationSection{"Início", {0}, "{A1}"}};
    p.footer_settings = FooterSettings{true, "1/1/2024", false, true, "Rodapé", false};
    p.custom_show_list_xml = "<p:custShowLst/>";
    p.custom_shows = {CustomShow{"Curta", 0, {}}};
    p.slide_width_emu = 9144000;
    p.slide_height_emu = 5143500;
    p.slide_size_type = "screen16x9";
    p.embedded_font_lst_xml = "<p:embeddedFontLst/>";
    p.embedded_font_rels = {EmbeddedFontRel{"rId9", "fonts/font1.fntdata"}};
    p.default_text_style_xml = "<p:defaultTextStyle/>";
    p.presentation_root_attrs = R"( saveSubsetFonts="1")";
    p.master = SlideMasterInfo{};
    p.master_theme_edit = MasterThemeEdit{};
    p.main_part_content_type = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
    p.authors_xml = "<p:cmAuthorLst/>";
    p.template_package = TemplatePackage{};
    p.show_props = ShowProps{true, "FF0000"};
    p.page_mode = serde::parse_json(R"({"ativo":true,"margens":[1.5,-2]})").value();
    return p;
}

TEST(PresentationJson, PresentationGoldens) {
    check_golden(Presentation{}, R"({"slides":[]})");
    check_golden(pres_json_full_presentation(),
                 R"({"slides":[{"shapes":[]}],)"
                 R"("available_layouts":[{"id":"slideLayout1","name":"Título","layout_xml_path":"ppt/slideLayouts/slideLayout1.xml","layout_type":"title"}],)"
                 R"("layouts":[{"id":"slideLayout1","shapes":[]}],"sections":[{"name":"Início","slide_indices":[0],"id":"{A1}"}],)"
                 R"("footer_settings":{"date_visible":true,"date_fixed":"1/1/2024","slide_number_visible":false,"footer_visible":true,)"
                 R"("footer_text":"Rodapé","skip_on_title_slide":false},"custom_show_list_xml":"<p:custShowLst/>",)"
                 R"("custom_shows":[{"name":"Curta","id":0,"slide_indices":[]}],"slide_width_emu":9144000,"slide_height_emu":5143500,)"
                 R"("slide_size_type":"screen16x9","embedded_font_lst_xml":"<p:embeddedFontLst/>",)"
                 R"("embedded_font_rels":[{"rid":"rId9","target":"fonts/font1.fntdata"}],"default_text_style_xml":"<p:defaultTextStyle/>",)"
                 R"("presentation_root_attrs":" saveSubsetFonts=\"1\"","master":{},"master_theme_edit":{},)"
                 R"("main_part_content_type":"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",)"
                 R"("authors_xml":"<p:cmAuthorLst/>","template_package":{"parts":{}},"show_props":{"loop_show":true,"pen_color":"FF0000"},)"
                 R"("page_mode":{"ativo":true,"margens":[1.5,-2]}})");

    // A held null is no page-mode value: written as none, it reads back the same.
    Presentation held_null;
    held_null.page_mode = serde::Json();
    EXPECT_EQ(serialize_presentation(held_null), R"({"slides":[]})");

    // The sized writer gives the same text as the plain one.
    const Presentation full = pres_json_full_presentation();
    EXPECT_EQ(serialize_presentation(full), serde::to_json(full));
    const auto back = deserialize_presentation(serde::parse_json(serialize_presentation(full)).value());
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, full);
}

TEST(PresentationJson, PresentationReading) {
    check_parsed_rows<Presentation>({
        {R"({"layouts":[]})", "missing field `slides`"},
        {"[]", "invalid length 0, expected struct Presentation with 21 elements"},
        {"[[]]", R"({"slides":[]})"},
        {R"({"slides":[],"slide_width_emu":9144000,"slide_height_emu":6858000})", R"({"slides":[],"slide_width_emu":9144000})"},
        {R"({"slides":[],"slide_width_emu":12192000,"available_layouts":[],"sections":[],"custom_shows":[],"embedded_font_rels":[]})",
         R"({"slides":[]})"},
        {R"({"slides":[],"footer_settings":null,"master":null,"master_theme_edit":null,"template_package":null,"show_props":null,"page_mode":null})",
         R"({"slides":[]})"},
        {R"({"slides":[],"show_props":{"loop_show":false}})", R"({"slides":[],"show_props":{}})"},
        {R"({"slides":[],"footer_settings":{}})",
         R"({"slides":[],"footer_settings":{"date_visible":false,"slide_number_visible":false,"footer_visible":false,"skip_on_title_slide":false}})"},
        {R"({"slides":[],"footer_settings":{"footer_text":null}})", "invalid type: null, expected a string"},
        {R"({"slides":[],"footer_settings":[true]})",
         R"({"slides":[],"footer_settings":{"date_visible":true,"slide_number_visible":false,"footer_visible":false,"skip_on_title_slide":false}})"},
        {R"({"slides":[],"sections":[{"slide_indices":[0]}]})", "missing field `name`"},
        {R"({"slides":[],"sections":[{"name":"A"}]})", R"({"slides":[],"sections":[{"name":"A","slide_indices":[]}]})"},
        {R"({"slides":[],"sections":[[]]})", "invalid length 0, expected struct PresentationSection with 3 elements"},
        {R"({"slides":[],"custom_shows":[{"name":"C"}]})", R"({"slides":[],"custom_shows":[{"name":"C","id":0,"slide_indices":[]}]})"},
        {R"({"slides":[],"custom_shows":[[]]})", "invalid length 0, expected struct CustomShow with 3 elements"},
        {R"({"slides":[],"available_layouts":[{"id":"l","name":"n"}]})", "missing field `layout_xml_path`"},
        {R"({"slides":[],"available_layouts":[["l"]]})", "invalid length 1, expected struct AvailableLayout with 4 elements"},
        {R"({"slides":[],"embedded_font_rels":[{"rid":"r"}]})", "missing field `target`"},
        {R"({"slides":[],"embedded_font_rels":[[]]})", "invalid length 0, expected struct EmbeddedFontRel with 2 elements"},
        {R"({"slides":[],"template_package":{"parts":null}})", "invalid type: null, expected a map"},
        {R"({"slides":[],"master_theme_edit":{"colors":[["accent1"]]}})", "invalid length 1, expected a tuple of size 2"},
        {R"({"slides":[],"page_mode":{"z":1,"a":[1.5,-2,null,"t"],"m":{}}})", R"({"slides":[],"page_mode":{"a":[1.5,-2,null,"t"],"m":{},"z":1}})"},
        {R"({"slides":[],"page_mode":false})", R"({"slides":[],"page_mode":false})"},
        {R"({"slides":[{"shapes":[],"transition":{"kind":"fade"}}]})", R"(invalid type: string "fade", expected internally tagged enum TransitionKind)"},
        {R"({"slides":{}})", "invalid type: map, expected a sequence"},
    });
}

TEST(PresentationJson, CommandRecordGoldens) {
    using E = TemplateEdit;
    const TemplatePart master{TemplatePart::Master{}};
    const TemplatePart layout{std::string("slideLayout2")};
    const Caixa box{-1, 2, 300, 400};
    check_golden(E{E::Move{master, 3, box}}, R"({"op":"move","part":{"kind":"master"},"shape_id":3,"caixa":{"x":-1,"y":2,"cx":300,"cy":400}})");
    check_golden(E{E::Delete{layout, 0}}, R"({"op":"delete","part":{"kind":"layout","id":"slideLayout2"},"shape_id":0})");
    check_golden(E{E::InsertRect{master, Caixa{}}}, R"({"op":"insert_rect","part":{"kind":"master"},"caixa":{"x":0,"y":0,"cx":0,"cy":0}})");
    check_golden(E{E::InsertText{layout, box, "Olá"}},
                 R"({"op":"insert_text","part":{"kind":"layout","id":"slideLayout2"},"caixa":{"x":-1,"y":2,"cx":300,"cy":400},"text":"Olá"})");
    check_golden(E{E::InsertImage{master, box, "img1", "image/png"}},
                 R"({"op":"insert_image","part":{"kind":"master"},"caixa":{"x":-1,"y":2,"cx":300,"cy":400},"image_id":"img1","mime_type":"image/png"})");
    check_golden(E{E::Background{layout, "#ff0000"}}, R"({"op":"background","part":{"kind":"layout","id":"slideLayout2"},"hex":"#ff0000"})");

    check_golden(SlideArrangement{}, R"({"placements":[]})");
    check_golden(SlideArrangement{"slideLayout4", {ShapePlacement{2, -1, 2, 3, 4, Crop{100, -200, 0, 5}}, ShapePlacement{0, 0, 0, 1, 1, std::nullopt}}},
                 R"({"layout_id":"slideLayout4","placements":[{"shape_idx":2,"x_emu":-1,"y_emu":2,"width_emu":3,"height_emu":4,)"
                 R"("crop":{"l":100,"t":-200,"r":0,"b":5}},{"shape_idx":0,"x_emu":0,"y_emu":0,"width_emu":1,"height_emu":1}]})");

    check_golden(InsertedImageResult{3, "img2", "image/jpeg", value_pos(), std::nullopt},
                 R"({"shape_idx":3,"image_id":"img2","mime_type":"image/jpeg","position":)" PRES_JSON_POS "}");
    check_golden(InsertedImageResult{0, "img2", "image/png", value_pos(), "svg1"},
                 R"({"shape_idx":0,"image_id":"img2","mime_type":"image/png","position":)" PRES_JSON_POS R"(,"svg_image_id":"svg1"})");
    check_golden(InsertedMediaResult{},
                 R"({"shape_idx":0,"media_kind":"video","media_id":"","media_mime_type":"","media_filename":"","image_id":"","mime_type":"",)"
                 R"("position":{"x_emu":0,"y_emu":0,"width_emu":0,"height_emu":0},"size_bytes":0})");
    check_golden(InsertedMediaResult{1, MediaKind::Audio, "m1", "audio/mpeg", "som.mp3", "img5", "image/png", value_pos(), 123456},
                 R"({"shape_idx":1,"media_kind":"audio","media_id":"m1","media_mime_type":"audio/mpeg","media_filename":"som.mp3",)"
                 R"("image_id":"img5","mime_type":"image/png","position":)" PRES_JSON_POS R"(,"size_bytes":123456})");
    check_golden(MediaInsertExtras{}, "{}");
    check_golden(MediaInsertExtras{"clip", MediaOptions{true, false, true}},
                 R"({"filename_prefix":"clip","options":{"autoplay":true,"loop_playback":false,"hide_when_stopped":true}})");
    check_golden(MonitorKey{std::nullopt, 1920, 0}, R"({"name":null,"x":1920,"y":0})");
    check_golden(MonitorKey{"DP-1", -1280, -5}, R"({"name":"DP-1","x":-1280,"y":-5})");
}

TEST(PresentationJson, CommandRecordReading) {
    check_parsed_rows<TemplateEdit>({
        {R"({"shape_id":3,"part":{"id":"l2","kind":"layout"},"op":"delete"})", R"({"op":"delete","part":{"kind":"layout","id":"l2"},"shape_id":3})"},
        {R"({"op":"delete","part":{"kind":"master","id":null},"shape_id":3})", R"({"op":"delete","part":{"kind":"master"},"shape_id":3})"},
        {R"({"op":"delete","part":{"kind":"master","id":"x"},"shape_id":3})", R"(invalid type: string "x", expected unit variant TemplatePart::Master)"},
        {R"({"op":"delete","part":{"kind":"layout"},"shape_id":3})", "missing field `id`"},
        {R"({"op":"delete","part":{"id":"x"},"shape_id":3})", "missing field `kind`"},
        {R"({"op":"delete","part":{"kind":"slide"},"shape_id":3})", "unknown variant `slide`, expected `master` or `layout`"},
        {R"({"op":"delete","part":{"kind":3},"shape_id":3})", "invalid type: integer `3`, expected string or map"},
        {R"({"op":"delete","part":[1,"x"],"shape_id":3})", R"({"op":"delete","part":{"kind":"layout","id":"x"},"shape_id":3})"},
        {R"({"op":"delete","part":[2,"x"],"shape_id":3})", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
        {R"({"op":"delete","part":[],"shape_id":3})", "invalid length 0, expected adjacently tagged enum TemplatePart"},
        {R"({"op":"move","part":{"kind":"master"},"caixa":{"x":1,"y":2,"cx":3,"cy":4}})", "missing field `shape_id`"},
        {R"({"op":"move","part":{"kind":"master"},"shape_id":1,"caixa":{"x":1,"y":2,"cx":3}})", "missing field `cy`"},
        {R"({"op":"insert_image","part":{"kind":"master"},"caixa":[0,0,1,1],"image_id":"i"})", "missing field `mime_type`"},
        {R"({"op":"Move"})", "unknown variant `Move`, expected one of `move`, `delete`, `insert_rect`, `insert_text`, `insert_image`, `background`"},
        {R"({"op":1})", "invalid type: integer `1`, expected variant identifier"},
        {R"({"part":{"kind":"master"}})", "missing field `op`"},
        {"[]", "missing field `op`"},
        {R"("move")", R"(invalid type: string "move", expected internally tagged enum TemplateEdit)"},
        {R"(["background",{"kind":"master"},"00FF00"])", R"({"op":"background","part":{"kind":"master"},"hex":"00FF00"})"},
    });
    // The arrangement's layout has a default and stands first: a short array is short of the
    // placements, counted from the first element.
    check_parsed_rows<SlideArrangement>({
        {"[]", "invalid length 1, expected struct SlideArrangement with 2 elements"},
        {R"(["l"])", "invalid length 1, expected struct SlideArrangement with 2 elements"},
        {R"([null,[]])", R"({"placements":[]})"},
        {R"({"layout_id":null})", "missing field `placements`"},
        {R"({"layout_id":3,"placements":[]})", "invalid type: integer `3`, expected a string"},
        {R"({"placements":[{"shape_idx":0,"x_emu":0,"y_emu":0,"width_emu":1}]})", "missing field `height_emu`"},
        {R"({"placements":[{"shape_idx":-1,"x_emu":0,"y_emu":0,"width_emu":1,"height_emu":1}]})", "invalid value: integer `-1`, expected usize"},
        {R"({"placements":[[0,0,0,1]]})", "invalid length 4, expected struct ShapePlacement with 6 elements"},
        {R"({"placements":[[0,0,0,1,1,null]]})", R"({"placements":[{"shape_idx":0,"x_emu":0,"y_emu":0,"width_emu":1,"height_emu":1}]})"},
        {R"({"placements":[[0,0,0,1,1,{"l":1,"t":2,"r":3}]]})", "missing field `b`"},
        {R"({"placements":[[0,0,0,1,1,[1,2]]]})", "invalid length 2, expected struct Crop with 4 elements"},
        {"3", "invalid type: integer `3`, expected struct SlideArrangement"},
    });
    check_parsed_rows<MediaInsertExtras>({
        {"[]", "{}"},
        {R"(["clip"])", R"({"filename_prefix":"clip"})"},
        {R"({"filename_prefix":null,"options":null})", "{}"},
        {R"([1])", "invalid type: integer `1`, expected a string"},
        {R"([null,null,null])", "invalid length 3, expected fewer elements in array"},
        {R"("clip")", R"(invalid type: string "clip", expected struct MediaInsertExtras)"},
    });
    check_parsed_rows<MonitorKey>({
        {R"({"x":-1280,"y":0})", R"({"name":null,"x":-1280,"y":0})"},
        {R"({"name":"A","x":1})", "missing field `y`"},
        {R"({"name":"A"})", "missing field `x`"},
        {R"([null,0,0])", R"({"name":null,"x":0,"y":0})"},
        {R"([null,0])", "invalid length 2, expected struct MonitorKey with 3 elements"},
        {R"({"name":1,"x":0,"y":0})", "invalid type: integer `1`, expected a string"},
        {R"({"x":2147483648,"y":0})", "invalid value: integer `2147483648`, expected i32"},
    });
}

// Inside a tagged object the engine reads a buffered copy: a nested record present there must
// not be read over by its enclosing default, and an optional read through a codec of its own
// must keep its value.
TEST(PresentationJson, BufferedCopyKeepsNestedValues) {
    check_rows<Slide>({
        {R"({"shapes":[],"transition":{"kind":{"kind":"wheel","spokes":8},"through_black":true}})",
         R"({"shapes":[],"transition":{"kind":{"kind":"wheel","spokes":8},"through_black":true}})"},
        {R"({"shapes":[],"notes":{"text_blocks":[{"runs":[{"text":"n"}]}]},"background":{"kind":"raw","xml":"<bg/>"}})",
         R"({"shapes":[],"notes":{"text_blocks":[{"runs":[{"text":"n"}]}]},"background":{"kind":"raw","xml":"<bg/>"}})"},
        {R"({"shapes":[],"ink":[{"block_xml":"b","ink_part_id":"i","fallback_image_id":"f"}]})",
         R"({"shapes":[],"ink":[{"block_xml":"b","ink_part_id":"i","rel_type":"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml","fallback_image_id":"f","fallback_mime_type":null}]})"},
    });
    check_rows<Presentation>({
        {R"({"slides":[],"show_props":{"pen_color":"00FF00"},"footer_settings":{"date_visible":true}})",
         R"({"slides":[],"footer_settings":{"date_visible":true,"slide_number_visible":false,"footer_visible":false,"skip_on_title_slide":false},"show_props":{"pen_color":"00FF00"}})"},
        {R"({"slides":[],"page_mode":{"b":[1]}})", R"({"slides":[],"page_mode":{"b":[1]}})"},
    });
    check_rows<MediaInsertExtras>({{R"({"options":{"autoplay":true}})", R"({"options":{"autoplay":true,"loop_playback":false,"hide_when_stopped":false}})"}});
}

TEST(PresentationJson, RandomPresentationsRoundTripOnBothRoutes) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        test::Generator gen(seed);
        Presentation value;
        gen.fill(serde::codec_of<Presentation>(), &value, 0);
        const std::string text = serialize_presentation(value);
        EXPECT_EQ(test::via_parsed<Presentation>(text), text);
        EXPECT_EQ(test::via_buffered<Presentation>(text), text);
    }
}

TEST(PresentationJson, ExpectedNamesAndArrayFormCounts) {
    test::check_record_names({
        {serde::codec_of<Slide>(), "struct Slide", 27},
        {serde::codec_of<NotesSlide>(), "struct NotesSlide", 3},
        {serde::codec_of<SlideComment>(), "struct SlideComment", 10},
        {serde::codec_of<SlideCommentReply>(), "struct SlideCommentReply", 6},
        {serde::codec_of<CommentPos>(), "struct CommentPos", 2},
        {serde::codec_of<SlideTransition>(), "struct SlideTransition", 7},
        {serde::codec_of<TransitionKind::Push>(), "struct variant TransitionKind::Push", 1},
        {serde::codec_of<TransitionKind::Wipe>(), "struct variant TransitionKind::Wipe", 1},
        {serde::codec_of<TransitionKind::Cover>(), "struct variant TransitionKind::Cover", 1},
        {serde::codec_of<TransitionKind::Reveal>(), "struct variant TransitionKind::Reveal", 1},
        {serde::codec_of<TransitionKind::Morph>(), "struct variant TransitionKind::Morph", 1},
        {serde::codec_of<TransitionKind::RandomBar>(), "struct variant TransitionKind::RandomBar", 1},
        {serde::codec_of<TransitionKind::Blinds>(), "struct variant TransitionKind::Blinds", 1},
        {serde::codec_of<TransitionKind::Checker>(), "struct variant TransitionKind::Checker", 1},
        {serde::codec_of<TransitionKind::Comb>(), "struct variant TransitionKind::Comb", 1},
        {serde::codec_of<TransitionKind::Strips>(), "struct variant TransitionKind::Strips", 1},
        {serde::codec_of<TransitionKind::Zoom>(), "struct variant TransitionKind::Zoom", 1},
        {serde::codec_of<TransitionKind::Wheel>(), "struct variant TransitionKind::Wheel", 1},
        {serde::codec_of<TransitionKind::Unknown>(), "struct variant TransitionKind::Unknown", 1},
        {serde::codec_of<SlideBackground::SolidFill>(), "struct variant SlideBackground::SolidFill", 1},
        {serde::codec_of<SlideBackground::Raw>(), "struct variant SlideBackground::Raw", 1},
        {serde::codec_of<OlePreview>(), "struct OlePreview", 8},
        {serde::codec_of<InkAnnotation>(), "struct InkAnnotation", 6},
        {serde::codec_of<SlideEffect>(), "struct SlideEffect", 5},
        {serde::codec_of<ColorSchemeEntry>(), "struct ColorSchemeEntry", 2},
        {serde::codec_of<ColorMapEntry>(), "struct ColorMapEntry", 2},
        {serde::codec_of<LayoutMeta>(), "struct LayoutMeta", 3},
        {serde::codec_of<SlideLayout>(), "struct SlideLayout", 2},
        {serde::codec_of<SlideMasterInfo>(), "struct SlideMasterInfo", 22},
        {serde::codec_of<MasterThemeEdit>(), "struct MasterThemeEdit", 4},
        {serde::codec_of<TemplatePackage>(), "struct TemplatePackage", 4},
        {serde::codec_of<AvailableLayout>(), "struct AvailableLayout", 4},
        {serde::codec_of<PresentationSection>(), "struct PresentationSection", 3},
        {serde::codec_of<CustomShow>(), "struct CustomShow", 3},
        {serde::codec_of<FooterSettings>(), "struct FooterSettings", 6},
        {serde::codec_of<EmbeddedFontRel>(), "struct EmbeddedFontRel", 2},
        {serde::codec_of<ShowProps>(), "struct ShowProps", 2},
        {serde::codec_of<Presentation>(), "struct Presentation", 21},
        {serde::codec_of<Caixa>(), "struct Caixa", 4},
        {serde::codec_of<TemplateEdit::Move>(), "struct variant TemplateEdit::Move", 3},
        {serde::codec_of<TemplateEdit::Delete>(), "struct variant TemplateEdit::Delete", 2},
        {serde::codec_of<TemplateEdit::InsertRect>(), "struct variant TemplateEdit::InsertRect", 2},
        {serde::codec_of<TemplateEdit::InsertText>(), "struct variant TemplateEdit::InsertText", 3},
        {serde::codec_of<TemplateEdit::InsertImage>(), "struct variant TemplateEdit::InsertImage", 4},
        {serde::codec_of<TemplateEdit::Background>(), "struct variant TemplateEdit::Background", 2},
        {serde::codec_of<Crop>(), "struct Crop", 4},
        {serde::codec_of<ShapePlacement>(), "struct ShapePlacement", 6},
        {serde::codec_of<SlideArrangement>(), "struct SlideArrangement", 2},
        {serde::codec_of<InsertedImageResult>(), "struct InsertedImageResult", 5},
        {serde::codec_of<InsertedMediaResult>(), "struct InsertedMediaResult", 9},
        {serde::codec_of<MediaInsertExtras>(), "struct MediaInsertExtras", 2},
        {serde::codec_of<MonitorKey>(), "struct MonitorKey", 3},
    });
}

#undef PRES_JSON_POS

}  // namespace
}  // namespace ondrel::slides
