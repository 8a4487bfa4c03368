#pragma once
// Re-serialising a tag the XML reader delivered, for the raw XML the model keeps: the qualified
// name and every attribute as written (values still escaped), double-quoted, one space apart.
// An attribute the reader cannot split is left out.
#include <string>
#include <string_view>

#include "core/xml/reader.hpp"

namespace ondrel::slides {

void write_start_tag(std::string& out, const xml::Event& tag);
void write_empty_tag(std::string& out, const xml::Event& tag);
// "</name>", the qualified name unchanged.
void write_end_tag(std::string& out, std::string_view qualified_name);

}  // namespace ondrel::slides
