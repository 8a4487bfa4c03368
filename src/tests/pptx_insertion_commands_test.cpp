// The presentation commands that build and fill presentations, through the dispatcher in this
// process: what each answers, the bytes served back by id, and the refusals of bad arguments.
#include <gtest/gtest.h>

#include "platform/headless/headless_host.hpp"
#include "src/tests/dispatcher_call.hpp"

namespace ondrel::app::commands {
namespace {
using serde::Json;

// A 1 x 1 PNG.
const std::string kTinyPng = std::string(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00"
    "\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00"
    "\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

Json byte_array(std::string_view bytes) {
    Json out = Json::array();
    for (const char c : bytes) out.push_back(Json(static_cast<std::uint64_t>(static_cast<unsigned char>(c))));
    return out;
}

class PptxInsertionCommands : public ::testing::Test {
protected:
    std::string call(const std::string& command, Json args = Json::object()) {
        return testing::call_outcome(*host_, dispatcher_, command, std::move(args));
    }
    Json answer(const std::string& command, Json args) {
        return testing::call_json(*host_, dispatcher_, command, std::move(args));
    }
    Json presentation() { return answer("new_presentation", Json::object()); }

    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(PptxInsertionCommands, NewPresentationSlidesAndPictures) {
    const Json deck = presentation();
    ASSERT_EQ(deck["slides"].size(), 1u);
    EXPECT_EQ(deck["available_layouts"].size(), 11u);

    EXPECT_EQ(call("add_pptx_slide", Json::object({{"presentation", deck}, {"layoutId", Json("slideLayout2")}})), "ok: 1");
    EXPECT_EQ(call("add_pptx_slide", Json::object({{"presentation", deck}, {"layoutId", Json("nenhum")}})),
              "layout_id \"nenhum\" não encontrado em available_layouts");

    const Json picture = answer("insert_pptx_image_bytes", Json::object({{"presentation", deck},
                                                                          {"presentationPath", Json("")},
                                                                          {"slideIdx", Json(0)},
                                                                          {"bytes", byte_array(kTinyPng)},
                                                                          {"xEmu", Json(10)},
                                                                          {"yEmu", Json(20)}}));
    EXPECT_EQ(picture["shape_idx"].get_u64(), 2u) << "after the title slide's two placeholders";
    EXPECT_EQ(picture["position"]["height_emu"].get_u64(), 4000000u);
    EXPECT_EQ(picture.find("svg_image_id"), nullptr);

    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg"/>)";
    const Json drawing = answer("insert_pptx_image_bytes", Json::object({{"presentation", deck},
                                                                          {"presentationPath", Json("")},
                                                                          {"slideIdx", Json(0)},
                                                                          {"bytes", byte_array(kTinyPng)},
                                                                          {"xEmu", Json(0)},
                                                                          {"yEmu", Json(0)},
                                                                          {"svgBytes", byte_array(svg)}}));
    ASSERT_NE(drawing.find("svg_image_id"), nullptr);

    // The SVG's own bytes come back by id.
    auto reply = testing::invoke_in_process(*host_, dispatcher_, "read_pptx_image",
                                            Json::object({{"path", Json("")}, {"imageId", drawing["svg_image_id"]}}));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->kind, platform::Reply::Kind::Bytes);
    EXPECT_EQ(std::string(reply->bytes.begin(), reply->bytes.end()), svg);
    EXPECT_EQ(call("read_pptx_image", Json::object({{"path", Json("/x.pptx")}, {"imageId", Json("0000000000000000")}})),
              "imagem '0000000000000000' indisponível pra '/x.pptx'");
}

TEST_F(PptxInsertionCommands, CachedBytesMediaAndInk) {
    const Json deck = presentation();
    EXPECT_EQ(answer("cache_pptx_image_bytes", Json::object({{"presentationPath", Json("")}, {"bytes", byte_array(kTinyPng)}}))
                  .find("mime_type")
                  ->get_string(),
              "image/png");
    EXPECT_EQ(call("cache_pptx_image_bytes", Json::object({{"presentationPath", Json("")}, {"bytes", byte_array("BM0000000000000")}})),
              "validação da imagem: formato de imagem \"image/bmp\" não suportado — use PNG, JPG, GIF, WebP ou SVG");

    const std::string wav = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(24, '\0');
    const Json media = answer("insert_pptx_media_bytes", Json::object({{"presentation", deck},
                                                                        {"presentationPath", Json("")},
                                                                        {"slideIdx", Json(0)},
                                                                        {"bytes", byte_array(wav)},
                                                                        {"kind", Json("audio")},
                                                                        {"xEmu", Json(0)},
                                                                        {"yEmu", Json(0)},
                                                                        {"extras", Json::object({{"filename_prefix", Json("narration")}})}}));
    EXPECT_EQ(media["media_mime_type"].get_string(), "audio/wav");
    EXPECT_TRUE(media["media_filename"].get_string()->starts_with("narration_"));
    EXPECT_EQ(call("insert_pptx_media_bytes", Json::object({{"presentation", deck},
                                                            {"presentationPath", Json("")},
                                                            {"slideIdx", Json(0)},
                                                            {"bytes", byte_array(wav)},
                                                            {"kind", Json("video")},
                                                            {"xEmu", Json(0)},
                                                            {"yEmu", Json(0)},
                                                            {"extras", Json::object()}})),
              "validação da mídia: o arquivo não é um vídeo MP4");

    const Json stroke = Json::array({Json::array({Json(1000000), Json(500000)}), Json::array({Json(1360000.5), Json(860000)})});
    const Json ink = answer("build_pptx_ink", Json::object({{"presentationPath", Json("")},
                                                             {"strokes", Json::array({stroke})},
                                                             {"color", Json("#FF0000")},
                                                             {"widthEmu", Json(36000)},
                                                             {"shapeId", Json(7)}}));
    EXPECT_EQ(ink["position"]["x_emu"].get_u64(), 964000u);
    EXPECT_EQ(call("build_pptx_ink", Json::object({{"presentationPath", Json("")},
                                                   {"strokes", Json::array({Json::array()})},
                                                   {"color", Json("#FF0000")},
                                                   {"widthEmu", Json(36000)},
                                                   {"shapeId", Json(7)}})),
              "ok: null");
    const std::string bad_point = call("build_pptx_ink", Json::object({{"presentationPath", Json("")},
                                                                        {"strokes", Json::array({Json::array({Json::array({Json(1)})})})},
                                                                        {"color", Json("#FF0000")},
                                                                        {"widthEmu", Json(36000)},
                                                                        {"shapeId", Json(7)}}));
    EXPECT_NE(bad_point.find("strokes"), std::string::npos) << bad_point;
    EXPECT_FALSE(bad_point.starts_with("ok:"));
}

}  // namespace
}  // namespace ondrel::app::commands
