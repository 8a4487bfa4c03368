// Comment lists and authors: the scan of a kept comment list, the kept list brought in line with
// the editor's comments in place (state, text, replies added and removed, comments added and
// removed, slide markers), parts that cannot be read written back as they were, and the authors.
#include <gtest/gtest.h>

#include "slides/comments/comment_scan.hpp"
#include "slides/writer/comment_parts.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view kKeptList =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<p188:cmLst xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main">)"
    R"(<p188:cm id="C1" authorId="A1" created="2025-01-01T00:00:00.000">)"
    R"(<pc:sldMkLst xmlns:pc="http://schemas.microsoft.com/office/powerpoint/2013/main/command"><pc:docMk/><pc:sldMk cId="7" sldId="256"/></pc:sldMkLst>)"
    R"(<p188:pos x="-10" y="20"/>)"
    R"(<p188:replyLst><p188:reply id="R1" authorId="A2" created="2025-01-02T00:00:00.000"><p188:txBody><a:bodyPr/><a:p><a:r><a:t>resposta</a:t></a:r></a:p></p188:txBody></p188:reply></p188:replyLst>)"
    R"(<p188:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>linha &amp; um</a:t></a:r><a:br/><a:r><a:t><![CDATA[dois]]></a:t></a:r></a:p><a:p><a:r><a:t>três</a:t></a:r></a:p></p188:txBody>)"
    R"(</p188:cm>)"
    R"(<p188:cm id="C2" authorId="A1" created="2025-01-03T00:00:00.000" status="resolved"><p188:txBody><a:p><a:r><a:t>outro</a:t></a:r></a:p></p188:txBody></p188:cm>)"
    R"(<p188:cm id="C3" authorId="A1" created="2025-01-04T00:00:00.000"/>)"
    R"(</p188:cmLst>)";

SlideComment model_comment(std::string id, std::string text, bool resolved = false) {
    SlideComment comment;
    comment.id = std::move(id);
    comment.author_id = "A1";
    comment.author = "Ana";
    comment.initials = "A";
    comment.created = "2025-01-01T00:00:00.000";
    comment.text = std::move(text);
    comment.resolved = resolved;
    return comment;
}

// The comments as the scan reads them back: id, status, text and reply ids.
std::vector<std::string> summary(const std::string& xml) {
    const auto scan = scan_comment_list(xml);
    if (!scan) return {"<unreadable>"};
    std::vector<std::string> out;
    for (const ScannedComment& c : scan->comments) {
        std::string line = c.id + " " + c.status.value_or("-") + " [" + c.text + "]";
        for (const ScannedReply& r : c.replies) line += " " + r.reply.id + ":" + r.reply.text;
        out.push_back(line);
    }
    return out;
}

TEST(CommentScan, ReadsCommentsRepliesTextAndPositions) {
    const auto scan = scan_comment_list(kKeptList);
    ASSERT_TRUE(scan.has_value());
    EXPECT_EQ(scan->prefix, "p188");
    ASSERT_EQ(scan->comments.size(), 3u);
    const ScannedComment& first = scan->comments[0];
    EXPECT_EQ(first.text, "linha & um\ndois\ntrês");
    ASSERT_TRUE(first.pos.has_value());
    EXPECT_EQ(first.pos->x, -10);
    EXPECT_EQ(first.replies.size(), 1u);
    EXPECT_EQ(first.replies[0].reply.text, "resposta");
    EXPECT_EQ(std::string_view(kKeptList).substr(first.element.first, 10), "<p188:cm i");
    EXPECT_EQ(std::string_view(kKeptList).substr(first.element.second - 10, 10), "</p188:cm>");
    EXPECT_EQ(scan->comments[1].status, "resolved");
    EXPECT_FALSE(scan->comments[2].end_tag.has_value());
    EXPECT_EQ(std::string_view(kKeptList).substr(*scan->root_end), "</p188:cmLst>");
    EXPECT_FALSE(scan_comment_list("<p188:cmLst><p188:cm></p188:cmLst>").has_value());
}

TEST(ModernCommentsPart, KeptListFollowsTheEditor) {
    Slide slide;
    slide.comments_part_xml = std::string(kKeptList);
    SlideComment first = model_comment("C1", "novo & texto", true);
    first.replies.push_back({"R2", "A3", "Rui", "R", "2025-02-01T00:00:00.000", "nova resposta"});
    slide.comments = {first, model_comment("C3", ""), model_comment("C9", "comentário novo")};
    const auto written = write_modern_comments_part(slide, 4);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(summary(*written), (std::vector<std::string>{"C1 resolved [novo & texto] R2:nova resposta", "C3 - []",
                                                           "C9 - [comentário novo]"}));
    // Every slide marker names the slide's id now; the kept position stays.
    EXPECT_EQ(written->find(R"(sldId="256")"), std::string::npos);
    EXPECT_NE(written->find(R"(<pc:sldMk cId="7" sldId="260"/>)"), std::string::npos);
    EXPECT_NE(written->find(R"(<p188:pos x="-10" y="20"/>)"), std::string::npos);
}

