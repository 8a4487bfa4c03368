#include "sheets/writer/package_entries.hpp"

#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"
#include "sheets/detail/utf8_check.hpp"

namespace ondrel::sheets::writer {

PackageEntries::PackageEntries(PackageEntries&&) noexcept = default;
PackageEntries& PackageEntries::operator=(PackageEntries&&) noexcept = default;
PackageEntries::~PackageEntries() = default;

std::expected<PackageEntries, PostProcessError> PackageEntries::read(std::string bytes) {
    PackageEntries out;
    out.source_bytes_ = std::move(bytes);
    auto archive = zip::Archive::open_view(out.source_bytes_);
    if (!archive) return std::unexpected(PostProcessError{PostProcessError::Open{archive.error().message()}});
    out.archive_ = std::make_unique<zip::Archive>(std::move(*archive));
    const auto entries = out.archive_->entries();
    out.items_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) out.items_.push_back(Item{entries[i].name, i, std::nullopt, false});
    return out;
}

std::vector<std::string> PackageEntries::names() const {
    std::vector<std::string> out;
    for (const Item& item : items_) out.push_back(item.name);
    return out;
}

PackageEntries::Item* PackageEntries::find(std::string_view name) {
    for (Item& item : items_)
        if (item.name == name) return &item;
    return nullptr;
}

bool PackageEntries::contains(std::string_view name) const {
    for (const Item& item : items_)
        if (item.name == name) return true;
    return false;
}

std::expected<void, PostProcessError> PackageEntries::inflate(Item& item) {
    if (item.bytes) return {};
    auto content = archive_->read_up_to(*item.source, archive_->entries()[*item.source].uncompressed_size);
    if (!content) return std::unexpected(PostProcessError{PostProcessError::ReadEntry{item.name, content.error().message()}});
    item.bytes = std::move(content->bytes);
    return {};
}

std::expected<const std::string*, PostProcessError> PackageEntries::bytes(std::string_view name) {
    Item* item = find(name);
    if (item == nullptr) return nullptr;
    if (auto ok = inflate(*item); !ok) return std::unexpected(ok.error());
    return &*item->bytes;
}

std::expected<std::string*, PostProcessError> PackageEntries::text(std::string_view name) {
    Item* item = find(name);
    if (item == nullptr) return nullptr;
    if (auto ok = inflate(*item); !ok) return std::unexpected(ok.error());
    if (detail::utf8_error(*item->bytes)) return std::unexpected(PostProcessError{PostProcessError::NotUtf8{item->name}});
    // The caller may edit what it gets: from now on the entry is written from these bytes.
    item->edited = true;
    return &*item->bytes;
}

bool PackageEntries::remove(std::string_view name) {
    return std::erase_if(items_, [&](const Item& item) { return item.name == name; }) > 0;
}

void PackageEntries::put(std::string_view name, std::string bytes) {
    if (Item* item = find(name)) {
        item->bytes = std::move(bytes);
        item->edited = true;
        return;
    }
    items_.push_back(Item{std::string(name), std::nullopt, std::move(bytes), true});
}

std::expected<std::string, PostProcessError> PackageEntries::write() const {
    zip::Writer out(time::system_clock());
    std::size_t total = 0;
    for (const Item& item : items_) total += item.bytes ? item.bytes->size() : 0;
    out.reserve(4096 + total / 4);
    for (const Item& item : items_) {
        auto added = item.edited || !item.source ? out.add(item.name, item.bytes ? *item.bytes : std::string_view{})
                                                 : out.add_raw(*archive_, *item.source, item.name);
        if (!added)
            return std::unexpected(PostProcessError{PostProcessError::WriteEntry{item.name, added.error().message()}});
    }
    auto bytes = out.finish();
    if (!bytes) return std::unexpected(PostProcessError{PostProcessError::Finish{bytes.error().message()}});
    return std::move(*bytes);
}

}  // namespace ondrel::sheets::writer
