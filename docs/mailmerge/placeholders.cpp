#include "docs/mailmerge/placeholders.hpp"

#include "core/text/utf8.hpp"

namespace ondrel::docs::mailmerge {
namespace {

void fill_runs(std::vector<Run>& runs, const MergeRecord& record) {
    for (Run& run : runs) {
        if (run.text.find("{{") != std::string::npos) run.text = fill_placeholders(run.text, record);
    }
}

}  // namespace

std::string fill_placeholders(std::string_view text, const MergeRecord& record) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.substr(at).starts_with("{{") && at + 4 <= text.size()) {
            const std::size_t close = text.find("}}", at + 2);
            if (close != std::string_view::npos) {
                const auto found = record.find(text::trim(text.substr(at + 2, close - at - 2)));
                if (found != record.end()) {
                    out += found->second;
                    at = close + 2;
                    continue;
                }
            }
        }
        // One character as written; a failed scan starts again at the next brace.
        text::append_utf8(out, text::next_code_point(text, at));
    }
    return out;
}

void fill_block_placeholders(Block& block, const MergeRecord& record) {
    if (auto* paragraph = std::get_if<Paragraph>(&block.value)) {
        fill_runs(paragraph->runs, record);
    } else if (auto* heading = std::get_if<Heading>(&block.value)) {
        fill_runs(heading->runs, record);
    } else if (auto* list = std::get_if<List>(&block.value)) {
        for (ListItem& item : list->items) fill_runs(item.runs, record);
    } else if (auto* table = std::get_if<Table>(&block.value)) {
        for (TableRow& row : table->rows) {
            for (TableCell& cell : row.cells) {
                for (Block& inner : cell.blocks) fill_block_placeholders(inner, record);
            }
        }
    }
}

void fill_document_placeholders(Document& document, const MergeRecord& record) {
    for (Block& block : document.blocks) fill_block_placeholders(block, record);
    for (Block& block : document.headers) fill_block_placeholders(block, record);
    for (Block& block : document.footers) fill_block_placeholders(block, record);
}

}  // namespace ondrel::docs::mailmerge
