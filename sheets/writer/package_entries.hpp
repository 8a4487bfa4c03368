#pragma once
// The written package as a list of entries in archive order, for the steps that edit it after the
// library. Entries stay compressed until a step opens one; entries no step touched are copied
// into the new package as they are, so a step that edits the styles never re-deflates a large
// sheet.
#include "sheets/errors.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::zip {
class Archive;
}

namespace ondrel::sheets::writer {

class PackageEntries {
public:
    static std::expected<PackageEntries, PostProcessError> read(std::string bytes);
    PackageEntries(PackageEntries&&) noexcept;
    PackageEntries& operator=(PackageEntries&&) noexcept;
    ~PackageEntries();

    std::vector<std::string> names() const;
    bool contains(std::string_view name) const;
    // The entry's text, inflated on first use; NotUtf8 when it is not UTF-8, none when absent.
    std::expected<std::string*, PostProcessError> text(std::string_view name);
    // The entry's bytes whatever they hold, inflated on first use; none when absent.
    std::expected<const std::string*, PostProcessError> bytes(std::string_view name);
    // Replaces the entry's bytes, or appends a new entry.
    void put(std::string_view name, std::string bytes);
    // Leaves the entry out of the new package; false when there is none of that name.
    bool remove(std::string_view name);
    // The new package, in entry order.
    std::expected<std::string, PostProcessError> write() const;

private:
    struct Item {
        std::string name;
        std::optional<std::size_t> source;  // index in the unpacked package, while untouched
        std::optional<std::string> bytes;   // inflated (and perhaps edited) content
        bool edited = false;
    };
    PackageEntries() = default;
    Item* find(std::string_view name);
    std::expected<void, PostProcessError> inflate(Item& item);
    std::string source_bytes_;
    std::unique_ptr<zip::Archive> archive_;
    std::vector<Item> items_;
};

}  // namespace ondrel::sheets::writer
