#pragma once
// Where an archive's bytes come from: memory (shared or borrowed) or a file read by position.
#include "core/result.hpp"
#include "core/zip/zip_error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ondrel::zip::detail {

class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // The bytes [offset, offset + length), which the caller has checked lie inside size(). A
    // memory source answers with a view of its own bytes; a file source reads into scratch.
    virtual Result<std::string_view, ZipError> view(std::uint64_t offset, std::size_t length,
                                                    std::string& scratch) const = 0;
    // True when view() never copies, so a whole compressed entry can be handed over at once.
    virtual bool in_memory() const = 0;
};

std::shared_ptr<const Source> memory_source(std::shared_ptr<const std::string> bytes);
std::shared_ptr<const Source> borrowed_source(std::string_view bytes);
Result<std::shared_ptr<const Source>, ZipError> file_source(const std::filesystem::path& path);

}  // namespace ondrel::zip::detail
