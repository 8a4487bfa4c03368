#include "sheets/xml_postprocess/threaded_comments_xml.hpp"

#include "sheets/model/a1.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <algorithm>

namespace ondrel::sheets::xml_postprocess {

namespace {

// These two parts, unlike the others the save writes, have a line feed after the prolog.
constexpr std::string_view kThreadProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kThreadsNs = "http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments";
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

void attribute(std::string& out, std::string_view name, std::string_view value) {
    out.append(" ").append(name).append("=\"");
    push_escaped_xml(out, value);
    out.push_back('"');
}

std::string default_root(std::string_view name) {
    std::string out = "<" + std::string(name);
    attribute(out, "xmlns", kThreadsNs);
    attribute(out, "xmlns:x", kMainNs);
    return out + ">";
}

bool same_comment(const ThreadedComment& a, const ThreadedComment& b) {
    return a.id == b.id && a.row == b.row && a.col == b.col && a.parent_id == b.parent_id && a.person_id == b.person_id &&
           a.date == b.date && a.text == b.text && a.done == b.done;
}

bool same_person(const Person& a, const Person& b) {
    return a.id == b.id && a.display_name == b.display_name && a.user_id == b.user_id && a.provider_id == b.provider_id;
}

// The opened root as a start tag: a part that was read with no entry had a self-closed root, and
// entries written after that tag would leave the part malformed.
std::string opened_start_tag(std::string_view root) {
    while (root.ends_with("/>")) root.remove_suffix(2);
    while (root.ends_with('>')) root.remove_suffix(1);
    return std::string(root) + ">";
}

}  // namespace

std::string write_threaded_comments_xml(std::span<const ThreadedComment* const> comments,
                                        std::span<const OpenedThreadedComment> opened,
                                        const std::optional<std::string>& opened_root) {
    std::string out(kThreadProlog);
    out += opened_root ? opened_start_tag(*opened_root) : default_root("ThreadedComments");
    for (const ThreadedComment* c : comments) {
        const auto same = std::find_if(opened.begin(), opened.end(),
                                       [&](const OpenedThreadedComment& o) { return same_comment(o.comment, *c); });
        if (same != opened.end()) {
            out += same->xml;
            continue;
        }
        out += "<threadedComment";
        attribute(out, "ref", format_cell_ref(c->row, c->col));
        if (c->date) attribute(out, "dT", *c->date);
        attribute(out, "personId", c->person_id);
        attribute(out, "id", c->id);
        if (c->parent_id) attribute(out, "parentId", *c->parent_id);
        if (c->done) attribute(out, "done", "1");
        out += "><text>";
        push_escaped_xml(out, c->text);
        out += "</text></threadedComment>";
    }
    return out + "</ThreadedComments>";
}

std::string write_persons_xml(std::span<const Person> persons, std::span<const PersonElement> opened,
                              const std::optional<std::string>& opened_root) {
    std::string out(kThreadProlog);
    out += opened_root ? opened_start_tag(*opened_root) : default_root("personList");
    for (const Person& p : persons) {
        const auto same =
            std::find_if(opened.begin(), opened.end(), [&](const PersonElement& o) { return same_person(o.person, p); });
        if (same != opened.end()) {
            out += same->person_xml;
            continue;
        }
        out += "<person";
        attribute(out, "displayName", p.display_name);
        attribute(out, "id", p.id);
        if (p.user_id) attribute(out, "userId", *p.user_id);
        if (p.provider_id) attribute(out, "providerId", *p.provider_id);
        out += "/>";
    }
    return out + "</personList>";
}

}  // namespace ondrel::sheets::xml_postprocess
