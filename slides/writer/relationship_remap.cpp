#include "slides/writer/relationship_remap.hpp"

#include "core/text/ascii.hpp"
#include "core/xml/reader.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {

std::vector<RelationshipEntry> parse_relationship_list(std::string_view rels_text) {
    std::vector<RelationshipEntry> entries;
    xml::Reader reader(rels_text, xml::ReaderOptions{.validate_utf8 = false});
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return entries;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        if (event->local_name() != "Relationship") continue;
        RelationshipEntry entry;
        auto cursor = event->attributes();
        while (auto attribute = cursor.next()) {
            if (!*attribute) continue;
            std::string value = decode_xml_entities((*attribute)->raw_value).value_or(std::string());
            const std::string_view name = (*attribute)->local_name();
            if (name == "Id") entry.id = std::move(value);
            else if (name == "Type") entry.rel_type = std::move(value);
            else if (name == "Target") entry.target = std::move(value);
            else if (name == "TargetMode") entry.external = text::equals_ignoring_ascii_case(value, "External");
        }
        if (!entry.id.empty()) entries.push_back(std::move(entry));
    }
}

}  // namespace ondrel::slides
