#include "core/xml/reader.hpp"

#include "core/xml/escape.hpp"

#include <gtest/gtest.h>

namespace ondrel::xml {
namespace {

// One line per event: kind, name and body, so a case reads as the stream it must produce.
std::string describe(const Event& ev) {
    switch (ev.kind) {
    case EventKind::StartTag: return "start " + std::string(ev.name) + "[" + std::string(ev.body) + "]";
    case EventKind::EmptyTag: return "empty " + std::string(ev.name) + "[" + std::string(ev.body) + "]";
    case EventKind::EndTag: return "end " + std::string(ev.name);
    case EventKind::Text: return "text " + std::string(ev.body);
    case EventKind::CData: return "cdata " + std::string(ev.body);
    case EventKind::Comment: return "comment " + std::string(ev.body);
    case EventKind::Declaration: return "decl " + std::string(ev.body);
    case EventKind::ProcessingInstruction: return "pi " + std::string(ev.name) + "|" + std::string(ev.body);
    case EventKind::DocType: return "doctype " + std::string(ev.name);
    case EventKind::EndOfInput: return "eof";
    }
    return "?";
}

std::vector<std::string> events(std::string_view xml, ReaderOptions options = {}) {
    Reader reader(xml, options);
    std::vector<std::string> out;
    for (;;) {
        auto ev = reader.next();
        if (!ev) {
            out.push_back("error " + ev.error().message());
            return out;
        }
        out.push_back(describe(*ev));
        if (ev->kind == EventKind::EndOfInput) return out;
    }
}

using Lines = std::vector<std::string>;

TEST(XmlReader, ProducesEveryKindOfEvent) {
    struct Case {
        std::string xml;
        Lines expected;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a x=\"1\"><b/>t&amp;<![CDATA[<x>]]><!--c--><?pi d e?></a>",
         {"decl version=\"1.0\" encoding=\"UTF-8\"", "text \r\n", "start a[ x=\"1\"]", "empty b[]", "text t&amp;",
          "cdata <x>", "comment c", "pi pi|d e", "end a", "eof"}},
        {"\xEF\xBB\xBF<r/>", {"empty r[]", "eof"}},
        {"<x:a xmlns:x=\"urn:x\"><x:b t=\"a>b/\" u='\"'/></x:a >",
         {"start x:a[ xmlns:x=\"urn:x\"]", "empty x:b[ t=\"a>b/\" u='\"']", "end x:a", "eof"}},
        {"<!DOCTYPE r [<!ENTITY a \"x>]y\"><!-- ] > --> ]><r>&a;</r>",
         {"doctype r", "start r[]", "text &a;", "end r", "eof"}},
        {"<!doctype html><p>x</p>", {"doctype html", "start p[]", "text x", "end p", "eof"}},
        // Elements left open are no error: callers scan prefixes of large parts.
        {"<a><b>text", {"start a[]", "start b[]", "text text", "eof"}},
        {"", {"eof"}},
        {"plain", {"text plain", "eof"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(events(c.xml), c.expected);
    }
}

TEST(XmlReader, RefusesMalformedAndHostileInput) {
    struct Case {
        std::string what;
        std::string xml;
        XmlError::Kind kind;
        std::string message;
    };
    const Case cases[] = {
        {"mismatched end tag", "<a><b></a>", XmlError::Kind::MismatchedEnd,
         "tag de fechamento </a> não corresponde a <b> (byte 6)"},
        {"end tag with nothing open", "<a/></a>", XmlError::Kind::UnmatchedEnd,
         "tag de fechamento </a> sem elemento aberto (byte 4)"},
        {"cut inside a tag", "<a><b x=\"1", XmlError::Kind::UnexpectedEnd, "fim do documento dentro da tag <b> (byte 3)"},
        {"cut after <", "<a><", XmlError::Kind::UnexpectedEnd, "fim do documento dentro de uma marcação (byte 3)"},
        {"cut in an end tag", "<a></a", XmlError::Kind::UnexpectedEnd, "fim do documento dentro da tag </a> (byte 3)"},
        {"cut in a comment", "<a><!-- x", XmlError::Kind::UnexpectedEnd, "comentário não terminado (byte 3)"},
        {"cut before a comment begins", "<a><!-", XmlError::Kind::UnexpectedEnd, ""},
        {"cut in CDATA", "<a><![CDATA[x]]", XmlError::Kind::UnexpectedEnd, "bloco CDATA não terminado (byte 3)"},
        {"cut in a DOCTYPE", "<!DOCTYPE a [ <!ENTITY x \"y\">", XmlError::Kind::UnexpectedEnd, ""},
        {"cut in a processing instruction", "<?pi x", XmlError::Kind::UnexpectedEnd, ""},
        {"space after <", "<a>1 < 2</a>", XmlError::Kind::Malformed, "nome de elemento ausente após \"<\" (byte 5)"},
        {"unknown <! markup", "<a><!ELEMENT a></a>", XmlError::Kind::Malformed, "marcação \"<!\" desconhecida (byte 3)"},
        {"end tag without name", "<a></>", XmlError::Kind::Malformed, ""},
        {"end tag with attributes", "<a></a b=\"1\">", XmlError::Kind::Malformed, ""},
        {"PI without target", "<? x?>", XmlError::Kind::Malformed, ""},
        {"invalid UTF-8 in text", "<a>ok \xC3\x28</a>", XmlError::Kind::InvalidUtf8,
         "bytes que não são UTF-8 válido no trecho que começa aqui (byte 3)"},
        {"invalid UTF-8 in a name", "<a\xFF/>", XmlError::Kind::InvalidUtf8, ""},
        {"overlong encoding", "<a>\xC0\xAF</a>", XmlError::Kind::InvalidUtf8, ""},
        {"UTF-16", std::string("\xFF\xFE<\0a\0/\0>\0", 10), XmlError::Kind::InvalidUtf8,
         "XML em UTF-16 não é suportado; esperado UTF-8 (byte 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader reader(c.xml);
        Result<Event, XmlError> ev = reader.next();
        while (ev && ev->kind != EventKind::EndOfInput) ev = reader.next();
        ASSERT_FALSE(ev.has_value());
        EXPECT_EQ(ev.error().kind, c.kind) << ev.error().message();
        if (!c.message.empty()) {
            EXPECT_EQ(ev.error().message(), c.message);
        }
        // The reader stays on its error.
        const auto again = reader.next();
        ASSERT_FALSE(again.has_value());
        EXPECT_EQ(again.error(), ev.error());
    }
}

TEST(XmlReader, StopsAtTheDepthLimit) {
    std::string deep;
    for (int i = 0; i < 100'000; ++i) deep += "<a>";
    Reader reader(deep);
    Result<Event, XmlError> ev = reader.next();
    while (ev && ev->kind != EventKind::EndOfInput) ev = reader.next();
    ASSERT_FALSE(ev.has_value());
    EXPECT_EQ(ev.error().message(), "aninhamento de elementos passa do limite de 512 (byte 1536)");
    EXPECT_EQ(reader.depth(), 512u);

    EXPECT_EQ(events("<a><b><c/></b></a>", {.max_depth = 2}).back(),
              "error aninhamento de elementos passa do limite de 2 (byte 6)");
    EXPECT_EQ(events("<a><b/></a>", {.max_depth = 2}).back(), "eof");
}

TEST(XmlReader, EndTagMatchingCanBeTurnedOff) {
    const ReaderOptions lenient{.check_end_names = false};
    EXPECT_EQ(events("<a></b></c><d/>", lenient), (Lines{"start a[]", "end b", "end c", "empty d[]", "eof"}));
    Reader reader("<a><b></x>", lenient);
    while (reader.next()->kind != EventKind::EndOfInput) {
    }
    EXPECT_EQ(reader.depth(), 1u);
}

// Entity definitions in a DOCTYPE are never expanded: the text stays as written.
TEST(XmlReader, LeavesBillionLaughsUnexpanded) {
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        xml += " <!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) xml += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        xml += "\">\n";
    }
    xml += "]>\n<lolz>&lol9;</lolz>";
    const Lines got = events(xml);
    EXPECT_EQ(got, (Lines{"decl version=\"1.0\"", "text \n", "doctype lolz", "text \n", "start lolz[]", "text &lol9;",
                          "end lolz", "eof"}));
    EXPECT_EQ(unescape("&lol9;"), "&lol9;");
    EXPECT_FALSE(unescape_strict("&lol9;").has_value());
}

TEST(XmlReader, OffsetsCutRawElements) {
    const std::string xml = "<w:body><w:p w:id=\"1\"><w:r><w:t>a</w:t></w:r></w:p><w:p/><w:sectPr/></w:body>";
    Reader reader(xml);
    std::vector<std::string> cut;
    std::size_t start = 0;
    for (auto ev = reader.next(); ev && ev->kind != EventKind::EndOfInput; ev = reader.next()) {
        if (ev->kind == EventKind::StartTag && ev->local_name() == "p") start = ev->begin;
        if (ev->kind == EventKind::EndTag && ev->local_name() == "p") cut.push_back(xml.substr(start, ev->end - start));
        if (ev->kind == EventKind::EmptyTag && ev->local_name() == "p") cut.push_back(xml.substr(ev->begin, ev->end - ev->begin));
    }
    EXPECT_EQ(cut, (std::vector<std::string>{"<w:p w:id=\"1\"><w:r><w:t>a</w:t></w:r></w:p>", "<w:p/>"}));
}

TEST(XmlReader, ReadsAttributesInOrderAndSkipsMalformedOnes) {
    const std::string xml = "<c r=\"B2\" s = '3' t=\"a&amp;b\" b c=\"1\" d=2 x:id=\"rId7\" e=\"5\"/>";
    Reader reader(xml);
    const Event ev = *reader.next();
    Lines got;
    AttributeCursor cursor = ev.attributes();
    while (auto a = cursor.next()) {
        if (!*a) {
            got.push_back("error " + a->error().message());
            continue;
        }
        got.push_back(std::string((*a)->name) + "=" + std::string((*a)->raw_value) + "@" +
                      std::to_string((*a)->value_offset));
        EXPECT_EQ(xml.substr((*a)->value_offset, (*a)->raw_value.size()), (*a)->raw_value);
    }
    EXPECT_EQ(got, (Lines{"r=B2@6", "s=3@15", "t=a&amp;b@21", "error atributo b sem valor (byte 30)", "c=1@35",
                          "error valor do atributo d sem aspas (byte 38)", "x:id=rId7@48", "e=5@57"}));
    EXPECT_EQ(ev.attribute("id")->raw_value, "rId7");
    EXPECT_EQ(ev.attribute("x:id")->raw_value, "rId7");
    EXPECT_EQ(unescape(ev.attribute("t")->raw_value), "a&b");
    EXPECT_EQ(ev.attribute("e")->raw_value, "5");
    EXPECT_FALSE(ev.attribute("d").has_value());
    EXPECT_FALSE(ev.attribute("z").has_value());

    Reader decl("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>");
    const Event d = *decl.next();
    EXPECT_EQ(d.kind, EventKind::Declaration);
    EXPECT_EQ(d.attribute("encoding")->raw_value, "UTF-8");
}

}  // namespace
}  // namespace ondrel::xml
