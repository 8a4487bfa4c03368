#pragma once
// The text of a new relationships part, for the save passes that add one the writer library did
// not produce. Nothing is escaped: callers pass ids, type URIs and part paths.
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {

inline constexpr std::string_view kXmlProlog = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

struct RelationshipRecord {
    std::string_view id;
    std::string_view target;
    std::string_view rel_type;
};

std::string wrap_relationships_xml(std::string_view body);
std::string write_relationships_xml(std::span<const RelationshipRecord> records);

}  // namespace ondrel::sheets::writer
