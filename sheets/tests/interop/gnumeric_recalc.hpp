#pragma once
// Gnumeric as an independent spreadsheet program for differential checks of the formula
// language: a one-sheet workbook of numbers, texts and formulas (English names, "," between arguments)
// is written in Gnumeric's XML form, recalculated by ssconvert, and read back as raw values at
// full precision.
#include "core/tests/interop/zip_tools.hpp"
#include "core/xml/escape.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets::testing {

struct GnumericCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::string content;  // a number as text, "=" and a formula, or "'" and a text
    bool array = false;   // a formula entered as a one-cell array formula
};

// ssconvert's raw text export ("format=raw separator=;"): one list of cell texts per line,
// surrounding quotes removed.
inline std::vector<std::vector<std::string>> parse_raw_export(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        auto& row = rows.emplace_back();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t start = 0;
        while (true) {
            const std::size_t sep = line.find(';', start);
            std::string field = line.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
            row.push_back(std::move(field));
            if (sep == std::string::npos) break;
            start = sep + 1;
        }
        pos = end + 1;
    }
    return rows;
}

// The recalculated sheet, one list of cell texts per row ("#DIV/0!" for errors), or nothing
// when ssconvert fails (its output is in `log`).
inline std::optional<std::vector<std::vector<std::string>>> gnumeric_recalc(const std::vector<GnumericCell>& cells,
                                                                             std::string& log) {
    std::uint32_t max_row = 0;
    std::uint32_t max_col = 0;
    std::string body;
    for (const auto& c : cells) {
        max_row = std::max(max_row, c.row);
        max_col = std::max(max_col, c.col);
        const bool formula = c.content.starts_with('=');
        const bool text = c.content.starts_with('\'');
        body += "<gnm:Cell Row=\"" + std::to_string(c.row) + "\" Col=\"" + std::to_string(c.col) + "\"" +
                (formula ? (c.array ? " Rows=\"1\" Cols=\"1\"" : "") : text ? " ValueType=\"60\"" : " ValueType=\"40\"") +
                ">" +
                ondrel::xml::escape_text(text ? c.content.substr(1) : c.content) + "</gnm:Cell>\n";
    }
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">\n"
        "<gnm:SheetNameIndex><gnm:SheetName>Sheet1</gnm:SheetName></gnm:SheetNameIndex>\n"
        "<gnm:Sheets><gnm:Sheet><gnm:Name>Sheet1</gnm:Name>\n"
        "<gnm:MaxCol>" + std::to_string(max_col) + "</gnm:MaxCol><gnm:MaxRow>" + std::to_string(max_row) +
        "</gnm:MaxRow>\n<gnm:Cells>\n" + body + "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";

    ondrel::testing::ScratchDir dir;
    const auto in = dir.path() / "in.gnumeric";
    const auto out = dir.path() / "out.txt";
    ondrel::testing::spill(in, doc);
    const auto ran = ondrel::testing::run("ssconvert --recalc -T Gnumeric_stf:stf_assistant -O 'format=raw separator=;' " +
                                          ondrel::testing::sh(in) + " " + ondrel::testing::sh(out));
    log = ran.output;
    if (ran.status != 0) return std::nullopt;
    return parse_raw_export(ondrel::testing::slurp(out));
}

}  // namespace ondrel::sheets::testing
