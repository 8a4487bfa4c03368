// Three modes, tried in this order for every event: a txBody capture, a tcPr/tblPr capture, the
// table structure. A capture swallows everything inside its element, so a tcPr nested in a text
// body is text of that body and never a cell property.
#include "slides/table/table_reader.hpp"

#include "core/text/utf8.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/reader/tag_writer.hpp"
#include "slides/theme/raw_capture.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

struct TableCapture {
    std::string name;  // local name of the captured element
    std::uint32_t depth = 1;
    std::string text;
    bool for_table = false;  // tblPr; else the current cell's tcPr
};

// The five named entities, each replaced once, left to right.
std::string decode_named_entities(std::string_view raw) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        bool replaced = false;
        if (raw[i] == '&') {
            for (const auto& [entity, c] : entities) {
                if (raw.substr(i, entity.size()) == entity) {
                    out.push_back(c);
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(raw[i++]);
    }
    return out;
}

bool merge_flag(const std::optional<std::string>& value) {
    return value == "true" || value == "True" || value == "TRUE" || value == "1";
}

std::uint32_t span_value(const std::optional<std::string>& value) {
    return value ? parse_owned_u32(*value).value_or(1) : 1;
}

std::int64_t length_value(const std::optional<std::string>& value) {
    return value ? parse_owned_i64(*value).value_or(0) : 0;
}

class TableWalk {
public:
    TableWalk(std::string_view xml, const CellTextReader& read_text_body)
        : reader_(xml, xml::ReaderOptions{.validate_utf8 = false}), read_text_body_(read_text_body) {}

    Result<ParsedTable, std::string> run() {
        for (;;) {
            auto event = reader_.next();
            if (!event) {
                const std::string_view where = body_ ? " dentro de txBody: "
                                               : prop_ ? " dentro de tcPr/tblPr: "
                                                       : " em tbl: ";
                return std::unexpected(std::string(xml_reader_prefix) + std::string(where) + event.error().message());
            }
            if (event->kind == xml::EventKind::EndOfInput) return std::move(table_);
            if (body_) {
                if (feed(*body_, *event)) finish_body();
            } else if (prop_) {
                if (feed(*prop_, *event)) finish_property();
            } else {
                structure(*event);
            }
        }
    }

private:
    // Appends the event; true when it closed the captured element.
    static bool feed(TableCapture& capture, const xml::Event& event) {
        const std::string_view local = xml_local_name(event.name);
        switch (event.kind) {
            case xml::EventKind::StartTag:
                write_start_tag(capture.text, event);
                if (local == capture.name) ++capture.depth;
                return false;
            case xml::EventKind::EndTag:
                write_end_tag(capture.text, event.name);
                return local == capture.name && --capture.depth == 0;
            case xml::EventKind::EmptyTag: write_empty_tag(capture.text, event); return false;
            case xml::EventKind::Text: capture.text.append(event.body); return false;
            default: return false;
        }
    }

    void structure(const xml::Event& event) {
        const std::string_view local = xml_local_name(event.name);
        const bool start = event.kind == xml::EventKind::StartTag;
        const bool empty = event.kind == xml::EventKind::EmptyTag;
        // An empty <a:tc/> or <a:tr/> is still a cell or a row: dropping it would shift every
        // later cell of the table into the wrong column.
        if ((start || empty) && local == "tr") {
            row_ = TableRow{length_value(find_attr(event, "h")), {}};
            if (empty) end_row();
        } else if ((start || empty) && local == "tc") {
            TableCell cell;
            cell.col_span = span_value(find_attr(event, "gridSpan"));
            cell.row_span = span_value(find_attr(event, "rowSpan"));
            cell.h_merge = merge_flag(find_attr(event, "hMerge"));
            cell.v_merge = merge_flag(find_attr(event, "vMerge"));
            cell_ = std::move(cell);
            if (empty) end_cell();
        } else if (start && (local == "tcPr" || local == "tblPr")) {
            prop_ = TableCapture{std::string(local), 1, {}, local == "tblPr"};
            write_start_tag(prop_->text, event);
        } else if (start && local == "txBody") {
            body_ = TableCapture{"txBody", 1, {}, false};
            write_start_tag(body_->text, event);
        } else if (local == "tblGrid") {
            if (start) in_grid_ = true;
            if (event.kind == xml::EventKind::EndTag) in_grid_ = false;
        } else if ((start || empty) && local == "gridCol") {
            if (in_grid_) table_.columns.push_back(TableColumn{length_value(find_attr(event, "w"))});
        } else if (event.kind == xml::EventKind::EndTag && local == "tc") {
            end_cell();
        } else if (event.kind == xml::EventKind::EndTag && local == "tr") {
            end_row();
        } else if (empty && (local == "tcPr" || local == "tblPr")) {
            std::string text;
            write_empty_tag(text, event);
            store_property(local == "tblPr", std::move(text));
        }
    }

    void end_cell() {
        if (cell_ && row_) row_->cells.push_back(std::move(*cell_));
        cell_.reset();
    }

    void end_row() {
        if (row_) table_.rows.push_back(std::move(*row_));
        row_.reset();
    }

    void finish_property() {
        TableCapture capture = std::move(*prop_);
        prop_.reset();
        store_property(capture.for_table, std::move(capture.text));
    }

    void store_property(bool for_table, std::string text) {
        if (!text::is_valid_utf8(text)) return;
        if (for_table) {
            table_.tbl_pr_xml = std::move(text);
        } else if (cell_) {
            cell_->tc_pr_xml = std::move(text);
        }
    }

    void finish_body() {
        TableCapture capture = std::move(*body_);
        body_.reset();
        auto paragraphs = read_text_body_(capture.text);
        if (!cell_) return;
        for (Paragraph& paragraph : paragraphs) cell_->text_blocks.push_back(std::move(paragraph));
    }

    xml::Reader reader_;
    const CellTextReader& read_text_body_;
    ParsedTable table_;
    std::optional<TableRow> row_;
    std::optional<TableCell> cell_;
    std::optional<TableCapture> prop_;
    std::optional<TableCapture> body_;
    bool in_grid_ = false;
};

}  // namespace

Result<ParsedTable, std::string> read_table(std::string_view xml, const CellTextReader& read_text_body) {
    return TableWalk(xml, read_text_body).run();
}

std::optional<std::string> attr_value_raw(const xml::Event& tag, std::string_view name) {
    auto cursor = tag.attributes();
    while (auto next = cursor.next()) {
        if (!*next || xml_local_name((*next)->name) != name) continue;
        if (!text::is_valid_utf8((*next)->raw_value)) return std::nullopt;
        return std::string((*next)->raw_value);
    }
    return std::nullopt;
}

std::optional<std::string> attr_value_unescaped(const xml::Event& tag, std::string_view name) {
    const auto raw = attr_value_raw(tag, name);
    if (!raw) return std::nullopt;
    return decode_named_entities(*raw);
}

}  // namespace ondrel::slides
