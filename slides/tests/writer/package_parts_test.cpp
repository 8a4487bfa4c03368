// The master's footer flags and the layouts a written package carries.
#include <gtest/gtest.h>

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
