// Template packages: the content-type check and the conversion into a document package.
#include "docs/template_package.hpp"

#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"

namespace ondrel::docs {
namespace {

constexpr std::string_view kContentTypes = "[Content_Types].xml";

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Reading an entry fails either before any byte comes (the entry cannot be opened: a ZIP
// failure) or while its data is decompressed and checked (an I/O failure).
TemplateError read_failure(const zip::ZipError& error) {
    switch (error.kind) {
        case zip::ZipError::Kind::CorruptData:
        case zip::ZipError::Kind::SizeMismatch:
        case zip::ZipError::Kind::BadCrc:
        case zip::ZipError::Kind::BudgetExceeded:
        case zip::ZipError::Kind::Io:
            return TemplateError::io(error.message());
        default:
            return TemplateError::zip(error.message());
    }
}

}  // namespace

Result<bool, TemplateError> detect_main_part_kind(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(TemplateError::missing_content_types());
    auto bytes = zip::read_zip_entry(*archive, kContentTypes);
    if (!bytes) return std::unexpected(TemplateError::missing_content_types());
    const std::string text = text::to_utf8_lossy(*bytes);
    if (text.find(kTemplateMainType) != std::string::npos) return true;
    if (text.find(kMacroTemplateMainType) != std::string::npos) return true;
    if (text.find(kDocumentMainType) != std::string::npos) return false;
    if (text.find(kMacroDocumentMainType) != std::string::npos) return false;
    return std::unexpected(TemplateError::not_a_word_package());
}

Result<std::string, TemplateError> template_package_to_document(std::string_view package) {
    auto archive = zip::Archive::open(std::make_shared<const std::string>(package));
    if (!archive) return std::unexpected(TemplateError::zip(archive.error().message()));

    zip::Writer writer(time::system_clock());
    writer.reserve(package.size());
    const auto entries = archive->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto content = archive->read_up_to(i, zip::kEntryCeiling);
        if (!content) return std::unexpected(read_failure(content.error()));
        if (!content->complete) {
            return std::unexpected(TemplateError::io("entry " + entries[i].name +
                                                     " excede o teto de descompressão"));
        }
        std::string bytes = std::move(content->bytes);
        if (entries[i].name == kContentTypes) {
            bytes = text::to_utf8_lossy(bytes);
            replace_all(bytes, kTemplateMainType, kDocumentMainType);
            replace_all(bytes, kMacroTemplateMainType, kMacroDocumentMainType);
        }
        // Every entry is deflated anew, pictures included: nothing is copied raw here.
        if (auto added = writer.add(entries[i].name, bytes); !added) {
            return std::unexpected(TemplateError::zip(added.error().message()));
        }
    }
    auto finished = writer.finish();
    if (!finished) return std::unexpected(TemplateError::zip(finished.error().message()));
    return std::move(*finished);
}

}  // namespace ondrel::docs
