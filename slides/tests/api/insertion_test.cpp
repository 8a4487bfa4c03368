// Building and filling presentations in memory: the new presentation on the built-in theme and
// its fallback, slides on layouts, pictures from files and bytes, SVG with fallback, media with
// posters, ink, and image bytes served back by id. A failed insertion changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "slides/api/insertion.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/tests/media_test_files.hpp"
#include "slides/tests/poisoned_lock.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "slides/theme/builtin_themes.hpp"

namespace ondrel::slides::api {
namespace {

using namespace std::string_literals;

constexpr std::uint64_t insertion_cache_cap = std::uint64_t{64} << 20;

Presentation deck_with_slides(std::size_t count) {
    Presentation presentation;
    presentation.slides.resize(count);
    return presentation;
}

Shape picture_named(std::string source_path) {
    Shape::Image picture;
    picture.source_path_in_zip = std::move(source_path);
    return Shape{std::move(picture)};
}

const Shape::Image& picture_at(const Presentation& presentation, std::size_t slide, std::size_t index) {
    return std::get<Shape::Image>(presentation.slides.at(slide).shapes.at(index).value);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

template <class T>
std::string error_text(const Result<T, SlidesError>& result) {
    return result ? "" : result.error().message();
}

TEST(NewPresentation, BuiltInThemeGivesElevenLayoutsAndATitleSlide) {
    ImageStores stores(insertion_cache_cap);
    const time::ManualClock clock(time::UtcTime{1'760'000'000, 0});
    const Presentation presentation = new_presentation(stores, clock);
    EXPECT_EQ(presentation.slide_width_emu, 12192000);
    EXPECT_EQ(presentation.slide_height_emu, 6858000);
    ASSERT_EQ(presentation.available_layouts.size(), 11u);
    ASSERT_EQ(presentation.layouts.size(), 11u);
    EXPECT_EQ(presentation.available_layouts[0].name, "Title Slide");
    EXPECT_EQ(presentation.available_layouts[10].name, "Vertical Title and Text");
    ASSERT_EQ(presentation.slides.size(), 1u);
    const Slide& slide = presentation.slides[0];
    EXPECT_EQ(slide.layout_id, "slideLayout1");
    // The centred title and the subtitle on the 16:9 columns, with no prompt text.
    ASSERT_EQ(slide.shapes.size(), 2u);
    const auto& title = std::get<Shape::Text>(slide.shapes[0].value);
    EXPECT_EQ(title.position.x_emu, 762000);
    EXPECT_EQ(title.position.width_emu, 12192000 - 2 * 762000);
    ASSERT_TRUE(title.placeholder.has_value());
    EXPECT_TRUE(std::holds_alternative<PlaceholderType::CtrTitle>(title.placeholder->ph_type.value));
    for (const Shape& shape : slide.shapes) {
        for (const Paragraph& paragraph : std::get<Shape::Text>(shape.value).paragraphs) EXPECT_TRUE(paragraph.runs.empty());
    }
    // The master set stays as the template package, so the first save keeps it.
    ASSERT_TRUE(presentation.template_package.has_value());
    EXPECT_EQ(presentation.template_package->theme_id, "ondrel-padrao");
    EXPECT_TRUE(presentation.template_package->parts.contains("ppt/slideLayouts/slideLayout11.xml"));
    ASSERT_TRUE(presentation.master.has_value());
    EXPECT_EQ(presentation.master->theme_name, "Ondrel Padrão");
    EXPECT_EQ(presentation.master->theme_id, "ondrel-padrao") << "recognised as the suite's own";
    EXPECT_EQ(presentation.master->theme_variant, 0u);
}

TEST(NewPresentation, UnknownThemeOrVariantFails) {
    ImageStores stores(insertion_cache_cap);
    const time::ManualClock clock(time::UtcTime{1'760'000'000, 0});
    EXPECT_EQ(error_text(build_themed_presentation("nenhum", std::nullopt, "pt-BR", stores, clock)), "tema: tema desconhecido: nenhum");
    EXPECT_EQ(error_text(build_themed_presentation("ondrel-padrao", 3, "pt-BR", stores, clock)),
              "tema: o tema ondrel-padrao não tem a variação 3");
}

TEST(NewPresentation, FallbackHasOneEmptySlideOnWhichNoLayoutIsOffered) {
    Presentation fallback = empty_slide_presentation();
    ASSERT_EQ(fallback.slides.size(), 1u);
    EXPECT_TRUE(fallback.slides[0].shapes.empty());
    EXPECT_EQ(fallback.slides[0].layout_id, "");
    EXPECT_TRUE(fallback.layouts.empty());
    EXPECT_EQ(fallback.slide_width_emu, 12192000);
    EXPECT_EQ(fallback.slide_height_emu, 6858000);
    for (const std::string layout : {"slideLayout1", "slideLayout2", ""}) {
        EXPECT_EQ(error_text(add_pptx_slide(fallback, layout)), "layout_id \"" + layout + "\" não encontrado em available_layouts");
    }
    EXPECT_EQ(fallback.slides.size(), 1u);
}

TEST(AddSlide, PlaceholdersComeFromTheLayout) {
    ImageStores stores(insertion_cache_cap);
    const time::ManualClock clock(time::UtcTime{1'760'000'000, 0});
    Presentation presentation = new_presentation(stores, clock);
    const struct {
        std::string layout;
        std::size_t shapes;  // footer placeholders are left out
    } cases[] = {{"slideLayout2", 2}, {"slideLayout5", 5}, {"slideLayout7", 0}, {"slideLayout2", 2}};
    std::size_t expected_index = 1;
    for (const auto& [layout, shapes] : cases) {
        auto index = add_pptx_slide(presentation, layout);
        ASSERT_TRUE(index.has_value()) << layout;
        EXPECT_EQ(*index, expected_index++);
        EXPECT_EQ(presentation.slides.back().layout_id, layout);
        EXPECT_EQ(presentation.slides.back().shapes.size(), shapes) << layout;
    }
    EXPECT_EQ(presentation.slides[1].shapes, presentation.slides[4].shapes);

    // Offered but not parsed: a slide without shapes.
    presentation.available_layouts.push_back(AvailableLayout{"slideLayout99", "Perdido", "ppt/slideLayouts/slideLayout99.xml", std::nullopt});
    ASSERT_TRUE(add_pptx_slide(presentation, "slideLayout99").has_value());
    EXPECT_TRUE(presentation.slides.back().shapes.empty());
    EXPECT_EQ(error_text(add_pptx_slide(presentation, "slideLayout12")), "layout_id \"slideLayout12\" não encontrado em available_layouts");
    EXPECT_EQ(presentation.slides.size(), 6u);
}

TEST(InsertImage, MediaNamesCountFromTheLargestImageNumber) {
    const struct {
        std::vector<std::string> names;
        std::uint32_t expected;
    } cases[] = {
        {{}, 1},
        {{"../media/image3.png", "../media/image12.jpeg"}, 13},
        {{"../media/imageX.png", "../media/image.png", "../media/picture7.png", "image7"}, 8},
        {{"image99999999999.png", "../media/image2.gif"}, 3},
        {{"a/b/image4"}, 5},
    };
    for (const auto& [names, expected] : cases) {
        std::vector<Slide> slides(2);
        for (std::size_t i = 0; i < names.size(); ++i) slides[i % 2].shapes.push_back(picture_named(names[i]));
        EXPECT_EQ(next_media_image_number(slides), expected) << (names.empty() ? "" : names.back());
    }
}

TEST(InsertImage, FilesAreSizedByTheirPixelsAndNamedByContent) {
    testing::TempDir dir;
    ImageStores stores(insertion_cache_cap);
    Presentation presentation = deck_with_slides(2);
    const struct {
        std::string file;
        std::string bytes;
        std::int64_t height;
        std::string media_name;
    } cases[] = {
        {"wide.png", test::png_of_size(1000, 500), 2000000, "../media/image1.png"},
        {"tall.png", test::png_of_size(3, 7), 9333333, "../media/image2.png"},
        // Measured by content: PNG bytes under a .gif name go in as PNG.
        {"really-png.gif", test::png_of_size(400, 300), 3000000, "../media/image3.png"},
        {"photo.jpeg", "\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x05\x00\x0A\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9"s, 2000000,
         "../media/image4.jpg"},
    };
    for (const auto& [file, bytes, height, media_name] : cases) {
        write_file(dir / file, bytes);
        auto inserted = insert_pptx_image(presentation, "/d/a.pptx", 1, dir / file, 100, -50, stores);
        ASSERT_TRUE(inserted.has_value()) << file << ": " << inserted.error().message();
        const Shape::Image& picture = picture_at(presentation, 1, inserted->shape_idx);
        EXPECT_EQ(picture.position.width_emu, 4000000);
        EXPECT_EQ(picture.position.height_emu, height) << file;
        EXPECT_EQ(picture.position.x_emu, 100);
        EXPECT_EQ(picture.position.y_emu, -50);
        EXPECT_EQ(picture.source_path_in_zip, media_name);
        EXPECT_EQ(picture.image_id, short_sha256_hex(bytes));
        EXPECT_EQ(inserted->position, picture.position);
        EXPECT_EQ(stores.get_cached("/d/a.pptx", picture.image_id), bytes);
        EXPECT_EQ(stores.get_pinned("/d/a.pptx", picture.image_id), bytes);
    }
    // The same file twice: one id, two names.
    auto again = insert_pptx_image(presentation, "/d/a.pptx", 0, dir / "wide.png", 0, 0, stores);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->image_id, picture_at(presentation, 1, 0).image_id);
    EXPECT_EQ(picture_at(presentation, 0, 0).source_path_in_zip, "../media/image5.png");
}

TEST(InsertImage, RefusalsLeaveThePresentationUnchanged) {
    testing::TempDir dir;
    ImageStores stores(insertion_cache_cap);
    const Presentation before = deck_with_slides(2);
    write_file(dir / "ok.png", test::png_of_size(4, 4));
    write_file(dir / "bitmap.bmp", "BM" + std::string(60, '\0'));
    write_file(dir / "drawing.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
    std::string huge = test::png_of_size(4, 4);
    huge.resize(max_image_bytes + 1);
    write_file(dir / "huge.png", huge);
    write_file(dir / "cut.png", test::png_of_size(4, 4).substr(0, 20));
    const struct {
        std::string file;
        std::size_t slide;
        std::string expected;
    } cases[] = {
        {"ok.png", 2, "slide_idx 2 fora dos limites (total=2)"},
        {"bitmap.bmp", 0, "validação da imagem: formato de imagem \"image/bmp\" não suportado — use PNG, JPG, GIF, WebP ou SVG"},
        {"drawing.svg", 0, "validação da imagem: SVG não entra como imagem raster: ele precisa do PNG de fallback (caminho vetorial)"},
        {"huge.png", 0, "validação da imagem: arquivo excede o tamanho máximo de 10MB (tem 10485761 bytes)"},
        {"cut.png", 1, "falha ao decodificar dimensões da imagem \"" + (dir / "cut.png").string() +
                           "\": dimensões zeradas ou cabeçalho ilegível (imagem corrompida?)"},
    };
    for (const auto& [file, slide, expected] : cases) {
        Presentation presentation = before;
        EXPECT_EQ(error_text(insert_pptx_image(presentation, "/d/a.pptx", slide, dir / file, 0, 0, stores)), expected) << file;
        EXPECT_EQ(presentation, before) << file;
    }
}

TEST(InsertImage, PastedBytesAndTheirRefusals) {
    ImageStores stores(insertion_cache_cap);
    Presentation presentation = deck_with_slides(1);
    presentation.slides[0].shapes.push_back(picture_named("../media/image7.jpeg"));
    const std::string png = test::png_of_size(3, 1);
    auto inserted = insert_pptx_image_bytes(presentation, "", 0, png, 5, 6, stores);
    ASSERT_TRUE(inserted.has_value()) << inserted.error().message();
    EXPECT_EQ(inserted->shape_idx, 1u);
    EXPECT_EQ(inserted->mime_type, "image/png");
    EXPECT_EQ(picture_at(presentation, 0, 1).position.height_emu, 1333333);
    EXPECT_EQ(picture_at(presentation, 0, 1).source_path_in_zip, "../media/image8.png");
    EXPECT_EQ(stores.get_pinned("/any/other.pptx", inserted->image_id), png) << "pinned without a path";

    std::string exactly_max = test::png_of_size(1, 1);
    exactly_max.resize(max_image_bytes);
    EXPECT_TRUE(insert_pptx_image_bytes(presentation, "", 0, exactly_max, 0, 0, stores).has_value());

    const Presentation before = presentation;
    const struct {
        std::string bytes;
        std::size_t slide;
        std::string expected;
    } cases[] = {
        {png, 1, "slide_idx 1 fora dos limites (total=1)"},
        {std::string(max_image_bytes + 1, 'x'), 0,
         "falha ao decodificar dimensões da imagem \"<clipboard/drop>\": imagem excede 10MB (10485761 bytes)"},
        {"<svg/>", 0,
         "falha ao decodificar dimensões da imagem \"<clipboard/drop>\": SVG não entra como imagem raster: ele precisa do PNG de fallback (caminho vetorial)"},
        {"BM" + std::string(60, '\0'), 0,
         "falha ao decodificar dimensões da imagem \"<clipboard/drop>\": formato de imagem \"image/bmp\" não suportado — use PNG, JPG, GIF, WebP ou SVG"},
    };
    for (const auto& [bytes, slide, expected] : cases) {
        EXPECT_EQ(error_text(insert_pptx_image_bytes(presentation, "", slide, bytes, 0, 0, stores)), expected);
        EXPECT_EQ(presentation, before);
    }
    test::poison(stores.pinned());
    const std::string other = test::png_of_size(9, 9);
    EXPECT_EQ(error_text(insert_pptx_image_bytes(presentation, "/p.pptx", 0, other, 0, 0, stores)),
              "imagem \"" + short_sha256_hex(other) + "\" não está em cache para \"/p.pptx\"");
    EXPECT_EQ(presentation, before);
}

TEST(InsertImage, SvgGoesInThroughItsPngFallback) {
    ImageStores stores(insertion_cache_cap);
    Presentation presentation = deck_with_slides(1);
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="2"/></svg>)";
    const std::string png = test::png_of_size(4, 2);
    auto inserted = insert_pptx_svg_image_bytes(presentation, "/s.pptx", 0, png, svg, 0, 0, stores);
    ASSERT_TRUE(inserted.has_value()) << inserted.error().message();
    EXPECT_EQ(inserted->svg_image_id, short_sha256_hex(svg));
    EXPECT_EQ(picture_at(presentation, 0, 0).svg_image_id, short_sha256_hex(svg));
    EXPECT_EQ(picture_at(presentation, 0, 0).image_id, short_sha256_hex(png));
    EXPECT_EQ(stores.get_cached("/s.pptx", *inserted->svg_image_id), svg);

    const Presentation before = presentation;
    const std::string jpeg = "\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x05\x00\x0A\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9"s;
    const struct {
        std::string fallback;
        std::string svg;
        std::size_t slide;
        std::string expected;
    } cases[] = {
        // The fallback is checked before the slide index.
        {jpeg, svg, 5, "validação da imagem: formato de imagem \"image/jpeg\" não suportado — use PNG, JPG, GIF, WebP ou SVG"},
        {png, R"(<svg><image href="https://x.org/a.png"/></svg>)", 0,
         "validação da imagem: o SVG referencia um recurso externo (href=\"https://x.org/a.png\") — só referências internas (#id) e data: são aceitas"},
        {png, R"x(<svg onload="steal()"/>)x", 0, "validação da imagem: o arquivo não é um SVG válido"},
        {png, std::string(max_image_bytes + 1, ' '), 0, "validação da imagem: arquivo excede o tamanho máximo de 10MB (tem 10485761 bytes)"},
        {png, svg, 1, "slide_idx 1 fora dos limites (total=1)"},
    };
    for (const auto& [fallback, drawing, slide, expected] : cases) {
        EXPECT_EQ(error_text(insert_pptx_svg_image_bytes(presentation, "/s.pptx", slide, fallback, drawing, 0, 0, stores)), expected);
        EXPECT_EQ(presentation, before);
    }
}

TEST(ImageBytes, CachedReplacedAndReadBackById) {
    testing::TempDir dir;
    ImageStores stores(insertion_cache_cap);
    const std::string png = test::png_of_size(2, 3);
    auto cached = cache_image_bytes("/c.pptx", png, stores);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(*cached, (std::pair{short_sha256_hex(png), "image/png"s}));
    EXPECT_EQ(read_pptx_image_bytes("/c.pptx", cached->first, stores), png);
    EXPECT_EQ(error_text(cache_image_bytes("/c.pptx", "BM" + std::string(60, '\0'), stores)),
              "validação da imagem: formato de imagem \"image/bmp\" não suportado — use PNG, JPG, GIF, WebP ou SVG");
    EXPECT_EQ(error_text(cache_image_bytes("/c.pptx", std::string(max_image_bytes + 1, 'x'), stores)),
              "validação da imagem: arquivo excede o tamanho máximo de 10MB (tem 10485761 bytes)");

    // A replacement is typed by its name alone and not limited.
    write_file(dir / "photo.JPEG", "not really a jpeg");
    write_file(dir / "notes.txt", "texto");
    EXPECT_EQ(replace_image_in_cache("/c.pptx", dir / "photo.JPEG", stores)->second, "image/jpeg");
    EXPECT_EQ(replace_image_in_cache("/c.pptx", dir / "notes.txt", stores)->second, "application/octet-stream");
    EXPECT_EQ(read_pptx_image_bytes("/c.pptx", short_sha256_hex("texto"), stores), "texto");
    EXPECT_TRUE(error_text(replace_image_in_cache("/c.pptx", dir / "missing.png", stores)).starts_with("falha ao ler arquivo"));

    EXPECT_EQ(read_pptx_image_bytes("/nowhere.pptx", "0123456789abcdef", stores), std::nullopt);
}

TEST(ImageBytes, AMissReadsTheOneEntryFromThePresentationFileAndCachesIt) {
    testing::TempDir dir;
    const std::string first = test::png_of_size(6, 2), second = test::png_of_size(2, 6);
    Presentation deck = deck_with_slides(1);
    for (const std::string* bytes : {&first, &second}) {
        Shape::Image picture;
        picture.image_id = short_sha256_hex(*bytes);
        picture.mime_type = "image/png";
        picture.position.width_emu = picture.position.height_emu = 100;
        deck.slides[0].shapes.push_back(Shape{picture});
    }
    const auto path = dir / "guardada.pptx";
    write_file(path, test::write_deck(deck, {{short_sha256_hex(first), first}, {short_sha256_hex(second), second}}));

    ImageStores stores(insertion_cache_cap);
    const std::string key = path.string();
    EXPECT_EQ(read_pptx_image_bytes(key, short_sha256_hex(second), stores), second);
    // Only that picture was cached; the other is still read when asked for.
    EXPECT_NE((*stores.cache().lock())->get(ImageKey{key, short_sha256_hex(second)}), nullptr);
    EXPECT_EQ((*stores.cache().lock())->get(ImageKey{key, short_sha256_hex(first)}), nullptr);
    EXPECT_EQ(read_pptx_image_bytes(key, short_sha256_hex(first), stores), first);
    EXPECT_EQ(read_pptx_image_bytes(key, "0123456789abcdef", stores), std::nullopt) << "not in the file";
    EXPECT_EQ(read_pptx_image_bytes("", short_sha256_hex(first), stores), std::nullopt) << "no file for the empty key";
}

TEST(InsertMedia, NamesSizesAndPosters) {
    ImageStores stores(insertion_cache_cap);
    const struct {
        std::string bytes;
        MediaKind kind;
        std::optional<std::string> prefix;
        std::string name_start;
        std::string mime;
        std::int64_t width, height;
    } cases[] = {
        {test::mp4_file("isom", {test::tkhd_box(0, 1920, 1080)}), MediaKind::Video, std::nullopt, "media_", "video/mp4", 4000000, 2250000},
        {test::mp4_file("isom", {test::tkhd_box(1, 1080, 1920)}), MediaKind::Video, "clip_2", "clip_2_", "video/mp4", 4000000, 7111111},
        {test::mp4_file("mp42", {}), MediaKind::Video, "com-hífen", "media_", "video/mp4", 4000000, 2250000},
        {test::mp4_file("M4A ", {}), MediaKind::Audio, "", "media_", "audio/mp4", 457200, 457200},
        {test::wav_file(), MediaKind::Audio, "som WAV", "media_", "audio/wav", 457200, 457200},
        {"ID3\x03" + std::string(30, '\0'), MediaKind::Audio, "Faixa9", "Faixa9_", "audio/mpeg", 457200, 457200},
    };
    for (const auto& [bytes, kind, prefix, name_start, mime, width, height] : cases) {
        Presentation presentation = deck_with_slides(1);
        MediaInsertExtras extras{prefix, std::nullopt};
        auto inserted = insert_media_bytes(presentation, "/m.pptx", 0, bytes, kind, 10, 20, extras, stores);
        ASSERT_TRUE(inserted.has_value()) << inserted.error().message();
        const Shape::Image& picture = picture_at(presentation, 0, 0);
        const std::string id = short_sha256_hex(bytes);
        EXPECT_EQ(inserted->media_filename, name_start + id + "." + std::string(mime == "audio/mp4" ? "m4a" : mime == "audio/wav" ? "wav" : mime == "audio/mpeg" ? "mp3" : "mp4"));
        EXPECT_EQ(picture.source_path_in_zip, "../media/" + inserted->media_filename);
        EXPECT_EQ(picture.media_mime_type, mime);
        EXPECT_EQ(picture.media_kind, kind);
        EXPECT_EQ(picture.media_id, id);
        EXPECT_EQ(std::pair(picture.position.width_emu, picture.position.height_emu), std::pair(width, height)) << name_start;
        EXPECT_EQ(picture.media_options, MediaOptions{});
        ASSERT_TRUE(picture.hyperlink.has_value());
        const auto& action = std::get<Hyperlink::Action>(picture.hyperlink->value);
        EXPECT_EQ(std::get<HyperlinkAction::Unsupported>(action.action.value).raw, "ppaction://media");
        EXPECT_EQ(inserted->size_bytes, bytes.size());
        EXPECT_EQ(stores.get_pinned("/m.pptx", id), bytes);
        const auto poster = stores.get_pinned("/m.pptx", picture.image_id);
        ASSERT_TRUE(poster.has_value());
        const auto decoded = test::decode_png(*poster);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::max(decoded->width, decoded->height), kind == MediaKind::Audio ? 128u : 160u) << "poster";
    }
}

TEST(InsertMedia, RefusalsAndTheSizeLimitOfFiles) {
    testing::TempDir dir;
    ImageStores stores(insertion_cache_cap);
    const Presentation before = deck_with_slides(1);
    Presentation presentation = before;
    const struct {
        std::string bytes;
        MediaKind kind;
        std::size_t slide;
        std::string expected;
    } cases[] = {
        {test::mp4_file("M4A ", {}), MediaKind::Video, 0, "validação da mídia: o arquivo não é um vídeo MP4"},
        {test::wav_file(), MediaKind::Video, 0, "validação da mídia: o arquivo não é um vídeo MP4"},
        {"texto", MediaKind::Audio, 0, "validação da mídia: o arquivo não é um áudio M4A, MP3 ou WAV"},
        {test::wav_file(), MediaKind::Audio, 1, "slide_idx 1 fora dos limites (total=1)"},
    };
    for (const auto& [bytes, kind, slide, expected] : cases) {
        EXPECT_EQ(error_text(insert_media_bytes(presentation, "/m.pptx", slide, bytes, kind, 0, 0, {}, stores)), expected);
        EXPECT_EQ(presentation, before);
    }
    // Files are sized before they are read: a sparse file of the limit plus one byte.
    const std::filesystem::path big = dir / "big.mp4";
    write_file(big, "");
    std::filesystem::resize_file(big, max_media_bytes + 1);
    EXPECT_EQ(error_text(insert_media_file(presentation, "/m.pptx", 0, big, MediaKind::Video, 0, 0, stores)),
              "validação da mídia: a mídia passa do limite de 500 MB (tem 524288001 bytes)");
    EXPECT_TRUE(error_text(insert_media_file(presentation, "/m.pptx", 0, dir / "none.mp4", MediaKind::Video, 0, 0, stores))
                    .starts_with("falha ao ler arquivo"));
    write_file(dir / "clip.wav", test::wav_file());
    EXPECT_TRUE(insert_media_file(presentation, "/m.pptx", 0, dir / "clip.wav", MediaKind::Audio, 0, 0, stores).has_value());

    test::poison(stores.cache());
    const Presentation with_one = presentation;
    EXPECT_TRUE(error_text(insert_media_bytes(presentation, "/m.pptx", 0, test::wav_file(), MediaKind::Audio, 0, 0, {}, stores))
                    .starts_with("imagem "));
    EXPECT_EQ(presentation, with_one);
}

TEST(Ink, AnnotationsStoreTheirPartsAndFallback) {
    ImageStores stores(insertion_cache_cap);
    const std::vector<InkStroke> strokes = {{{100000, 100000}, {200000, 300000}}};
    auto first = build_ink_annotation("/i.pptx", strokes, "#000000", 12700, 4, std::nullopt, stores);
    ASSERT_TRUE(first.has_value() && first->has_value());
    const InkAnnotation& ink = **first;
    EXPECT_EQ(ink.rel_type, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml");
    EXPECT_EQ(ink.fallback_image_id, std::nullopt);
    EXPECT_EQ(ink.fallback_mime_type, std::nullopt);
    const auto inkml = stores.get_pinned("/i.pptx", ink.ink_part_id);
    ASSERT_TRUE(inkml.has_value());
    EXPECT_EQ(short_sha256_hex(*inkml), ink.ink_part_id);
    auto again = build_ink_annotation("/i.pptx", strokes, "#000000", 12700, 4, std::nullopt, stores);
    EXPECT_EQ((*again)->ink_part_id, ink.ink_part_id);

    const std::string png = test::png_of_size(5, 5);
    auto with_fallback = build_ink_annotation("/i.pptx", strokes, "#000000", 12700, 4, png, stores);
    ASSERT_TRUE(with_fallback.has_value());
    EXPECT_EQ((*with_fallback)->fallback_image_id, short_sha256_hex(png));
    EXPECT_EQ((*with_fallback)->fallback_mime_type, "image/png");

    auto nothing = build_ink_annotation("/i.pptx", {{}, {}}, "#000000", 12700, 4, "not a picture", stores);
    ASSERT_TRUE(nothing.has_value());
    EXPECT_EQ(*nothing, std::nullopt);

    const std::vector<InkStroke> other = {{{1, 2}}};
    auto refused = build_ink_annotation("/i.pptx", other, "#000000", 12700, 4, "not a picture", stores);
    EXPECT_EQ(error_text(refused), "validação da imagem: arquivo não é uma imagem PNG, JPG, GIF ou WebP válida");
    const auto stored = build_ink_block(other, "#000000", 12700, 4);
    EXPECT_TRUE(stores.get_pinned("/i.pptx", short_sha256_hex(stored->inkml)).has_value()) << "the InkML stays stored";
}

}  // namespace
}  // namespace ondrel::slides::api
