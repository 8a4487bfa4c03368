#pragma once
// Text-level XML operations of the slide writer. The writer builds parts by appending text and
// edits the raw XML the model kept from the opened file as text, never as a tree; these are the
// escaping and the small searches every writer shares.
//
// Escaping goes through core/xml, so whatever a model text holds (it crosses the IPC boundary as
// JSON) the output stays well-formed: the characters XML forbids (U+000B pasted as a soft break,
// other controls, U+FFFE, U+FFFF) are removed and bytes that are not UTF-8 become U+FFFD.
//
// "White space" below is Unicode's White_Space (core/text/utf8.hpp). Offsets are bytes.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/model/shape.hpp"

namespace ondrel::slides {

// An attribute value: & < > " ' become entities; tab, line feed and carriage return become
// character references so that a reader keeps them.
std::string xml_escape(std::string_view text);
void append_xml_escaped(std::string& out, std::string_view text);
// Character data of a:t: & < > become entities, quotes stay as they are.
void append_text_escaped(std::string& out, std::string_view text);

// The first occurrence of `tag` (for example "<p:cNvPr") at or after `from` that is followed by
// white space, "/" or ">".
std::optional<std::size_t> find_tag(std::string_view text, std::string_view tag, std::size_t from);
// The offset just after the element whose start tag begins at `start`; the first end tag of the
// same name closes it (nesting is not counted).
std::optional<std::size_t> element_end(std::string_view text, std::size_t start, std::string_view tag);
// The value range (without quotes) of the first `name` attribute that begins the tag or follows
// white space, so "r:id" and "spid" never match "id". Entities are not decoded.
std::optional<std::pair<std::size_t, std::size_t>> attr_value_range(std::string_view tag, std::string_view name);
// The `id` attribute as an unsigned 32-bit number: optional "+", digits, no overflow, trimmed.
std::optional<std::uint32_t> id_attr_u32(std::string_view tag);
// The attribute text of the first <p:NAME followed by a space, "/" or ">", with its leading space
// and without the trailing "/" and white space; empty when there is none.
std::string kept_element_attributes(const std::optional<std::string>& text, std::string_view local_name);

// The first ">" at or after `from` outside quoted values, or the text's size.
std::size_t tag_end_outside_quotes(std::string_view text, std::size_t from);
// Adds the id of every cNvPr tag of the text to the set.
void collect_cnvpr_ids(std::string_view text, std::set<std::uint32_t>& ids);
// The ids of the block's cNvPr tags that read as numbers, in document order.
std::vector<std::uint32_t> collect_block_cnvpr_ids(std::string_view block);
// True when the text holds a relationship reference of the opened part (r:id=, r:embed=, r:link=,
// r:pict=, r:dm=, r:lo=, r:qs= or r:cs=), whether or not that relationship would survive.
bool references_relationship(std::string_view text);
// True when the fragment is exactly one element of that local name, with only blanks around it.
bool is_single_element(std::string_view fragment, std::string_view local_name);
// The part after the colon; empty when the bytes are not UTF-8.
std::string element_local_name(std::string_view name);
// Six upper-case hex digits from "#rrggbb" or "rrggbb"; nothing for anything else.
std::optional<std::string> normalize_hex_color(std::string_view text);
// Non-empty and only ASCII letters and digits: a DrawingML token a model value may be written as.
bool is_ascii_token(std::string_view value);
// A model colour for an srgbClr value: six hex digits as the model holds them (a round trip
// keeps their case), "#rrggbb" without its "#", nothing for anything else.
std::optional<std::string> hex_color_value(const std::optional<std::string>& colour);
// <a:headEnd .../> or <a:tailEnd .../>; nothing when the line end is absent.
void write_line_end(std::string& out, std::string_view element, const std::optional<LineEnd>& end);

// The range of the first start tag at or after `from` of an element named `name` (the name
// followed by tab, line feed, carriage return, blank, "/" or ">"), from "<" through ">".
std::optional<std::pair<std::size_t, std::size_t>> find_tag_range(std::string_view text, std::string_view name,
                                                                  std::size_t from);
// The value of the attribute in the tag with the five predefined entities decoded.
std::optional<std::string> decoded_attr_value(std::string_view tag, std::string_view name);

// Raw run-property children: the text without any <a:highlight ...>...</a:highlight> span.
std::string strip_highlight(std::string_view text);
// (local name, element text) pairs in document order. Text that does not read as elements is
// kept as one last pair so that nothing is lost.
std::vector<std::pair<std::string, std::string>> split_rpr_children(std::string_view children);
// The element texts joined in the schema order of a:rPr children (stable for equal ranks).
std::string order_rpr_children(std::vector<std::pair<std::string, std::string>> children);

}  // namespace ondrel::slides
