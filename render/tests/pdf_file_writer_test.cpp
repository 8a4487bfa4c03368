#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <limits>
#include <map>
#include <regex>

#include "render/pdf_export/pdf_file_writer.hpp"

namespace ondrel::render::pdf {
namespace {

struct Pictures final : ImageSource {
    std::map<std::string, PdfImage> by_name;
    int asked = 0;
    PdfImage image(const std::string& name, const std::string&) override {
        ++asked;
        const auto found = by_name.find(name);
        return found == by_name.end() ? PdfImage{image::Unsupported{}} : found->second;
    }
};

// The body of object n.
std::string object(const std::string& pdf, int n) {
    const std::string head = "\n" + std::to_string(n) + " 0 obj\n";
    const auto at = pdf.find(head);
    if (at == std::string::npos) return {};
    const auto begin = at + head.size();
    return pdf.substr(begin, pdf.find("\nendobj\n", begin) - begin);
}

std::string inflate_stream(const std::string& body) {
    const auto begin = body.find("stream\n") + 7;
    const auto end = body.rfind("\nendstream");
    const std::string data = body.substr(begin, end - begin);
    std::string out(1 << 20, '\0');
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                   static_cast<uLong>(data.size())) != Z_OK) {
        return "<not flate>";
    }
    out.resize(size);
    return out;
}

DisplayList one_layer(double w, double h, std::vector<DisplayItem> items = {}) {
    DisplayList list;
    list.layers.push_back({std::move(items), w, h});
    return list;
}

TEST(PdfFileWriter, NoPageGivesOneBlankA4) {
    for (const auto& lists : {std::vector<DisplayList>{}, std::vector<DisplayList>{DisplayList{}}}) {
        const PdfWriteResult r = write_pdf_file(lists, {}, nullptr);
        EXPECT_EQ(r.page_count, 1u);
        EXPECT_EQ(r.notes, std::vector{PdfNote::NoPages});
        EXPECT_NE(r.pdf.find("/MediaBox [0 0 595 842] /Contents 3 0 R /Resources << /ProcSet [/PDF /Text /ImageC] >> >>"),
                  std::string::npos);
        EXPECT_EQ(object(r.pdf, 3), "<< /Length 0 >>\nstream\n\nendstream");
    }
}

TEST(PdfFileWriter, ScaleFromResolution) {
    const double bad[] = {0, -5, std::numeric_limits<double>::infinity(), std::nan(""), 96};
    for (const double dpi : bad) {
        const PdfWriteResult r = write_pdf_file({one_layer(960, 540)}, {.dpi = dpi}, nullptr);
        EXPECT_NE(r.pdf.find("/MediaBox [0 0 720 405]"), std::string::npos) << dpi;
        EXPECT_EQ(inflate_stream(object(r.pdf, 3)), "q 0.75 0 0 -0.75 0 405 cm\nQ\n") << dpi;
    }
    const PdfWriteResult r72 = write_pdf_file({one_layer(100, 50)}, {.dpi = 72}, nullptr);
    EXPECT_NE(r72.pdf.find("/MediaBox [0 0 100 50]"), std::string::npos);
}

TEST(PdfFileWriter, FileStructureOffsetsAndTitle) {
    const PdfWriteResult r = write_pdf_file({one_layer(10, 10)}, {.title = "Relatório (final)"}, nullptr);
    EXPECT_EQ(r.pdf.substr(0, 15), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    EXPECT_NE(r.pdf.find("<< /Title (Relat\\363rio \\(final\\)) >>"), std::string::npos);
    EXPECT_EQ(object(r.pdf, 1), "<< /Type /Catalog /Pages 2 0 R >>");
    EXPECT_EQ(object(r.pdf, 2), "<< /Type /Pages /Count 1 /Kids [ 4 0 R ] >>");
    const auto xref = r.pdf.rfind("xref\n0 ");
    const std::regex startxref("startxref\n(\\d+)\n%%EOF\n$");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.pdf, m, startxref));
    EXPECT_EQ(std::stoul(m[1]), xref);
    EXPECT_NE(r.pdf.find("trailer\n<< /Size 6 /Root 1 0 R /Info 5 0 R >>"), std::string::npos);
    // Each entry is 20 bytes and points at its "n 0 obj" line.
    const std::size_t entries = xref + std::string("xref\n0 6\n0000000000 65535 f \n").size();
    for (int n = 1; n <= 5; ++n) {
        const std::size_t offset = std::stoul(r.pdf.substr(entries + 20 * (n - 1), 10));
        EXPECT_EQ(r.pdf.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
    }
}

