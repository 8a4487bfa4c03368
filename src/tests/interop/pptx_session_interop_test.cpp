// A presentation built in one headless session of lumaro, as the front end builds it: a themed new
// presentation, pictures, an SVG with its fallback, a video, a sound and ink inserted by command
// (their bytes stay in that process's image cache), the shapes the answers describe put on the
// slide, then saved. The package lint judges the file; read_pptx_image serves each id's bytes.
#include <gtest/gtest.h>

#include "platform/base64.hpp"
#include "slides/tests/media_test_files.hpp"
#include "src/tests/command_runner.hpp"
#include "src/tests/interop/shell_capture.hpp"

namespace ondrel::app::testing {
namespace {
namespace fs = std::filesystem;
using serde::Json;

std::string byte_array_text(std::string_view bytes) {
    std::string out = "[";
    for (const char c : bytes) {
        if (out.size() > 1) out += ',';
        out += std::to_string(static_cast<unsigned char>(c));
    }
    return out + "]";
}

// The picture shape the front end makes of an insertion's answer.
Json picture_shape(const Json& inserted) {
    Json shape = Json::object();
    shape.set("type", Json("image"));
    shape.set("position", inserted["position"]);
    shape.set("source_path_in_zip", Json(""));
    shape.set("image_id", inserted["image_id"]);
    shape.set("mime_type", inserted["mime_type"]);
    for (const char* key : {"svg_image_id", "media_kind", "media_id", "media_mime_type", "media_filename"}) {
        if (const Json* value = inserted.find(key)) shape.set(key, *value);
    }
    return shape;
}

TEST(PptxSessionInterop, InsertedPicturesMediaAndInkAreSavedFromTheSessionCache) {
    AppHome home;
    SessionRunner session(home);
    ASSERT_TRUE(session.ready());
    const auto ok = [&](const std::string& command, const std::string& args) {
        const CommandReply reply = session.call({command, args});
        EXPECT_TRUE(reply.ok) << command << ": " << reply.error();
        return reply.value;
    };

    Json deck = ok("new_presentation_with_theme", R"({"themeId":"ondrel-padrao","variant":0,"locale":"pt-BR"})");
    const std::string deck_text = serde::to_json_text(deck);
    for (const char* layout : {"slideLayout2", "slideLayout4", "slideLayout6"}) {
        EXPECT_EQ(ok("add_pptx_slide", R"({"presentation":)" + deck_text + R"(,"layoutId":")" + layout + "\"}").get_u64(), 1u);
    }

    const std::string png = ondrel::slides::test::png_of_size(64, 32);
    const std::string fallback = ondrel::slides::test::png_of_size(60, 30);
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="30"><rect width="60" height="30"/></svg>)";
    const std::string mp4 = ondrel::slides::test::mp4_file("isom", {ondrel::slides::test::tkhd_box(0, 640, 360)});
    const std::string wav = ondrel::slides::test::wav_file();
    const auto insert = [&](const std::string& command, const std::string& extra) {
        return ok(command, R"({"presentation":)" + deck_text + R"(,"presentationPath":"","slideIdx":0,"xEmu":700000,"yEmu":1700000,)" +
                               extra + "}");
    };
    const Json picture = insert("insert_pptx_image_bytes", R"("bytes":)" + byte_array_text(png));
    const Json drawing = insert("insert_pptx_image_bytes",
                                R"("bytes":)" + byte_array_text(fallback) + R"(,"svgBytes":)" + byte_array_text(svg));
    const Json video = insert("insert_pptx_media_bytes", R"("bytes":)" + byte_array_text(mp4) + R"(,"kind":"video","extras":{})");
    const Json sound = insert("insert_pptx_media_bytes", R"("bytes":)" + byte_array_text(wav) + R"(,"kind":"audio","extras":{})");
    // The caller picks an id no shape of the slide has. Ink drawn with its picture fallback
    // carries that id in both branches of its alternate content, which the lint counts as a
    // repeated id, so the saved slide gets the ink without one.
    const std::string strokes = R"("presentationPath":"","strokes":[[[1000000,5000000],[3000000,5600000]]],)"
                                R"("color":"#C00000","widthEmu":25400,"shapeId":900)";
    const Json with_fallback = ok("build_pptx_ink", "{" + strokes + R"(,"fallbackPng":)" + byte_array_text(png) + "}");
    ASSERT_TRUE(with_fallback.find("fallback_image_id") != nullptr) << serde::to_json_text(with_fallback);
    const Json ink = ok("build_pptx_ink", "{" + strokes + "}");
    ASSERT_TRUE(ink.is_object()) << serde::to_json_text(ink);
    EXPECT_TRUE(ok("build_pptx_ink", R"({"presentationPath":"","strokes":[[]],"color":"#000000","widthEmu":1,"shapeId":1})")
                    .is_null());

    Json* slides = deck.find("slides");
    ASSERT_NE(slides, nullptr);
    Json& first = (*slides)[std::size_t{0}];
    Json shapes = first["shapes"];
    for (const Json* inserted : {&picture, &drawing, &video, &sound}) shapes.push_back(picture_shape(*inserted));
    first.set("shapes", std::move(shapes));
    Json inks = Json::array();
    inks.push_back(ink);
    first.set("ink", std::move(inks));

    const fs::path target = home.root() / "sessao.pptx";
    const Json saved = ok("save_pptx", R"({"path":)" + serde::to_json_text(Json(target.string())) +
                                           R"(,"presentation":)" + serde::to_json_text(deck) + "}");
    EXPECT_EQ(serde::to_json_text(saved), R"({"warnings":[]})") << "every inserted byte was found in the session's cache";

    const auto linted = run_and_capture("/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/pptx_lint.py " + target.string());
    EXPECT_EQ(linted, "");

    // Each id serves exactly the bytes inserted, from the saved file's name too.
    const std::pair<std::string, std::string> served[] = {{std::string(picture["image_id"].as_string()), png},
                                                          {std::string(drawing["image_id"].as_string()), fallback},
                                                          {std::string(drawing["svg_image_id"].as_string()), svg},
                                                          {std::string(video["media_id"].as_string()), mp4},
                                                          {std::string(sound["media_id"].as_string()), wav},
                                                          {std::string(with_fallback["fallback_image_id"].as_string()), png}};
    for (const auto& [id, bytes] : served) {
        for (const std::string& path : {std::string(), target.string()}) {
            const CommandReply reply = session.call(
                {"read_pptx_image", R"({"path":)" + serde::to_json_text(Json(path)) + R"(,"imageId":")" + id + "\"}"});
            ASSERT_TRUE(reply.ok) << id << " " << path << ": " << reply.error();
            const std::string expected = platform::base64_encode(
                std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
            EXPECT_EQ(reply.value.get_string().value_or(""), expected) << id << " under '" << path << "'";
        }
    }
}

}  // namespace
}  // namespace ondrel::app::testing