TEST(ModernCommentsPart, EditsThatCannotBeMadeLeaveTheRestWritten) {
    struct Case {
        std::string kept;
        std::vector<SlideComment> model;
        std::vector<std::string> expected;  // the summary, or the kept text itself when empty
    };
    SlideComment with_reply = model_comment("C3", "");
    with_reply.replies.push_back({"R9", "A1", "Ana", "A", "2025", "perdida"});
    const Case cases[] = {
        // Not well-formed: written back byte for byte.
        {"<p188:cmLst><p188:cm id=\"C1\"></p188:cmLst>", {model_comment("C1", "x")}, {}},
        // A self-closing comment cannot take a reply; the others still change.
        {std::string(kKeptList), {with_reply, model_comment("C2", "outro")}, {"C2 active [outro]", "C3 - []"}},
        // A self-closing root cannot take new comments.
        {"<p188:cmLst xmlns:p188=\"urn:x\"/>", {model_comment("N1", "x")}, {}},
    };
    for (const Case& c : cases) {
        Slide slide;
        slide.comments_part_xml = c.kept;
        slide.comments = c.model;
        const auto written = write_modern_comments_part(slide, 0);
        ASSERT_TRUE(written.has_value());
        if (c.expected.empty()) {
            EXPECT_EQ(*written, c.kept);
        } else {
            EXPECT_EQ(summary(*written), c.expected);
        }
    }
}

TEST(ModernCommentsPart, NewElementsTakeTheKeptPrefixOrDeclareTheirOwn) {
    struct Case {
        std::string kept;
        std::string expected_start;
    };
    const Case cases[] = {
        {R"(<x:cmLst xmlns:x="http://schemas.microsoft.com/office/powerpoint/2018/8/main"></x:cmLst>)", R"(<x:cm id="N1")"},
        {R"(<cmLst xmlns="http://schemas.microsoft.com/office/powerpoint/2018/8/main"></cmLst>)",
         R"(<p188:cm xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main" id="N1")"},
    };
    for (const Case& c : cases) {
        Slide slide;
        slide.comments_part_xml = c.kept;
        slide.comments = {model_comment("N1", "a\n")};
        const auto written = write_modern_comments_part(slide, 1);
        ASSERT_TRUE(written.has_value());
        EXPECT_NE(written->find(c.expected_start), std::string::npos) << *written;
        EXPECT_EQ(summary(*written), (std::vector<std::string>{"N1 - [a\n]"}));
    }
}

TEST(ModernCommentsPart, NoPartWithoutModernComments) {
    Slide slide;
    EXPECT_FALSE(write_modern_comments_part(slide, 0).has_value());
    SlideComment legacy = model_comment("L1", "antigo");
    legacy.legacy = true;
    slide.comments = {legacy};
    EXPECT_FALSE(write_modern_comments_part(slide, 0).has_value());
}

TEST(AuthorsPart, NewAuthorsAddedOnceKnownOnesLeftAlone) {
    const std::string kept =
        R"(<p188:authorLst xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main"><p188:author id="A1" name="Ana" initials="A" userId="Ana" providerId="None"/></p188:authorLst>)";
    std::vector<Slide> slides(2);
    SlideComment renamed = model_comment("C1", "x");
    renamed.author = "Outro nome";
    SlideComment first = model_comment("C2", "y");
    first.author_id = "B1";
    first.author = "Bia & <Co>";
    first.replies.push_back({"R1", "B1", "Bia depois", "B", "2025", "z"});
    slides[0].comments = {renamed, first};
    SlideComment again = first;
    again.author = "Bia de novo";
    slides[1].comments = {again};
    const auto written = write_authors_part(kept, slides);
    ASSERT_TRUE(written.has_value());
    const auto authors = read_comment_authors(*written);
    ASSERT_EQ(authors.size(), 2u);
    EXPECT_EQ(authors.at("A1").name, "Ana");
    EXPECT_EQ(authors.at("B1").name, "Bia & <Co>");

    for (const std::string broken : {"<broken", "<p188:authorLst><p188:author id=\"Z\"></p188:authorLst>", "<a><b></b>"}) {
        EXPECT_EQ(write_authors_part(broken, slides), broken);
    }
    EXPECT_EQ(write_authors_part(kept, std::vector<Slide>(1)), kept);
    EXPECT_FALSE(write_authors_part(std::nullopt, std::vector<Slide>(1)).has_value());
}

}  // namespace
}  // namespace ondrel::slides
