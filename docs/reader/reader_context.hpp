#pragma once
// What paragraph, run and table reading receive about the part they read, and the two
// per-thread tables a read installs for the lookups that are called without a context (heading
// styles and numbering instance ids). ReadTablesGuard installs both and puts the caller's back on
// every exit, an exception included, so a nested read on the same thread restores its caller's.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "docs/reader/package_tables.hpp"

namespace ondrel::docs::reader {

using HeadingStyleTable = std::map<std::string, std::uint8_t, std::less<>>;
using ListInstanceIds = std::set<std::uint64_t>;

struct AltText {
    std::optional<std::string> text;
    bool decorative = false;
};

struct ReaderContext {
    const ImageRels* image_rels = nullptr;
    const HyperlinkRels* hyperlink_rels = nullptr;
    const ListKinds* list_kinds = nullptr;
    std::set<std::string, std::less<>> anchored_rel_ids;
    std::set<std::string, std::less<>> hyperlink_style_ids;
    std::map<std::string, AltText, std::less<>> alt_texts;
    // Tables and content controls dropped for nesting too deep, counted for the read's report.
    std::uint64_t* dropped_nested = nullptr;
};

class ReadTablesGuard {
public:
    ReadTablesGuard();
    ~ReadTablesGuard();
    ReadTablesGuard(const ReadTablesGuard&) = delete;
    ReadTablesGuard& operator=(const ReadTablesGuard&) = delete;

    void install_list_instance_ids(ListInstanceIds ids);
    void install_heading_styles(HeadingStyleTable table);

private:
    std::optional<HeadingStyleTable> saved_headings_;
    std::optional<ListInstanceIds> saved_ids_;
};

// "heading 1" to "heading 6" in any letter case, blanks around and between allowed.
std::optional<std::uint8_t> builtin_heading_level(std::string_view style_name);
// A built-in heading name, else the thread's heading-style table.
std::optional<std::uint8_t> is_heading_style(std::string_view style_id);
// The paragraph properties' numbering id (the inner XML of w:pPr) names a list: nonzero and,
// while a read runs, one of its numbering instances.
bool is_list_paragraph(std::string_view ppr_xml);

}  // namespace ondrel::docs::reader
