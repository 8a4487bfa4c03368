// Package rewriting shared by every save stage; see zip_patch.hpp for the guarantees.
#include "docs/package/zip_patch.hpp"

#include <unordered_map>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"

namespace ondrel::docs {

zip::Method compression_for_entry(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return zip::Method::Deflate;
    const std::string_view ext = name.substr(dot + 1);
    for (std::string_view stored : {"png", "jpg", "gif", "jpeg", "jfif", "webp"}) {
        if (text::equals_ignoring_ascii_case(ext, stored)) return zip::Method::Stored;
    }
    return zip::Method::Deflate;
}

Result<std::string, zip::PackageReadError> read_docx_entry(const zip::Archive& archive,
                                                           std::string_view name) {
    return zip::read_zip_entry(archive, name);
}

EntryList::EntryList(const zip::Archive& archive) : archive_(&archive) {
    const auto entries = archive.entries();
    entries_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) entries_.push_back({entries[i].name, i, {}, {}});
}

std::optional<std::size_t> EntryList::find(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name) return i;
    }
    return std::nullopt;
}

Result<const std::string*, zip::ZipError> EntryList::content(std::size_t i) {
    Item& item = entries_[i];
    if (item.replacement) return &*item.replacement;
    if (!item.original) {
        auto read = archive_->read_up_to(*item.source, zip::kEntryCeiling);
        if (!read) return std::unexpected(read.error());
        if (!read->complete) {
            return std::unexpected(zip::ZipError{zip::ZipError::Kind::TooLarge,
                                                 "entrada " + item.name + " excede o teto de descompressão"});
        }
        item.original = std::move(read->bytes);
    }
    return &*item.original;
}

void EntryList::replace(std::size_t i, std::string bytes) { entries_[i].replacement = std::move(bytes); }

void EntryList::rename(std::size_t i, std::string name) { entries_[i].name = std::move(name); }

void EntryList::append(std::string name, std::string bytes) {
    entries_.push_back({std::move(name), std::nullopt, std::nullopt, std::move(bytes)});
}

void EntryList::upsert(std::string_view name, std::string bytes) {
    if (const auto i = find(name)) return replace(*i, std::move(bytes));
    append(std::string(name), std::move(bytes));
}

void EntryList::remove(std::size_t i) { entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i)); }

// An input entry whose content the stage left as it was; its raw copy is exact.
Result<bool, zip::ZipError> EntryList::unchanged(Item& item) {
    if (!item.source) return false;
    if (!item.replacement) return true;
    if (!item.original) {
        auto read = archive_->read_up_to(*item.source, zip::kEntryCeiling);
        if (!read) return std::unexpected(read.error());
        if (!read->complete) return false;
        item.original = std::move(read->bytes);
    }
    return *item.replacement == *item.original;
}

Result<std::string, zip::ZipError> patch_package(std::string_view package, const PackagePass& pass,
                                                 const time::Clock& clock) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(archive.error());
    EntryList list(*archive);
    auto changed = pass(list);
    if (!changed) return std::unexpected(changed.error());
    if (!*changed) return std::string(package);

    zip::Writer out(clock);  // one time for every entry written anew
    out.reserve(package.size());
    for (auto& item : list.entries_) {
        auto same = list.unchanged(item);
        if (!same) return std::unexpected(same.error());
        if (*same) {
            if (auto ok = out.add_raw(*archive, *item.source, item.name); !ok) return std::unexpected(ok.error());
            continue;
        }
        const std::string& bytes = item.replacement ? *item.replacement : *item.original;
        if (auto ok = out.add(item.name, bytes, {.method = compression_for_entry(item.name)}); !ok) {
            return std::unexpected(ok.error());
        }
    }
    return out.finish();
}

Result<std::string, zip::ZipError> patch_package(std::string_view package, const PackagePass& pass) {
    return patch_package(package, pass, time::system_clock());
}

Result<std::string, std::string> patch_package_text(std::string_view package, const TextPackagePass& pass,
                                                    std::string_view zip_error_prefix) {
    std::optional<std::string> failure;
    auto written = patch_package(package, [&](EntryList& entries) -> Result<bool, zip::ZipError> {
        auto changed = pass(entries);
        if (!changed) {
            failure = std::move(changed.error());
            return false;
        }
        return *changed;
    });
    if (failure) return std::unexpected(std::move(*failure));
    if (!written) return std::unexpected(std::string(zip_error_prefix) + written.error().message());
    return std::move(*written);
}

EntrySelection exact_entry(std::string name) {
    return [name = std::move(name)](std::string_view candidate) { return candidate == name; };
}

Result<std::string, zip::ZipError> patch_zip_entry(std::string_view package,
                                                   const EntrySelection& selection,
                                                   const EntryTransform& transform) {
    return patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        bool changed = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!selection(list.name(i))) continue;
            auto bytes = list.content(i);
            if (!bytes) return std::unexpected(bytes.error());
            auto text = text::is_valid_utf8(**bytes) ? std::optional<std::string>() : text::to_utf8_lossy(**bytes);
            auto result = transform(text ? std::string_view(*text) : std::string_view(**bytes));
            if (!result) continue;
            list.replace(i, std::move(*result));
            changed = true;
        }
        return changed;
    });
}

}  // namespace ondrel::docs
