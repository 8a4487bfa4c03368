#include "slides/reader/tag_writer.hpp"

namespace ondrel::slides {
namespace {

void write_tag(std::string& out, const xml::Event& tag, std::string_view close) {
    out.push_back('<');
    out.append(tag.name);
    auto cursor = tag.attributes();
    while (auto next = cursor.next()) {
        if (!*next) continue;
        out.push_back(' ');
        out.append((*next)->name);
        out.append("=\"");
        // A value written between single quotes may hold a double quote; copied into double
        // quotes as it stands it would end the value early and break the kept XML.
        for (const char c : (*next)->raw_value) {
            if (c == '"') {
                out.append("&quot;");
            } else {
                out.push_back(c);
            }
        }
        out.push_back('"');
    }
    out.append(close);
}

}  // namespace

void write_start_tag(std::string& out, const xml::Event& tag) { write_tag(out, tag, ">"); }
void write_empty_tag(std::string& out, const xml::Event& tag) { write_tag(out, tag, "/>"); }

void write_end_tag(std::string& out, std::string_view qualified_name) {
    out.append("</");
    out.append(qualified_name);
    out.push_back('>');
}

}  // namespace ondrel::slides
