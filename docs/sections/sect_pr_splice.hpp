#pragma once
// Text operations on <w:sectPr> elements for the section writers: the save passes edit
// word/document.xml as text, so a section is split into head, children and tail and only the
// child the writer owns is replaced, removed or inserted (in schema order). Everything else,
// a tracked change of the section (w:sectPrChange) included, keeps its bytes.
//
// Positions are byte offsets into UTF-8 text; every match is exact and case-sensitive. An "exact
// name match" is a name followed by a blank, tab, CR, LF, "/" or ">". Nothing here fails: a
// missing piece gives an absent result or the text unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::docs::sections {

struct SectPrSplit {
    std::string head;      // the part before the last w:sectPr, then its start tag ending in ">"
    std::string children;  // up to the tracked change or the closing tag
    std::string tail;      // the tracked change, "</w:sectPr>" and the rest of the part
};

// The "</w:sectPr>" closing the section whose start tag lies before `from`, past any change.
std::optional<std::size_t> find_sect_pr_close(std::string_view xml, std::size_t from);
// Just after the w:sectPrChange element starting at `at`.
std::optional<std::size_t> skip_sect_pr_change(std::string_view xml, std::size_t at);
// The last "<w:sectPr" that is not inside or part of a w:sectPrChange.
std::optional<std::size_t> last_sect_pr_start(std::string_view xml);
// The last section element, cut before its tracked change (empty when there is none).
std::string_view last_sect_pr_text(std::string_view xml);
// The three pieces join to the input, except that a self-closing section comes back open.
std::optional<SectPrSplit> split_last_sect_pr(std::string_view xml);

// The first exact match's start tag through ">", as a copy.
std::optional<std::string> find_start_tag(std::string_view xml, std::string_view tag);
// The first exact match's whole element removed.
std::string remove_element(std::string_view xml, std::string_view tag, std::string_view closing_tag);
// The first prefix match's element replaced, else `new_xml` inserted in schema order.
std::string replace_element(std::string_view children, std::string_view prefix, std::string_view closing_tag,
                            std::string_view new_xml);
// The first prefix match's start tag replaced, else `new_xml` inserted in schema order.
std::string replace_start_tag(std::string_view children, std::string_view prefix, std::string_view new_xml);
// Before the earliest following sibling in schema order; appended for names that cannot be
// placed (references, footnote properties, text direction, printer settings, the change).
std::string insert_sect_pr_child(std::string_view children, std::string_view tag, std::string_view new_xml);

}  // namespace ondrel::docs::sections
