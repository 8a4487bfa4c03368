// The master's footer flags and the layouts a written package carries.
#include <gtest/gtest.h>

#include "core/time/clock.hpp"
#include "slides/writer/package_parts.hpp"

namespace ondrel::slides {
namespace {

TEST(WriterMasterFooter, Insertion) {
    FooterSettings shown;
    shown.slide_number_visible = true;
    shown.date_visible = true;
    const std::string hf = R"(<p:hf sldNum="1" hdr="0" ftr="0" dt="1"/>)";
    struct Case {
        std::string master;
        std::optional<FooterSettings> footer;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"<p:sldMaster><p:extLst/><p:extLst></p:extLst><p:txStyles></p:txStyles></p:sldMaster>", shown,
         "<p:sldMaster><p:extLst/><p:extLst></p:extLst>" + hf + "<p:txStyles></p:txStyles></p:sldMaster>"},
        {"<p:sldMaster><p:extLst></p:extLst></p:sldMaster>", shown,
         "<p:sldMaster>" + hf + "<p:extLst></p:extLst></p:sldMaster>"},
        {"<p:sldMaster><p:cSld/></p:sldMaster>", shown, "<p:sldMaster><p:cSld/>" + hf + "</p:sldMaster>"},
        {R"(<p:sldMaster><p:hf sldNum="0"/><p:txStyles></p:sldMaster>)", shown,
         R"(<p:sldMaster><p:hf sldNum="0"/><p:txStyles></p:sldMaster>)"},
        {"<p:sldMaster><p:hf/><p:txStyles></p:sldMaster>", shown, "<p:sldMaster><p:hf/><p:txStyles></p:sldMaster>"},
        {"<p:sldMaster><p:txStyles></p:sldMaster>", std::nullopt, "<p:sldMaster><p:txStyles></p:sldMaster>"},
        {"<p:sldMaster>", shown, "<p:sldMaster>"},
        {"<p:sldMaster></p:sldMaster>", FooterSettings{}, R"(<p:sldMaster><p:hf sldNum="0" hdr="0" ftr="0" dt="0"/></p:sldMaster>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        EXPECT_EQ(insert_master_hf(c.master, c.footer), c.written);
    }
}

TEST(WriterLayoutsUsed, OrderOfFirstUse) {
    const auto layouts_of = [](std::vector<std::string> ids) {
        std::vector<Slide> slides(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) slides[i].layout_id = ids[i];
        return collect_layouts_used(slides);
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(layouts_of({}), List{"slideLayout1"});
    EXPECT_EQ(layouts_of({"slideLayout3", "slideLayout1", "slideLayout3", "slideLayout2"}),
              (List{"slideLayout1", "slideLayout3", "slideLayout2"}));
    EXPECT_EQ(layouts_of({" slideLayout4\t", "", "   "}), (List{"slideLayout1", "slideLayout4"}));
    EXPECT_EQ(layouts_of({"../slideLayout9", "slide.Layout", "slide Layout", "a_B-9", "SLIDELAYOUT1"}),
              (List{"slideLayout1", "a_B-9", "SLIDELAYOUT1"}));
}

}  // namespace
}  // namespace ondrel::slides

namespace ondrel::slides {
namespace {

TEST(WriterPackageEntries, ContentTypes) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"WEBM", "video/webm"}, {"webp", "image/webp"}, {"Jpeg", "image/jpeg"}, {"TIF", "image/tiff"},
        {"emf", "image/x-emf"}, {"m4a", "audio/mp4"},   {"web", "application/octet-stream"},
        {".png", "application/octet-stream"},            {"", "application/octet-stream"},
    };
    for (const auto& [extension, type] : cases) EXPECT_EQ(content_type_for_extension(extension), type) << extension;
}

TEST(WriterPackageEntries, PictureExtensions) {
    std::string emf(44, '\0');
    emf[0] = '\x01';
    emf.replace(40, 4, " EMF");
    const std::pair<std::string, std::string_view> cases[] = {
        {std::string("II*\0rest", 8), "tiff"},
        {std::string("MM\0*", 4), "tiff"},
        {"\x89PNG\r\n\x1a\n", "png"},
        {"\xFF\xD8\xFF", "jpeg"},
        {"GIF89a", "gif"},
        {emf, "emf"},
        {std::string("\x01\0\0\0", 4), "bin"},
        {"\xD7\xCD\xC6\x9A", "wmf"},
        {"%PDF-1.7", "bin"},
        {"\xFF\xD8", "bin"},
        {"", "bin"},
    };
    for (const auto& [bytes, extension] : cases) EXPECT_EQ(image_extension(bytes), extension) << bytes.size();
}

TEST(WriterPackageEntries, EntryWriting) {
    zip::Writer writer(time::system_clock());
    ASSERT_TRUE(write_package_entry(writer, {}, "ppt/slides/slide1.xml", "<p:sld/>"));
    EXPECT_TRUE(writer.contains("ppt/slides/slide1.xml"));
    const auto again = write_package_entry(writer, {}, "ppt/slides/slide1.xml", "<p:sld/>");
    ASSERT_FALSE(again);
    const auto* refused = std::get_if<PptxWriteError::Zip>(&again.error().value);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->entry, "ppt/slides/slide1.xml");
    EXPECT_FALSE(refused->message.empty());
}

}  // namespace
}  // namespace ondrel::slides
