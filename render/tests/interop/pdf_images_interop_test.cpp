// Pictures of every kind a document carries, encoded here by their own libraries, embedded by the
// PDF writer and listed back by poppler's pdfimages; MuPDF must draw each page without a word.
#include <gtest/gtest.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "core/tests/interop/zip_tools.hpp"
#include "render/pdf_export/pdf_image.hpp"

namespace ondrel::render::pdf {
namespace {

namespace fs = std::filesystem;

constexpr int side = 16;

std::uint8_t channel(int x, int y, int c) { return static_cast<std::uint8_t>((x * 16 + y * 5 + c * 60) & 0xFF); }

std::string jpeg_file(int components, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &data, &size);
    info.image_width = side;
    info.image_height = side;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(side * components));
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < components; ++c) row[x * components + c] = channel(x, static_cast<int>(info.next_scanline), c);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(data), size);
    std::free(data);
    return out;
}

void png_append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// RGBA at 8 or 16 bits a sample, interlaced or not.
std::string png_file(int depth, bool interlaced) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, png_append, nullptr);
    png_set_IHDR(png, info, side, side, depth, PNG_COLOR_TYPE_RGBA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int bytes = depth / 8;
    std::vector<std::vector<png_byte>> rows(side, std::vector<png_byte>(static_cast<std::size_t>(side * 4 * bytes)));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < 4; ++c) {
                const std::uint8_t v = c == 3 ? static_cast<std::uint8_t>(x < side / 2 ? 0 : 255) : channel(x, y, c);
                for (int k = 0; k < bytes; ++k) rows[y][static_cast<std::size_t>((x * 4 + c) * bytes + k)] = v;
            }
        }
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string gif_file(const fs::path& path) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return {};
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, side, side, 2, 0, map);
    GraphicsControlBlock control{0, false, 0, 3};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr);
    for (int y = 0; y < side; ++y) {
        std::vector<GifPixelType> line(side);
        for (int x = 0; x < side; ++x) line[x] = static_cast<GifPixelType>((x / 4 + y / 4) % 4);
        EGifPutLine(gif, line.data(), side);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return testing::slurp(path);
}

std::string webp_file() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < 3; ++c) rgba.push_back(channel(x, y, c));
            rgba.push_back(static_cast<std::uint8_t>(y < side / 2 ? 128 : 255));
        }
    }
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), side, side, side * 4, &out);
    std::string bytes(reinterpret_cast<char*>(out), size);
    WebPFree(out);
    return bytes;
}

std::string tiff_file(const fs::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    std::vector<std::uint8_t> row(side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x * 3 + c)] = channel(x, y, c);
        }
        TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tif);
    return testing::slurp(path);
}

struct Files final : ImageSource {
    std::map<std::string, std::string> bytes;
    PdfImage image(const std::string& name, const std::string&) override {
        const std::string& b = bytes.at(name);
        return pdf_image_from_bytes({reinterpret_cast<const std::uint8_t*>(b.data()), b.size()});
    }
};

TEST(PdfImagesInterop, EveryPictureKindIsEmbeddedAndListed) {
    const fs::path dir = fs::temp_directory_path() / ("ondrel-pdf-images-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Files files;
    files.bytes = {
        {"baseline.jpg", jpeg_file(3, false)}, {"progressive.jpg", jpeg_file(3, true)},
        {"grey.jpg", jpeg_file(1, false)},     {"cmyk.jpg", jpeg_file(4, false)},
        {"rgba.png", png_file(8, false)},      {"deep.png", png_file(16, false)},
        {"interlaced.png", png_file(8, true)}, {"palette.gif", gif_file(dir / "palette.gif")},
        {"alpha.webp", webp_file()},           {"lzw.tiff", tiff_file(dir / "lzw.tiff")},
    };
    DisplayList list;
    list.layers.push_back({{}, 400, 400});
    std::uint32_t index = 0;
    for (const auto& [name, bytes] : files.bytes) {
        ASSERT_FALSE(bytes.empty()) << name;
        list.images.push_back({name, "k", index});
        list.layers[0].items.push_back(item::Picture{.x = 20.0 + 40 * (index % 8), .y = 20.0 + 40 * (index / 8), .w = 32,
                                                     .h = 32, .opacity = 1, .image = index});
        ++index;
    }
    const PdfWriteResult r = write_pdf_file({list}, {}, &files);
    EXPECT_TRUE(r.notes.empty()) << pdf_note_code(r.notes.front());
    const fs::path pdf = dir / "images.pdf";
    testing::spill(pdf, r.pdf);
    const auto check = testing::run("qpdf --check " + testing::sh(pdf));
    EXPECT_EQ(check.status, 0) << check.output;
    const auto draw = testing::run("mutool draw -q -N -o /dev/null " + testing::sh(pdf));
    EXPECT_EQ(draw.output, "") << draw.output;
    const auto listed = testing::run("pdfimages -list " + testing::sh(pdf));
    ASSERT_EQ(listed.status, 0) << listed.output;
    struct Row {
        std::string type, colour, encoding;
    };
    std::vector<Row> rows;
    std::istringstream lines(listed.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string page, num, type, width, height, colour, comp, bpc, encoding;
        words >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> encoding;
        if (page == "1") rows.push_back({type, colour, encoding});
    }
    const auto count = [&](const std::string& type, const std::string& colour, const std::string& encoding) {
        return std::count_if(rows.begin(), rows.end(), [&](const Row& r) {
            return r.type == type && r.colour == colour && r.encoding == encoding;
        });
    };
    EXPECT_EQ(count("image", "rgb", "jpeg"), 2) << listed.output;
    EXPECT_EQ(count("image", "gray", "jpeg"), 1) << listed.output;
    EXPECT_EQ(count("image", "cmyk", "jpeg"), 1) << listed.output;
    EXPECT_EQ(count("image", "rgb", "image"), 6) << listed.output;
    EXPECT_EQ(count("smask", "gray", "image"), 5) << "every picture with alpha keeps it:\n" << listed.output;
}

}  // namespace
}  // namespace ondrel::render::pdf
