#include "docs/passes/document_properties.hpp"

#include "ooxml/core_properties.hpp"
#include "ooxml/core_properties_edit.hpp"
#include "storage/settings.hpp"

namespace ondrel::docs::passes {
namespace {

void append_line(std::string& out, const std::vector<Run>& runs) {
    for (const Run& run : runs) out += run.text;
    out += '\n';
}

}  // namespace

Result<std::optional<std::string>, std::string> author_from_settings(storage::sqlite::Connection& db) {
    auto stored = storage::get_app_setting(db, kAuthorSetting);
    if (!stored) return std::unexpected(stored.error().message());
    if (!*stored) return std::optional<std::string>();
    const std::string& value = **stored;
    constexpr std::string_view kBlank = " \t\r\n\f\v";
    const auto first = value.find_first_not_of(kBlank);
    if (first == std::string::npos) return std::optional<std::string>();
    return std::optional<std::string>(value.substr(first, value.find_last_not_of(kBlank) - first + 1));
}

Result<CorePropertiesOutcome, DocsError> core_properties_pass(std::string package, const Document& document,
                                                              const std::optional<std::string>& author,
                                                              std::string_view document_key) {
    CorePropertiesOutcome out;
    if (auto updated = ooxml::update_core_properties(package, author)) {
        package = std::move(*updated);
    } else {
        out.update_failure = updated.error().message();
    }
    const auto fail = [&](std::string_view what, const std::string& cause) {
        return std::unexpected(DocsError(DocsError::Io{std::string(document_key), std::string(what) + cause}));
    };
    if (document.remove_personal_data) {
        auto scrubbed = ooxml::scrub_core_properties(package, {true, true, true});
        if (!scrubbed) return fail("falha ao remover dados pessoais: ", scrubbed.error().message());
        package = std::move(scrubbed->package);
    }
    if (document.core_properties) {
        auto written = ooxml::write_core_properties(package, *document.core_properties);
        if (!written) return fail("falha ao gravar as propriedades do documento: ", written.error().message());
        package = std::move(*written);
    }
    out.package = std::move(package);
    return out;
}

std::string body_statistics_text(const std::vector<Block>& blocks) {
    std::string out;
    for (const Block& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block.value)) {
            append_line(out, paragraph->runs);
        } else if (const auto* heading = std::get_if<Heading>(&block.value)) {
            append_line(out, heading->runs);
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            for (const ListItem& item : list->items) append_line(out, item.runs);
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) {
                    for (const Block& inner : cell.blocks) {
                        if (const auto* p = std::get_if<Paragraph>(&inner.value)) append_line(out, p->runs);
                    }
                }
            }
        }
    }
    return out;
}

ooxml::AppProperties body_statistics(const std::vector<Block>& blocks) {
    ooxml::AppProperties stats = ooxml::compute_text_statistics(body_statistics_text(blocks));
    std::uint64_t paragraphs = 0;
    for (const Block& block : blocks) {
        if (std::holds_alternative<Paragraph>(block.value) || std::holds_alternative<Heading>(block.value) ||
            std::holds_alternative<List>(block.value)) {
            ++paragraphs;
        }
    }
    if (paragraphs != 0) stats.paragraphs = paragraphs;
    return stats;
}

}  // namespace ondrel::docs::passes
