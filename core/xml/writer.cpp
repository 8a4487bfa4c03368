#include "core/xml/writer.hpp"

#include "core/xml/escape.hpp"

namespace ondrel::xml {

void Writer::declaration() { out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"; }

void Writer::close_start_tag() {
    if (!in_start_tag_) return;
    out_.push_back('>');
    in_start_tag_ = false;
}

void Writer::start(std::string_view name) {
    close_start_tag();
    out_.push_back('<');
    out_.append(name);
    open_.emplace_back(name);
    in_start_tag_ = true;
}

void Writer::attribute(std::string_view name, std::string_view value) {
    out_.push_back(' ');
    out_.append(name);
    out_ += "=\"";
    append_escaped_attribute(out_, value);
    out_.push_back('"');
}

void Writer::text(std::string_view text) {
    if (text.empty()) return;
    close_start_tag();
    append_escaped_text(out_, text);
}

void Writer::raw(std::string_view xml) {
    if (xml.empty()) return;
    close_start_tag();
    out_.append(xml);
}

void Writer::end() {
    if (open_.empty()) return;
    if (in_start_tag_) {
        out_ += "/>";
        in_start_tag_ = false;
    } else {
        out_ += "</";
        out_.append(open_.back());
        out_.push_back('>');
    }
    open_.pop_back();
}

void Writer::element(std::string_view name, std::string_view text) {
    start(name);
    this->text(text);
    end();
}

}  // namespace ondrel::xml
