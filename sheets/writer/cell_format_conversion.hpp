#pragma once
// The model's cell format (colour texts, alignment and border names in the file's vocabulary)
// turned into the writer library's format, and the per-sheet cache in front of the conversion.
// Pattern fills are converted; gradient fills and the named-style reference are not: the package
// gets them afterwards.
#include "sheets/model/format.hpp"
#include "sheets/writer/library.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace ondrel::sheets::writer {

std::optional<std::uint32_t> parse_color_rgb(std::string_view text);
Script script_from_vert_align(std::string_view text);
std::optional<HAlign> align_from_name(std::string_view text);
std::optional<VAlign> valign_from_name(std::string_view text);
std::optional<BorderStyle> border_style_from_name(std::string_view text);
LibFormat apply_cell_borders(LibFormat format, const CellBorders& borders);
LibFormat cell_format_to_writer_format(const CellFormat& format);

struct CellFormatHash {
    std::size_t operator()(const CellFormat& f) const noexcept;
};

// One sheet's conversions. Cells mostly share their format record, so the record's address is
// looked up first and the value hashed only for a record not seen yet.
class WriterFormatCache {
public:
    explicit WriterFormatCache(LibWorkbook& book) : book_(book) {}
    FormatId get(const CellFormat& format);
    FormatId get(const FormatHandle& handle);
    // The cell's format, or none when it has none or one that sets nothing.
    std::optional<FormatId> get_if_set(const FormatHandle& handle);
    // The format of a date value: the cell's own when it has a number format, else the cell's
    // format (or none) with the default date number format added.
    FormatId date_format(const FormatHandle& handle, std::string_view default_num_format);
    std::size_t size() const { return by_value_.size(); }

private:
    LibWorkbook& book_;
    std::unordered_map<const SharedCellFormat*, std::optional<FormatId>> by_handle_;
    std::unordered_map<const SharedCellFormat*, FormatId> dates_;
    std::unordered_map<CellFormat, FormatId, CellFormatHash> by_value_;
};

}  // namespace ondrel::sheets::writer
