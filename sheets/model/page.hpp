#pragma once
// Page setup, print settings and protection of sheets and workbooks.
#include "serde/fwd.hpp"
#include "sheets/model/enum_names.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets {

enum class Orientation : std::uint8_t { portrait, landscape };
template <>
struct EnumNames<Orientation> {
    static constexpr std::array<std::string_view, 2> names{"portrait", "landscape"};
};

struct PageMargins {  // inches, as the pageMargins element holds them
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    double header = 0.0;
    double footer = 0.0;
    bool operator==(const PageMargins&) const = default;
};

struct PrintTitles {
    std::optional<std::string> rows;
    std::optional<std::string> cols;
    std::string extra_attrs_xml;
    bool operator==(const PrintTitles&) const = default;
};

struct PrintOptions {
    bool headings = false;
    bool grid_lines = false;
    bool horizontal_centered = false;
    bool vertical_centered = false;
    std::string extra_attrs_xml;
    bool operator==(const PrintOptions&) const = default;
};

struct HeaderFooter {
    bool different_odd_even = false;
    bool different_first = false;
    std::optional<std::string> odd_header;
    std::optional<std::string> odd_footer;
    std::optional<std::string> even_header;
    std::optional<std::string> even_footer;
    std::optional<std::string> first_header;
    std::optional<std::string> first_footer;
    std::string extra_attrs_xml;
    bool operator==(const HeaderFooter&) const = default;
};

struct PageBreak {
    std::uint32_t id = 0;
    std::optional<std::uint32_t> min;
    std::optional<std::uint32_t> max;
    bool man = false;
    bool pt = false;
    bool operator==(const PageBreak&) const = default;
};

struct PageSetup {
    std::optional<Orientation> orientation;
    std::optional<std::uint32_t> paper_size;
    std::optional<std::uint32_t> scale;
    std::optional<std::uint32_t> fit_to_width;
    std::optional<std::uint32_t> fit_to_height;
    std::optional<bool> fit_to_page;
    std::optional<PageMargins> margins;
    std::optional<std::string> print_area;
    std::optional<PrintTitles> print_titles;
    std::optional<PrintOptions> print_options;
    std::optional<HeaderFooter> header_footer;
    std::optional<std::vector<PageBreak>> row_breaks;  // an empty list differs from none
    std::optional<std::vector<PageBreak>> col_breaks;
    bool operator==(const PageSetup&) const = default;
};

struct SheetProtectionFlags {
    std::optional<bool> format_cells;
    std::optional<bool> format_columns;
    std::optional<bool> format_rows;
    std::optional<bool> insert_columns;
    std::optional<bool> insert_rows;
    std::optional<bool> insert_hyperlinks;
    std::optional<bool> delete_columns;
    std::optional<bool> delete_rows;
    std::optional<bool> sort;
    std::optional<bool> auto_filter;
    std::optional<bool> pivot_tables;
    std::optional<bool> objects;
    std::optional<bool> scenarios;
    bool operator==(const SheetProtectionFlags&) const = default;
};

// Password material is the file format's verifiers (legacy 16-bit hash, salted hash), never a
// password in clear text.
struct SheetProtection {
    bool sheet = false;
    bool allow_select_locked_cells = true;
    bool allow_select_unlocked_cells = true;
    std::optional<std::string> password_hash;
    std::optional<std::string> algorithm_name;
    std::optional<std::string> salt_value;
    std::optional<std::string> hash_value;
    std::optional<std::uint32_t> spin_count;
    std::optional<SheetProtectionFlags> flags;
    bool operator==(const SheetProtection&) const = default;
};

struct WorkbookProtection {
    bool lock_structure = false;
    bool lock_windows = false;
    bool lock_revision = false;
    std::optional<std::string> password_hash;
    std::optional<std::string> algorithm_name;
    std::optional<std::string> salt_value;
    std::optional<std::string> hash_value;
    std::optional<std::uint32_t> spin_count;
    bool operator==(const WorkbookProtection&) const = default;
};

// How the print settings and the protection records travel as JSON and MessagePack
// (page_serde.cpp).
const serde::Codec& serde_codec(const Orientation*);
const serde::Codec& serde_codec(const PageMargins*);
const serde::Codec& serde_codec(const PrintTitles*);
const serde::Codec& serde_codec(const PrintOptions*);
const serde::Codec& serde_codec(const HeaderFooter*);
const serde::Codec& serde_codec(const PageBreak*);
const serde::Codec& serde_codec(const PageSetup*);
const serde::Codec& serde_codec(const SheetProtectionFlags*);
const serde::Codec& serde_codec(const SheetProtection*);
const serde::Codec& serde_codec(const WorkbookProtection*);

}  // namespace ondrel::sheets
