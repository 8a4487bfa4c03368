#include "docs/mailmerge/mail_merge.hpp"

#include <sys/random.h>

#include <array>

#include "docs/api/save_docx.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/mailmerge/placeholders.hpp"
#include "docs/reader/parse_docx.hpp"

namespace ondrel::docs::mailmerge {
namespace {

// A key no opened file can have: the picture store finds the template's pictures under it while
// the rows are written, and two merges at once never share one.
std::string merge_picture_key() {
    std::array<unsigned char, 12> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    static const char* digits = "0123456789abcdef";
    std::string key = "ondrel-mala-direta://";
    for (unsigned char b : bytes) {
        key += digits[b >> 4];
        key += digits[b & 0xF];
    }
    return key;
}

}  // namespace

Result<void, MailMergeError> merge_documents_each(std::string_view template_docx, std::string_view csv,
                                                  const MergedDocumentSink& sink) {
    auto records = parse_merge_csv(csv);
    if (!records) return std::unexpected(std::move(records.error()));
    auto parsed = reader::parse_docx(template_docx);
    if (!parsed) return std::unexpected(MailMergeError(MailMergeError::TemplateUnreadable{parsed.error()}));
    const std::string key = merge_picture_key();
    for (std::size_t row = 0; row < records->size(); ++row) {
        // The cache may evict between rows when other documents fill it; a picture it lost is
        // put back before the row that needs it is written.
        for (const auto& [name, bytes] : parsed->media_bytes) {
            if (!image_cache_get(key, name)) image_cache_insert(key, name, bytes);
        }
        Document document = parsed->document;
        fill_document_placeholders(document, (*records)[row]);
        auto package = api::serialize_docx_for_autosave(document, key, nullptr);
        if (!package) return std::unexpected(MailMergeError(MailMergeError::OutputUnwritable{package.error().message()}));
        if (!sink(row, (*records)[row], std::move(*package))) break;
    }
    return {};
}

Result<std::vector<std::string>, MailMergeError> merge_documents(std::string_view template_docx,
                                                                 std::string_view csv) {
    std::vector<std::string> packages;
    auto merged = merge_documents_each(template_docx, csv, [&](std::size_t, const MergeRecord&, std::string docx) {
        packages.push_back(std::move(docx));
        return true;
    });
    if (!merged) return std::unexpected(std::move(merged.error()));
    return packages;
}

}  // namespace ondrel::docs::mailmerge
