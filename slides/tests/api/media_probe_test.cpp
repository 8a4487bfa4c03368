// What insertion learns from bytes alone: picture formats by signature, safe SVG drawings, audio
// and video formats, the display size of MP4 tracks, posters and the box of drawn ink.
#include <gtest/gtest.h>

#include "slides/media_probe.hpp"
#include "slides/tests/media_test_files.hpp"
#include "slides/tests/writer/deck_builder.hpp"

namespace ondrel::slides {
namespace {

using namespace std::string_literals;

using test::box;

std::string image_refusal(std::string_view bytes) {
    auto mime = sniff_image_mime(bytes);
    return mime ? "aceito: " + *mime : mime.error().message();
}

TEST(MediaProbe, PicturesAreRecognisedByContent) {
    const std::string png = test::png_of_size(2, 2);
    const struct {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {png, "aceito: image/png"},
        {"\xFF\xD8\xFF\xE0"s + std::string(20, '\0'), "aceito: image/jpeg"},
        {"GIF89a" + std::string(10, '\0'), "aceito: image/gif"},
        {"RIFF\x10\0\0\0WEBPVP8 "s, "aceito: image/webp"},
        {"BM" + std::string(40, '\0'), "formato de imagem \"image/bmp\" não suportado — use PNG, JPG, GIF, WebP ou SVG"},
        {"%PDF-1.7\n", "formato de imagem \"application/pdf\" não suportado — use PNG, JPG, GIF, WebP ou SVG"},
        {"texto qualquer", "arquivo não é uma imagem PNG, JPG, GIF ou WebP válida"},
        {"", "arquivo não é uma imagem PNG, JPG, GIF ou WebP válida"},
        // An SVG near the start wins over a raster signature, in any letter case.
        {png.substr(0, 16) + "<SVG xmlns='x'/>", "SVG não entra como imagem raster: ele precisa do PNG de fallback (caminho vetorial)"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(image_refusal(bytes), expected) << bytes.substr(0, 8);
    // Past the first 512 bytes "<svg" is just data.
    EXPECT_EQ(image_refusal(png + std::string(600, ' ') + "<svg"), "aceito: image/png");
}

TEST(MediaProbe, SvgAcceptsOnlyInternalReferencesAndNoActiveContent) {
    const std::string head = R"x(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)x";
    const struct {
        std::string body;
        std::string expected;  // empty: accepted
    } cases[] = {
        {R"x(<rect fill="url(#grad)"/><use xlink:href="#a"/>)x", ""},
        {R"x(<image href="data:image/png;base64,AAAA"/>)x", ""},
        {R"x(<text>source and hrefs are words</text>)x", ""},
        {R"x(<image xlink:href="http://example.com/x.png"/>)x",
         "o SVG referencia um recurso externo (href=\"http://example.com/x.png\") — só referências internas (#id) e data: são aceitas"},
        {R"x(<image src = 'file:///etc/passwd'/>)x",
         "o SVG referencia um recurso externo (src=\"file:///etc/passwd\") — só referências internas (#id) e data: são aceitas"},
        {R"x(<rect style="fill: url('https://x.org/p.svg#g')"/>)x",
         "o SVG referencia um recurso externo (url(https://x.org/p.svg#g)) — só referências internas (#id) e data: são aceitas"},
        {R"x(<style>@import url(#a);</style>)x",
         "o SVG referencia um recurso externo (@import) — só referências internas (#id) e data: são aceitas"},
        {R"x(<script>alert(1)</script>)x", "o arquivo não é um SVG válido"},
        {R"x(<rect onclick="alert(1)"/>)x", "o arquivo não é um SVG válido"},
        {R"x(<rect
 onLoad = 'x()'/>)x", "o arquivo não é um SVG válido"},
        {R"x(<foreignObject><div/></foreignObject>)x", "o arquivo não é um SVG válido"},
    };
    for (const auto& [body, expected] : cases) {
        auto valid = validate_svg_bytes(head + body + "</svg>");
        EXPECT_EQ(valid ? "" : valid.error().message(), expected) << body;
    }
    EXPECT_FALSE(validate_svg_bytes("<html>no drawing</html>").has_value());
    EXPECT_FALSE(validate_svg_bytes("<svg>\xff</svg>").has_value()) << "not UTF-8";
}

TEST(MediaProbe, MediaFormatsByContent) {
    const std::string mp4 = test::mp4_file("isom", {});
    const std::string m4a = test::mp4_file("M4A ", {});
    const struct {
        std::string bytes;
        bool audio;
        std::string expected;
    } cases[] = {
        {mp4, false, "video/mp4 mp4"},
        {m4a, false, "o arquivo não é um vídeo MP4"},
        {"M4B "s, false, "o arquivo não é um vídeo MP4"},
        {m4a, true, "audio/mp4 m4a"},
        {mp4, true, "audio/mp4 m4a"},
        {test::wav_file(), true, "audio/wav wav"},
        {test::wav_file(), false, "o arquivo não é um vídeo MP4"},
        {"RIFF\0\0\0\0AVI "s, true, "o arquivo não é um áudio M4A, MP3 ou WAV"},
        {"ID3\x04"s, true, "audio/mpeg mp3"},
        {"\xFF\xFB"s, true, "audio/mpeg mp3"},
        {"\xFF\xD8"s, true, "o arquivo não é um áudio M4A, MP3 ou WAV"},
        {"\xFF"s, true, "o arquivo não é um áudio M4A, MP3 ou WAV"},
    };
    for (const auto& [bytes, audio, expected] : cases) {
        auto format = sniff_media_format(bytes, audio);
        EXPECT_EQ(format ? format->mime_type + " " + format->extension : format.error().message(), expected)
            << bytes.substr(0, 12) << (audio ? " as audio" : " as video");
    }
}

TEST(MediaProbe, Mp4SizeComesFromTheFirstTrackThatHasOne) {
    using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    const struct {
        std::string file;
        Size expected;
    } cases[] = {
        {test::mp4_file("isom", {test::tkhd_box(0, 1920, 1080)}), Size{{1920, 1080}}},
        {test::mp4_file("isom", {test::tkhd_box(1, 1080, 1920)}), Size{{1080, 1920}}},
        // An audio track without a size comes first.
        {test::mp4_file("isom", {test::tkhd_box(0, 0, 0), test::tkhd_box(0, 640, 480)}), Size{{640, 480}}},
        {test::mp4_file("isom", {}), std::nullopt},
        {test::mp4_file("isom", {test::mp4_box("tkhd", std::string(40, '\0'))}), std::nullopt},
        {test::mp4_box("ftyp", "isom"), std::nullopt},
    };
    for (const auto& [file, expected] : cases) EXPECT_EQ(mp4_display_size(file), expected);
    std::string cut = test::mp4_file("isom", {test::tkhd_box(0, 320, 240)});
    cut.resize(cut.size() - 40);
    EXPECT_EQ(mp4_display_size(cut), std::nullopt) << "a truncated moov";
}

TEST(MediaProbe, PostersHaveTheirSizesAndColours) {
    const auto speaker = test::decode_png(audio_poster_png());
    ASSERT_TRUE(speaker.has_value());
    EXPECT_EQ(speaker->width, 128u);
    EXPECT_EQ(speaker->height, 128u);
    EXPECT_EQ(speaker->pixel(0, 0), (std::vector<unsigned char>{0, 0, 0, 0})) << "transparent ground";
    EXPECT_EQ(speaker->pixel(30, 64), (std::vector<unsigned char>{0x40, 0x40, 0x40, 0xFF})) << "the body";

    const struct {
        std::uint32_t w, h, png_w, png_h;
    } videos[] = {{1920, 1080, 160, 90}, {1080, 1920, 90, 160}, {16, 9, 160, 90}, {0, 5, 32, 160}, {5000, 1, 160, 1}, {7, 7, 160, 160}};
    for (const auto& [w, h, png_w, png_h] : videos) {
        const auto poster = test::decode_png(video_poster_png(w, h));
        ASSERT_TRUE(poster.has_value());
        EXPECT_EQ(std::pair(poster->width, poster->height), std::pair(png_w, png_h)) << w << "x" << h;
        EXPECT_EQ(poster->pixel(0, 0), (std::vector<unsigned char>{0, 0, 0, 0xFF}));
    }
}

TEST(MediaProbe, InkBoxIsTheStrokesWidenedByThePen) {
    const struct {
        std::vector<InkStroke> strokes;
        double width;
        Position expected;
    } cases[] = {
        {{{{1000, 2000}, {3000, 5000}}}, 100, box(900, 1900, 2200, 3200)},
        // Near the corner the box stops at 0; a single point still has a size.
        {{{{50, 10}}}, 100, box(0, 0, 200, 200)},
        {{{{10.4, 10.6}}}, 0, box(10, 11, 1, 1)},
        {{{}, {{500, 500}}, {{700, 900}}}, 10, box(490, 490, 220, 420)},
    };
    for (const auto& [strokes, width, expected] : cases) {
        const auto block = build_ink_block(strokes, "#FF0000", width, 9);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->position, expected);
        const std::string box = "<a:off x=\"" + std::to_string(expected.x_emu) + "\" y=\"" + std::to_string(expected.y_emu) + "\"/>";
        EXPECT_NE(block->block_xml.find("<p14:xfrm>" + box), std::string::npos) << block->block_xml;
        EXPECT_NE(block->block_xml.find("<a:xfrm>" + box), std::string::npos) << "the fallback has the same box";
    }
    EXPECT_EQ(build_ink_block({}, "#000", 10, 1), std::nullopt);
    EXPECT_EQ(build_ink_block({{}, {}}, "#000", 10, 1), std::nullopt);

    const auto block = build_ink_block({{{0, 0}, {360000, 0}}, {}, {{0, 0}}}, "#1E90FF", 36000, 12);
    ASSERT_TRUE(block.has_value());
    EXPECT_NE(block->block_xml.find(R"x(r:id="rIdInk")x"), std::string::npos);
    EXPECT_NE(block->block_xml.find(R"x(r:embed="rIdInkImg")x"), std::string::npos);
    EXPECT_NE(block->block_xml.find(R"x(<p14:cNvPr id="12" name="Ink 12"/>)x"), std::string::npos);
    EXPECT_NE(block->inkml.find(R"x(name="color" value="#1E90FF")x"), std::string::npos);
    EXPECT_NE(block->inkml.find(R"x(name="width" value="0.100" units="cm")x"), std::string::npos);
    // One trace per stroke with points, in thousandths of a centimetre from the box's corner,
    // even where the box itself stops at the slide's edge.
    EXPECT_NE(block->inkml.find(">100 100, 1100 100</inkml:trace>"), std::string::npos) << block->inkml;
    const auto diagonal = build_ink_block({{{1000000, 500000}, {1360000, 860000}}}, "a&\"<>", 36000, 1);
    ASSERT_TRUE(diagonal.has_value());
    EXPECT_EQ(diagonal->position, box(964000, 464000, 432000, 432000));
    EXPECT_NE(diagonal->inkml.find(">100 100, 1100 1100</inkml:trace>"), std::string::npos) << diagonal->inkml;
    EXPECT_NE(diagonal->inkml.find(R"x(value="a&amp;&quot;&lt;&gt;")x"), std::string::npos) << diagonal->inkml;
    const auto corner = build_ink_block({{{0, 0}, {100, 0}}}, "#000", 28575, 1);
    ASSERT_TRUE(corner.has_value());
    EXPECT_EQ(corner->position, box(0, 0, 57250, 57150));
    EXPECT_NE(corner->inkml.find(">79 79, 80 79</inkml:trace>"), std::string::npos) << corner->inkml;
    std::size_t traces = 0;
    for (std::size_t at = block->inkml.find("<inkml:trace "); at != std::string::npos; at = block->inkml.find("<inkml:trace ", at + 1)) ++traces;
    EXPECT_EQ(traces, 2u);
}

TEST(MediaProbe, NamesGiveMimeTypesAndTypesGiveExtensions) {
    const std::pair<std::string, std::string> names[] = {
        {"photo.JPEG", "image/jpeg"}, {"a.jpg", "image/jpeg"}, {"x/y.Png", "image/png"}, {"d.svg", "image/svg+xml"},
        {"b.bmp", "image/bmp"},       {"w.webp", "image/webp"}, {"notes.txt", "application/octet-stream"}, {"gif", "application/octet-stream"},
    };
    for (const auto& [name, mime] : names) EXPECT_EQ(mime_from_file_name(name), mime) << name;
    EXPECT_EQ(image_extension_for_mime("image/jpeg"), "jpg");
    EXPECT_EQ(image_extension_for_mime("image/webp"), "webp");
}

}  // namespace
}  // namespace ondrel::slides
