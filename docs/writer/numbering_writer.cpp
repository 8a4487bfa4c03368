// Numbering definitions of the base writer: the two built-in lists and the document's own.
#include <set>

#include "docs/writer/body_writer.hpp"

namespace ondrel::docs::writer {
namespace {

struct BuiltInLevel {
    const char* format;
    const char* text;
};

wml::AbstractNumbering built_in(std::int64_t id, const BuiltInLevel (&levels)[3]) {
    wml::AbstractNumbering numbering{.id = id};
    for (std::int64_t i = 0; i < 3; ++i) {
        numbering.levels.push_back(wml::NumberingLevel{
            .level = i,
            .start = 1,
            .format = levels[i].format,
            .text = levels[i].text,
            .justification = "left",
            .indentation = wml::Indentation{.start = 720 * (i + 1), .hanging = 360},
        });
    }
    return numbering;
}

void collect_custom_list_ids(const std::vector<Block>& blocks, std::set<std::uint64_t>& ids) {
    for (const Block& block : blocks) {
        if (const auto* list = std::get_if<List>(&block.value)) {
            if (list->num_id && *list->num_id >= 1000) ids.insert(*list->num_id);
        } else if (const auto* table = std::get_if<docs::Table>(&block.value)) {
            for (const docs::TableRow& row : table->rows) {
                for (const docs::TableCell& cell : row.cells) collect_custom_list_ids(cell.blocks, ids);
            }
        }
    }
}

}  // namespace

wml::AbstractNumbering bullet_abstract_numbering() {
    static const BuiltInLevel kLevels[3] = {
        {"bullet", "\xE2\x80\xA2"}, {"bullet", "\xE2\x97\xA6"}, {"bullet", "\xE2\x96\xAA"}};
    return built_in(1, kLevels);
}

wml::AbstractNumbering decimal_abstract_numbering() {
    static const BuiltInLevel kLevels[3] = {{"decimal", "%1."}, {"lowerLetter", "%2."}, {"lowerRoman", "%3."}};
    return built_in(2, kLevels);
}

wml::AbstractNumbering abstract_numbering_from_levels(std::int64_t id, const std::vector<NumberingLevel>& levels) {
    wml::AbstractNumbering numbering{.id = id};
    for (const NumberingLevel& level : levels) {
        wml::NumberingLevel out{.level = level.level,
                                .start = level.start,
                                .format = level.format,
                                .text = level.text,
                                .justification = "left"};
        if (level.indent) {
            wml::Indentation ind;
            if (level.indent->left) ind.start = *level.indent->left;
            if (level.indent->right) ind.end = *level.indent->right;
            if (level.indent->hanging) {
                ind.hanging = *level.indent->hanging;
            } else if (level.indent->first_line) {
                ind.first_line = *level.indent->first_line;
            }
            out.indentation = ind;
        }
        if (level.suffix) {
            out.suffix = *level.suffix == "space"     ? wml::LevelSuffix::Space
                         : *level.suffix == "nothing" ? wml::LevelSuffix::Nothing
                                                      : wml::LevelSuffix::Tab;
        }
        if (level.restart) out.restart = *level.restart;
        numbering.levels.push_back(std::move(out));
    }
    return numbering;
}

std::vector<std::pair<std::uint64_t, std::vector<NumberingLevel>>> custom_list_numberings(const Document& document) {
    std::set<std::uint64_t> ids;
    collect_custom_list_ids(document.blocks, ids);
    // Lists in headers and footers carry their numbering as body lists do, so their own
    // definitions are written too.
    collect_custom_list_ids(document.headers, ids);
    collect_custom_list_ids(document.footers, ids);
    std::vector<std::pair<std::uint64_t, std::vector<NumberingLevel>>> out;
    for (const std::uint64_t id : ids) {
        const auto it = document.numbering.find(id);
        if (it != document.numbering.end() && !it->second.empty()) out.emplace_back(id, it->second);
    }
    return out;
}

}  // namespace ondrel::docs::writer
