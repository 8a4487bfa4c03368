// Namespace declarations a written slide adds for the raw markup it writes back.
#include <gtest/gtest.h>

#include "slides/writer/namespaces.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view mc_decl = R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";
constexpr std::string_view p14_decl = R"( xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main")";
constexpr std::string_view dgm_decl = R"( xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram")";

TEST(WriterSlideNamespaces, Declarations) {
    struct Case {
        std::string what;
        std::vector<std::string> ole;
        std::vector<std::string> smartart;
        std::optional<std::string> ext_lst;
        std::string declarations;
    };
    const std::string ac = "<mc:AlternateContent><mc:Choice Requires=\"p14\"/></mc:AlternateContent>";
    const std::vector<Case> cases = {
        {"nothing kept", {}, {}, std::nullopt, ""},
        {"two blocks using mc", {ac, ac}, {}, std::nullopt, std::string(mc_decl)},
        {"a block declaring dgm itself",
         {},
         {R"(<p:graphicFrame xmlns:dgm="urn:d"><dgm:relIds/></p:graphicFrame>)"},
         std::nullopt,
         ""},
        {"p14 from the table even when remembered", {}, {}, "<p:extLst><p14:creationId val=\"1\"/></p:extLst>",
         std::string(p14_decl)},
        {"a remembered prefix, escaped", {"<a14:x/>"}, {}, std::nullopt, R"( xmlns:a14="urn:a&amp;b")"},
        {"a prefix declared in any fragment counts for all",
         {"<a14:x/>"},
         {R"(<y xmlns:a14="urn:other"/>)"},
         std::nullopt,
         ""},
        {"xml attributes and the root prefixes", {R"(<p:x xml:space="preserve"><a:t r:id="1"/></p:x>)"}, {},
         std::nullopt, ""},
        {"mc only in character data", {"<x>mc:</x>"}, {}, std::nullopt, std::string(mc_decl)},
        {"an undeclarable prefix is left out", {"<v:shape/>"}, {}, std::nullopt, ""},
        {"malformed markup keeps what came before the error", {"<a14:x/><dgm:y></z>"}, {}, std::nullopt,
         std::string(dgm_decl) + R"( xmlns:a14="urn:a&amp;b")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Slide slide;
        slide.root_ns_decls = {{"a14", "urn:a&b"}, {"p14", "urn:remembered"}};
        slide.ole_objects_xml = c.ole;
        slide.diagram_frames_xml = c.smartart;
        slide.ext_lst_xml = c.ext_lst;
        EXPECT_EQ(slide_namespace_declarations(slide), c.declarations);
    }
}

TEST(WriterSlideNamespaces, InkAndAlternateContentShapes) {
    Slide slide;
    slide.root_ns_decls = {{"a14", "urn:a14"}};
    InkAnnotation ink;
    ink.block_xml = R"(<p14:contentPart r:id="rId3"/>)";
    slide.ink.push_back(ink);
    Shape::CustomGeometry custom;
    custom.raw_xml = "<mc:AlternateContent><mc:Choice Requires=\"a14\"><a14:m/></mc:Choice></mc:AlternateContent>";
    Shape::Group group;
    group.children = {Shape{custom}};
    slide.shapes = {Shape{group}};
    EXPECT_EQ(slide_namespace_declarations(slide), std::string(mc_decl) + std::string(p14_decl) + R"( xmlns:a14="urn:a14")");
}

}  // namespace
}  // namespace ondrel::slides
