#pragma once
// A small XML writer for the parts we generate. It appends to a string the caller owns, escapes
// every text and attribute value (escape.hpp), closes elements in order and writes an element
// with no content as an empty tag. Names are the caller's constants and are written as given.
//
//   std::string xml;
//   xml::Writer w(xml);
//   w.declaration();                       // the standalone declaration Office writes, then CR LF
//   w.start("Properties"); w.attribute("xmlns", ns);
//   w.start("Pages"); w.text("3"); w.end();
//   w.start("Empty"); w.end();             // <Empty/>
//   w.end();                               // </Properties>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::xml {

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    void declaration();
    void start(std::string_view name);
    // Only right after start(), before any content.
    void attribute(std::string_view name, std::string_view value);
    // Escaped character data; an empty text writes nothing and keeps the element empty.
    void text(std::string_view text);
    // Markup the caller vouches for, written as it is.
    void raw(std::string_view xml);
    void end();
    // <name>text</name>, or <name/> when the text is empty.
    void element(std::string_view name, std::string_view text);

    std::size_t depth() const { return open_.size(); }

private:
    void close_start_tag();

    std::string& out_;
    std::vector<std::string> open_;
    bool in_start_tag_ = false;
};

}  // namespace ondrel::xml
