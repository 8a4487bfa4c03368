// The key tables of the presentation records, typed by hand in slides/tests/json_key_tables.py
// and run with Debian's python3, accept what the writers answer (every record with every key
// set, and with none) and refuse texts that break them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"
#include "slides/tests/interop/office_fixture.hpp"
#include "slides/tests/presentation_json_values.hpp"

namespace ondrel::slides {
namespace {

// Runs the checker on the texts, each as one file holding a value of `record`.
test::Ran check_key_tables(const std::string& record, const std::vector<std::string>& texts) {
    testing::TempDir dir;
    std::string command = "/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/json_key_tables.py " + record;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto path = dir / ("valor" + std::to_string(i) + ".json");
        test::write_text(path, texts[i]);
        command += " " + path.string();
    }
    return test::run(command);
}

Presentation key_tables_presentation() {
    Presentation p;
    p.slides = {test::full_slide(), Slide{}};
    p.available_layouts = {AvailableLayout{"slideLayout1", "Título", "ppt/slideLayouts/slideLayout1.xml", "title"}};
    p.layouts = {SlideLayout{"slideLayout1", {}}};
    p.sections = {PresentationSection{"Início", {0, 1}, "{A1}"}, PresentationSection{"Vazia", {}, std::nullopt}};
    p.footer_settings = FooterSettings{true, "1/1/2024", false, true, "Rodapé", false};
    p.custom_show_list_xml = "<p:custShowLst/>";
    p.custom_shows = {CustomShow{"Curta", 0, {}}};
    p.slide_width_emu = 9144000;
    p.slide_size_type = "screen4x3";
    p.embedded_font_lst_xml = "<p:embeddedFontLst/>";
    p.embedded_font_rels = {EmbeddedFontRel{"rId9", "fonts/font1.fntdata"}};
    p.default_text_style_xml = "<p:defaultTextStyle/>";
    p.presentation_root_attrs = R"( saveSubsetFonts="1")";
    p.master = test::full_master();
    p.master_theme_edit = MasterThemeEdit{{{"accent1", "FF0000"}}, "Georgia", "", std::nullopt};
    p.main_part_content_type = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
    p.authors_xml = "<p:cmAuthorLst/>";
    p.template_package = TemplatePackage{{{"ppt/slideMasters/slideMaster1.xml", "<m/>"}}, {{"ppt/media/image1.png", "img1"}}, "office", 1};
    p.show_props = ShowProps{};
    p.page_mode = serde::parse_json(R"({"ativo":true})").value();
    return p;
}

TEST(PresentationKeyTables, AcceptWhatTheWritersAnswer) {
    {
        const auto ran = check_key_tables("Presentation", {serialize_presentation(key_tables_presentation()),
                                                           serialize_presentation(Presentation{})});
        EXPECT_EQ(ran.status, 0) << ran.output;
    }
    using E = TemplateEdit;
    const TemplatePart layout{std::string("slideLayout2")};
    const std::vector<std::pair<std::string, std::vector<std::string>>> records = {
        {"TemplateEdit",
         {serde::to_json(E{E::Move{TemplatePart{TemplatePart::Master{}}, 3, Caixa{1, 2, 3, 4}}}),
          serde::to_json(E{E::Delete{layout, 1}}), serde::to_json(E{E::InsertRect{layout, Caixa{}}}),
          serde::to_json(E{E::InsertText{layout, Caixa{}, "t"}}), serde::to_json(E{E::InsertImage{layout, Caixa{}, "i", "image/png"}}),
          serde::to_json(E{E::Background{layout, "FFFFFF"}})}},
        {"SlideArrangement",
         {serde::to_json(SlideArrangement{"l1", {ShapePlacement{0, 1, 2, 3, 4, Crop{1, 2, 3, 4}}}}), serde::to_json(SlideArrangement{})}},
        {"InsertedImageResult",
         {serde::to_json(InsertedImageResult{1, "i", "image/png", test::value_pos(), "s"}), serde::to_json(InsertedImageResult{})}},
        {"InsertedMediaResult", {serde::to_json(InsertedMediaResult{})}},
        {"MediaInsertExtras", {serde::to_json(MediaInsertExtras{"clip", MediaOptions{}}), serde::to_json(MediaInsertExtras{})}},
        {"MonitorKey", {serde::to_json(MonitorKey{std::nullopt, -1280, 0}), serde::to_json(MonitorKey{"HDMI-1", 0, 0})}},
    };
    for (const auto& [record, texts] : records) {
        const auto ran = check_key_tables(record, texts);
        EXPECT_EQ(ran.status, 0) << record << ": " << ran.output;
    }
}

TEST(PresentationKeyTables, RefuseTextsThatBreakTheTables) {
    struct Bad {
        const char* record;
        const char* text;
        const char* fault;  // part of the checker's report
    };
    const Bad cases[] = {
        {"Presentation", R"({"slides":[{"shapes":[],"hidden":false}]})", "'hidden' is written only when true"},
        {"Presentation", R"({"slides":[],"extra":1})", "unknown key 'extra'"},
        {"Presentation", R"({"sections":[],"slides":[]})", "out of order"},
        {"Presentation", R"({"slides":[],"layouts":[]})", "'layouts' is left out when empty"},
        {"Presentation", R"({"slides":[],"slide_height_emu":6858000})", "left out at its default"},
        {"Presentation", R"({"layouts":[{"id":"l","shapes":[]}]})", "missing key 'slides'"},
        {"Presentation", R"({"slides":[{"shapes":[],"ink":[{"block_xml":"b","ink_part_id":"i","rel_type":"r"}]}]})",
         "missing key 'fallback_image_id'"},
        {"Presentation", R"({"slides":[{"shapes":[],"transition":{"kind":{"kind":"fade","direction":"l"}}}]})",
         "unknown key 'direction'"},
        {"Presentation", R"({"slides":[],"footer_settings":{"date_visible":true}})", "missing key 'slide_number_visible'"},
        {"Presentation", R"({"slides":[],"template_package":{"parts":{"b":"","a":""}}})", "ascending byte order"},
        {"MonitorKey", R"({"x":0,"y":0})", "missing key 'name'"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.text);
        const auto ran = check_key_tables(bad.record, {bad.text});
        EXPECT_NE(ran.status, 0);
        EXPECT_NE(ran.output.find(bad.fault), std::string::npos) << ran.output;
    }
}

}  // namespace
}  // namespace ondrel::slides
