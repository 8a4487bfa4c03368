// Comparing two versions of a document, and mail merge of a template with a CSV table.
#include "core/tasks/blocking_task.hpp"
#include "docs/compare/compare_files.hpp"
#include "docs/mailmerge/merge_output.hpp"
#include "serde/serde.hpp"
#include "src/commands/docs/docs_commands.hpp"

namespace ondrel::app::commands::docs_area {
namespace {

namespace fs = std::filesystem;
using Outcome = std::expected<Output, std::string>;

Answer docs_compare_documents(CommandCall& call) {
    auto base = call.arg<std::string>("basePath");
    if (!base) return std::unexpected(base.error());
    auto revised = call.arg<std::string>("revisedPath");
    if (!revised) return std::unexpected(revised.error());
    auto author = call.optional_arg<std::string>("author");
    if (!author) return std::unexpected(author.error());
    return with_own_database(call, [base = std::move(*base), revised = std::move(*revised),
                                    author = std::move(*author)](storage::sqlite::Connection& connection) -> Outcome {
        auto document = docs::compare::compare_docx_files(fs::path(base), fs::path(revised), author, &connection);
        if (!document) return std::unexpected(document.error().message());
        return document_output(*document);
    });
}

Answer mail_merge_cmd(CommandCall& call) {
    docs::mailmerge::MailMergeRequest request;
    for (auto [key, target] : {std::pair{"templatePath", &request.template_path},
                               std::pair{"csvPath", &request.csv_path}, std::pair{"outputDir", &request.output_dir}}) {
        auto value = call.arg<std::string>(key);
        if (!value) return std::unexpected(value.error());
        *target = std::move(*value);
    }
    auto name = call.optional_arg<std::string>("templateName");
    if (!name) return std::unexpected(name.error());
    request.template_name = std::move(*name);
    return tasks::run_blocking_task([request = std::move(request)]() -> Outcome {
        auto written = docs::mailmerge::run_mail_merge(request);
        if (!written) return std::unexpected(std::move(written.error()));
        serde::Json paths = serde::Json::array();
        for (std::string& path : *written) paths.push_back(serde::Json(std::move(path)));
        return Output(std::move(paths));
    });
}

}  // namespace

void register_compare_merge_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Docs, "docs_compare_documents", docs_compare_documents);
    slots.fill(CommandArea::Docs, "mail_merge_cmd", mail_merge_cmd);
}

}  // namespace ondrel::app::commands::docs_area