TEST(PdfFileWriter, ImagesOncePerFileAndUnusableOnesNoted) {
    Pictures pictures;
    pictures.by_name["logo"] = image::Rgb{2, 1, std::string("\xFF\0\0\0\xFF\0", 6), "\x80\xFF"};
    pictures.by_name["photo"] = image::Jpeg{4, 4, 3, false, "\xFF\xD8 fake"};
    pictures.by_name["empty"] = image::Rgb{0, 0, "", ""};
    std::vector<DisplayList> lists;
    for (int i = 0; i < 3; ++i) {
        DisplayList list = one_layer(100, 100, {item::Picture{.x = 0, .y = 0, .w = 10, .h = 10, .opacity = 1, .image = 7},
                                                item::Picture{.x = 0, .y = 0, .w = 10, .h = 10, .opacity = 1, .image = 8}});
        list.images = {{"logo", "k", 7}, {"photo", "k", 8}, {"empty", "k", 9}};
        lists.push_back(std::move(list));
    }
    const PdfWriteResult r = write_pdf_file(lists, {}, &pictures);
    EXPECT_EQ(pictures.asked, 3);
    EXPECT_EQ(r.page_count, 3u);
    EXPECT_EQ(r.notes, std::vector{PdfNote::ImageUnusable});
    std::size_t images = 0;
    for (std::size_t at = 0; (at = r.pdf.find("/Subtype /Image", at)) != std::string::npos; ++at) ++images;
    EXPECT_EQ(images, 3u) << "logo, its soft mask and the photo";
    EXPECT_NE(r.pdf.find("/ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask"), std::string::npos);
    EXPECT_NE(r.pdf.find("/Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"),
              std::string::npos);
}

TEST(PdfFileWriter, PagesLayersAndSharedFonts) {
    DisplayList slide = one_layer(100, 50);
    slide.layers.push_back({{item::PushClipRect{0, 0, 5, 5}}, 80, 70});
    slide.cell_styles = {{1, {.family = "Arial", .size = 10, .color = opaque_black}}};
    slide.layers[0].items.push_back(item::CellText{.text = "a", .x = 0, .y = 0, .w = 50, .h = 20, .style = 1});
    DisplayList second = slide;
    DisplayList no_box = one_layer(0, 10);
    const PdfWriteResult r = write_pdf_file({slide, no_box, second}, {}, nullptr);
    EXPECT_EQ(r.page_count, 2u);
    EXPECT_NE(r.pdf.find("/MediaBox [0 0 75 52.5]"), std::string::npos) << "largest width and height";
    EXPECT_EQ(r.notes, (std::vector{PdfNote::CellTextStandardFont, PdfNote::UnbalancedStack, PdfNote::NoPageBox}));
    std::size_t fonts = 0;
    for (std::size_t at = 0; (at = r.pdf.find("/BaseFont /Helvetica ", at)) != std::string::npos; ++at) ++fonts;
    EXPECT_EQ(fonts, 1u) << "one font object shared by both pages";
    EXPECT_EQ(inflate_stream(object(r.pdf, 3)).substr(0, 25), "q 0.75 0 0 -0.75 0 52.5 c");

    const PdfWriteResult layers = write_pdf_file({slide}, {.page_per_list = false}, nullptr);
    EXPECT_EQ(layers.page_count, 2u);
    EXPECT_EQ(write_pdf_file({slide, no_box, second}, {}, nullptr).pdf, r.pdf);
}

}  // namespace
}  // namespace ondrel::render::pdf
