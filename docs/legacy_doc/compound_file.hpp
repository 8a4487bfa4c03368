#pragma once
// A reader of compound files (the container of legacy binary office documents): versions 3
// (512-byte sectors) and 4 (4096-byte sectors), the DIFAT, FAT, directory and mini stream.
// The file is hostile input: every sector id is checked against the sector count, and every
// chain is bounded by that count, so a cycle or an id out of range is an error, never a hang or
// a read outside the bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondrel::docs::legacy_doc {

class CompoundFile {
public:
    // Fails with the reason, in Portuguese.
    static Result<CompoundFile, std::string> open(std::string_view bytes);

    // The stream of that name anywhere in the directory (names compared ignoring ASCII case, as
    // the format does); nothing when absent, the reason when its chain is broken.
    Result<std::optional<std::string>, std::string> read_stream(std::string_view name) const;

private:
    struct DirectoryEntry {
        std::string name;  // ASCII letters as stored, other characters as '?'
        std::uint8_t type = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    explicit CompoundFile(std::string_view bytes) : bytes_(bytes) {}
    Result<std::vector<std::uint32_t>, std::string> chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                                          std::uint64_t limit) const;
    Result<std::string, std::string> read_chain(std::uint32_t start, std::uint64_t size) const;

    std::string_view bytes_;
    std::uint32_t sector_size_ = 512;
    std::uint64_t sector_count_ = 0;
    std::uint32_t mini_cutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    std::string mini_stream_;
    std::vector<DirectoryEntry> directory_;
};

}  // namespace ondrel::docs::legacy_doc
