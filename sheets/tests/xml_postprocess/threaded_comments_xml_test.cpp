// The threaded comments and persons parts: unchanged entries come back as read, under the opened
// root; new or changed ones are written from the model with their optional attributes in order.
#include "sheets/xml_postprocess/threaded_comments_xml.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

constexpr std::string_view kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

ThreadedComment thread(std::string id, std::uint32_t row, std::uint32_t col, std::string text) {
    ThreadedComment c;
    c.id = std::move(id);
    c.row = row;
    c.col = col;
    c.person_id = "{P1}";
    c.text = std::move(text);
    return c;
}

TEST(ThreadedCommentsXml, CommentsPart) {
    ThreadedComment first = thread("{A}", 0, 27, "a & <b>");
    first.date = "2024-03-05T10:00:00.00";
    ThreadedComment reply = thread("{B}", 0, 27, "ok");
    reply.parent_id = "{A}";
    reply.done = true;
    ThreadedComment kept = thread("{C}", 4, 1, "lido");
    const std::string kept_xml = R"(<threadedComment ref="B5" personId="{P1}" id="{C}"><text>lido</text><extLst/></threadedComment>)";
    const std::vector<OpenedThreadedComment> opened = {{kept, kept_xml}};
    const std::vector<const ThreadedComment*> comments = {&first, &reply, &kept};
    EXPECT_EQ(write_threaded_comments_xml(comments, opened, std::nullopt),
              std::string(kHead) +
                  R"(<ThreadedComments xmlns="http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments" xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                  R"(<threadedComment ref="AB1" dT="2024-03-05T10:00:00.00" personId="{P1}" id="{A}"><text>a &amp; &lt;b&gt;</text></threadedComment>)"
                  R"(<threadedComment ref="AB1" personId="{P1}" id="{B}" parentId="{A}" done="1"><text>ok</text></threadedComment>)" +
                  kept_xml + "</ThreadedComments>");

    // A changed text is written from the model; the opened root is kept (made a start tag).
    ThreadedComment changed = kept;
    changed.text = "relido";
    const std::vector<const ThreadedComment*> one = {&changed};
    EXPECT_EQ(write_threaded_comments_xml(one, opened, R"(<ThreadedComments xmlns="urn:t" mc:Ignorable="x"/>)"),
              std::string(kHead) + R"(<ThreadedComments xmlns="urn:t" mc:Ignorable="x">)" +
                  R"(<threadedComment ref="B5" personId="{P1}" id="{C}"><text>relido</text></threadedComment></ThreadedComments>)");
}

TEST(ThreadedCommentsXml, PersonsPart) {
    const Person ana{"{P1}", "Ana \"A\"", "ana@x", std::nullopt};
    const Person bia{"{P2}", "Bia", std::nullopt, "AD"};
    const PersonElement opened{bia, R"(<person displayName="Bia" id="{P2}" providerId="AD"><extLst/></person>)"};
    const std::vector<Person> persons = {ana, bia};
    const std::vector<PersonElement> kept = {opened};
    const struct {
        std::optional<std::string> root;
        std::string head;
    } cases[] = {
        {std::nullopt,
         R"(<personList xmlns="http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments" xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"},
        {R"(<personList xmlns="urn:p"/>)", R"(<personList xmlns="urn:p">)"},
        {R"(<personList xmlns="urn:p">)", R"(<personList xmlns="urn:p">)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_persons_xml(persons, kept, c.root),
                  std::string(kHead) + c.head + R"(<person displayName="Ana &quot;A&quot;" id="{P1}" userId="ana@x"/>)" +
                      opened.person_xml + "</personList>");
    }
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
