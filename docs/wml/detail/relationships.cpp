#include "docs/wml/detail/relationships.hpp"

#include "docs/wml/detail/ns_reader.hpp"

namespace ondrel::docs::wml::detail {

std::string relationships_part_of(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
    return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

Result<std::vector<Relationship>, xml::XmlError> parse_relationships(std::string_view xml) {
    NsReader reader(xml);
    std::vector<Relationship> out;
    for (;;) {
        auto event = reader.next();
        if (!event) return std::unexpected(event.error());
        if (event->kind == xml::EventKind::EndOfInput) break;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        if (reader.name(*event).local != "Relationship") continue;
        Relationship r;
        r.id = reader.attribute(*event, Ns::None, "Id").value_or("");
        r.type = reader.attribute(*event, Ns::None, "Type").value_or("");
        r.target = reader.attribute(*event, Ns::None, "Target").value_or("");
        r.mode = reader.attribute(*event, Ns::None, "TargetMode") == "External" ? TargetMode::External
                                                                                  : TargetMode::Internal;
        if (!r.id.empty()) out.push_back(std::move(r));
    }
    return out;
}

bool has_type(const Relationship& r, std::string_view kind) {
    return r.type.size() > kind.size() && r.type.ends_with(kind) &&
           r.type[r.type.size() - kind.size() - 1] == '/';
}

}  // namespace ondrel::docs::wml::detail
