#pragma once
// The relationships of the opened slide part as the writers of one slide see them: the
// relationships part's text and its entries by id, and the new ids given to the relationships
// that preserved blocks refer to.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrel::slides {

struct RelationshipEntry {
    std::string id;
    std::string rel_type;
    std::string target;  // as stored
    bool external = false;

    bool operator==(const RelationshipEntry&) const = default;
};

struct RelationshipRemap {
    std::vector<RelationshipEntry> block_rels;
    std::string rels_xml;  // the opened relationships part; empty when there was none
    std::unordered_map<std::string, std::string> new_ids;
    std::unordered_map<std::string, RelationshipEntry> opened;
};

// Every Relationship element of a relationships part, in document order; one without an Id is
// left out. Reading stops at the first XML error and keeps what it read before it, so a part
// damaged near its end still carries the relationships of its intact start.
std::vector<RelationshipEntry> parse_relationship_list(std::string_view rels_text);

}  // namespace ondrel::slides
