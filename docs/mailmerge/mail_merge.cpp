#include "docs/mailmerge/mail_merge.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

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

// The rows of one merge, handed out in order to the threads that build them; the first failure
// in row order is the one reported.
class RowBuilder {
public:
    RowBuilder(const reader::ParsedDocx& parsed, const std::vector<MergeRecord>& records, const MergedDocumentSink& sink)
        : parsed_(parsed), records_(records), sink_(sink), key_(merge_picture_key()) {}

    // A fault inside a row's build stops the merge and is raised again on the calling thread
    // once every thread has ended, where the command's crash boundary handles it.
    void run() {
        try {
            build_rows();
        } catch (...) {
            const std::lock_guard lock(mutex_);
            stop_ = true;
            if (!fault_) fault_ = std::current_exception();
        }
    }

    void rethrow_fault() const {
        if (fault_) std::rethrow_exception(fault_);
    }

    std::optional<MailMergeError> failure() const { return failure_ ? std::optional(failure_->second) : std::nullopt; }

private:
    void build_rows() {
        for (std::size_t row; !stop_ && (row = next_++) < records_.size();) {
            // The cache may evict between rows when other documents fill it; a picture it lost
            // is put back before the row that needs it is written.
            for (const auto& [name, bytes] : parsed_.media_bytes) {
                if (!image_cache_get(key_, name)) image_cache_insert(key_, name, bytes);
            }
            Document document = parsed_.document;
            fill_document_placeholders(document, records_[row]);
            auto package = api::serialize_docx_for_autosave(document, key_, nullptr);
            if (!package) {
                fail(row, MailMergeError(MailMergeError::Serialize{package.error().message()}));
                return;
            }
            if (!sink_(row, records_[row], std::move(*package))) {
                stop_ = true;
                return;
            }
        }
    }

    void fail(std::size_t row, MailMergeError error) {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        if (!failure_ || row < failure_->first) failure_.emplace(row, std::move(error));
    }

    const reader::ParsedDocx& parsed_;
    const std::vector<MergeRecord>& records_;
    const MergedDocumentSink& sink_;
    const std::string key_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::optional<std::pair<std::size_t, MailMergeError>> failure_;
    std::exception_ptr fault_;
};

}  // namespace

std::size_t merge_worker_count() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4); }

Result<void, MailMergeError> merge_documents_each(std::string_view template_docx, std::string_view csv,
                                                  const MergedDocumentSink& sink, std::size_t workers) {
    auto records = parse_merge_csv(csv);
    if (!records) return std::unexpected(std::move(records.error()));
    auto parsed = reader::parse_docx(template_docx);
    if (!parsed) return std::unexpected(MailMergeError(MailMergeError::TemplateParse{parsed.error()}));
    RowBuilder builder(*parsed, *records, sink);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 1; t < std::min(workers, records->size()); ++t) threads.emplace_back([&] { builder.run(); });
        builder.run();
    }
    builder.rethrow_fault();
    if (auto failure = builder.failure()) return std::unexpected(std::move(*failure));
    return {};
}

Result<std::vector<std::string>, MailMergeError> merge_documents(std::string_view template_docx,
                                                                 std::string_view csv) {
    std::mutex mutex;
    std::map<std::size_t, std::string> packages;
    auto merged = merge_documents_each(template_docx, csv, [&](std::size_t row, const MergeRecord&, std::string docx) {
        const std::lock_guard lock(mutex);
        packages.emplace(row, std::move(docx));
        return true;
    });
    if (!merged) return std::unexpected(std::move(merged.error()));
    std::vector<std::string> in_order;
    in_order.reserve(packages.size());
    for (auto& [row, docx] : packages) in_order.push_back(std::move(docx));
    return in_order;
}

}  // namespace ondrel::docs::mailmerge
