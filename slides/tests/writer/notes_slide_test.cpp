// Notes slides: a kept notes slide written back with only its body paragraphs replaced and its
// relationships re-pointed, or rebuilt when it refers to something the package no longer holds.
#include <gtest/gtest.h>

#include <regex>

#include "slides/writer/master_parts.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view kNotesHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:notes xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
    R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Slide Image"/><p:cNvSpPr/><p:nvPr><p:ph type="sldImg"/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>)";
constexpr std::string_view kNotesTail = "</p:spTree></p:cSld></p:notes>";

std::string notes_with_body(std::string_view body) {
    return std::string(kNotesHead) +
           R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="Notes"/><p:cNvSpPr/><p:nvPr><p:ph type="body" idx="1"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>)" +
           std::string(body) + "</p:txBody></p:sp>" + std::string(kNotesTail);
}

std::string rels(std::string_view entries) {
    return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" + std::string(entries) +
           "</Relationships>";
}

Paragraph linked_paragraph(std::string text) {
    Paragraph p;
    Run run;
    run.text = std::move(text);
    run.hyperlink = Hyperlink{Hyperlink::Url{"https://example.org/", std::nullopt}};
    p.runs.push_back(run);
    return p;
}

std::vector<std::string> ids_and_targets(const std::string& rels_xml) {
    std::vector<std::string> out;
    const std::regex re(R"re(Id="([^"]*)" Type="[^"]*" Target="([^"]*)")re");
    for (auto it = std::sregex_iterator(rels_xml.begin(), rels_xml.end(), re); it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1].str() + " " + (*it)[2].str());
    }
    return out;
}

TEST(NotesSlide, KeptNotesKeepAllButTheirBodyParagraphs) {
    NotesSlide notes;
    notes.text_blocks = {linked_paragraph("novo")};
    notes.raw_xml = notes_with_body(R"(<a:p><a:r><a:rPr><a:hlinkClick r:id="rId7"/></a:rPr><a:t>velho</a:t></a:r></a:p><a:p/>)");
    notes.raw_rels_xml = rels(
        R"(<Relationship Id="rId2" Type="http://x/notesMaster" Target="../notesMasters/notesMaster3.xml"/>)"
        R"(<Relationship Id="rId1" Type="http://x/slide" Target="../slides/slide9.xml"/>)"
        R"(<Relationship Id="rId7" Type="http://x/hyperlink" Target="https://old.example/" TargetMode="External"/>)");
    const NotesSlideTexts texts = write_notes_slide(notes, 4, 5);
    EXPECT_NE(texts.xml.find(R"(name="Slide Image")"), std::string::npos);
    EXPECT_EQ(texts.xml.find("velho"), std::string::npos);
    EXPECT_NE(texts.xml.find(R"(<a:hlinkClick r:id="rId10"/>)"), std::string::npos);
    EXPECT_TRUE(texts.xml.ends_with("</p:txBody></p:sp></p:spTree></p:cSld></p:notes>"));
    EXPECT_EQ(ids_and_targets(texts.rels), (std::vector<std::string>{"rId2 ../notesMasters/notesMaster1.xml",
                                                                      "rId1 ../slides/slide4.xml", "rId10 https://example.org/"}));
}

TEST(NotesSlide, RebuiltOrSplicedByWhatTheKeptPartHolds) {
    struct Case {
        std::string name;
        std::optional<std::string> raw, raw_rels;
        bool kept;
        std::vector<std::string> rels;
    };
    const Case cases[] = {
        {"picture reference",
         std::string(kNotesHead) + R"(<p:pic><p:blipFill><a:blip r:embed="rId3"/></p:blipFill></p:pic>)" +
             notes_with_body("<a:p/>").substr(kNotesHead.size()),
         rels(R"(<Relationship Id="rId3" Type="http://x/image" Target="../media/image1.png"/>)"), false,
         {"rId1 ../slides/slide2.xml", "rId2 ../notesMasters/notesMaster1.xml"}},
        {"no relationships part", notes_with_body("<a:p/>"), std::nullopt, true,
         {"rId1 ../slides/slide2.xml", "rId2 ../notesMasters/notesMaster1.xml"}},
        {"body without paragraphs", notes_with_body(""), rels(R"(<Relationship Id="rId5" Type="http://x/slide" Target="a"/>)"),
         true, {"rId5 ../slides/slide2.xml", "rId7 ../notesMasters/notesMaster1.xml"}},
        {"no body placeholder", std::string(kNotesHead) + std::string(kNotesTail), std::nullopt, false,
         {"rId1 ../slides/slide2.xml", "rId2 ../notesMasters/notesMaster1.xml"}},
        {"not well-formed", notes_with_body("<a:p>"), std::nullopt, false,
         {"rId1 ../slides/slide2.xml", "rId2 ../notesMasters/notesMaster1.xml"}},
        {"created in the editor", std::nullopt, std::nullopt, false,
         {"rId1 ../slides/slide2.xml", "rId2 ../notesMasters/notesMaster1.xml"}},
    };
    for (const Case& c : cases) {
        NotesSlide notes;
        notes.text_blocks = {linked_paragraph("nota")};
        notes.text_blocks[0].runs[0].hyperlink.reset();
        notes.raw_xml = c.raw;
        notes.raw_rels_xml = c.raw_rels;
        const NotesSlideTexts texts = write_notes_slide(notes, 2, 3);
        EXPECT_EQ(texts.xml.find(R"(name="Slide Image")") != std::string::npos, c.kept) << c.name;
        EXPECT_NE(texts.xml.find("<a:t>nota</a:t>"), std::string::npos) << c.name;
        EXPECT_EQ(ids_and_targets(texts.rels), c.rels) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::slides
