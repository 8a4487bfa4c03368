#pragma once
// ZIP reader: every OOXML, plug-in and extension package is opened through this.
//
//   auto zip = Archive::open(std::make_shared<const std::string>(bytes));   // or open_file(path)
//   for (const Entry& e : zip->entries()) ...           // central-directory order
//   auto i = zip->find("xl/workbook.xml");               // exact, case-sensitive byte match
//   auto part = zip->read_up_to(*i, 1 << 30);            // whole entry unless it passes the cap
//   auto reader = zip->open_entry(*i);                   // streaming: reader->read(buffer)
//
// What opening checks (so that reading code behind it can stay plain): the end record (ZIP64
// included) and the central directory lie inside the source; a single-volume archive; every
// record in bounds; names decoded to UTF-8 (the UTF-8 flag, else Info-ZIP's Unicode path field,
// else CP437) and unique; entries that do not overlap each other or the central directory.
//
// What reading checks: the local header; no encryption; a supported method (stored, deflate,
// bzip2, LZMA, zstd, XZ); the entry's data inside its own span; at most the declared size of
// output (a stream that runs on is refused as soon as it passes it), then the exact declared size
// and the CRC-32 at the end. The declared size is never trusted for an allocation beyond 16 MiB.
//
// Every byte decompressed through an archive counts against one total budget shared by all
// copies of that Archive (a crafted package must not exhaust memory through many entries that
// each stay under a per-entry ceiling). Readers that run in parallel may share one Archive:
// all its read operations are const and thread-safe.
#include "core/result.hpp"
#include "core/zip/zip_error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::zip {

enum class Method : std::uint16_t {
    Stored = 0,
    Deflate = 8,
    Bzip2 = 12,
    Lzma = 14,
    Zstd = 93,
    Xz = 95,
};

// One central-directory record, with ZIP64 values already applied and offsets made absolute.
struct Entry {
    std::string name;  // UTF-8, exactly as stored apart from the CP437 decoding
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;  // as declared; checked while reading
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::uint16_t version_made_by = 0;
    std::uint32_t external_attributes = 0;
    std::uint64_t header_offset = 0;  // local header
    std::uint64_t span_end = 0;       // next local header or the central directory

    bool is_directory() const { return !name.empty() && name.back() == '/'; }
    bool is_encrypted() const;
};

struct ArchiveLimits {
    // Decompressed bytes that all reads through the archive may produce together. 0 picks the
    // default: the larger of 4 GiB and 64 times the archive's size.
    std::uint64_t total_budget = 0;
};

struct Prefix {
    std::string bytes;
    bool complete = false;  // true when bytes hold the whole entry
};

// Compressed bytes of one entry, for copying it into another archive without recompressing.
struct RawData {
    std::string_view view;  // into the archive's memory, when it reads from memory
    std::string storage;    // the bytes read, when it reads from a file
    bool owned = false;
    std::string_view bytes() const { return owned ? std::string_view(storage) : view; }
};

namespace detail {
struct ArchiveState;
struct EntryState;
class Source;
}  // namespace detail

// Streams one entry's decompressed bytes. Moves, does not copy.
class EntryReader {
public:
    EntryReader(EntryReader&&) noexcept;
    EntryReader& operator=(EntryReader&&) noexcept;
    ~EntryReader();

    // Writes up to out.size() bytes; 0 means the entry ended and its size and CRC-32 matched.
    Result<std::size_t, ZipError> read(std::span<char> out);
    const Entry& entry() const;

private:
    friend class Archive;
    explicit EntryReader(std::unique_ptr<detail::EntryState> state);
    std::unique_ptr<detail::EntryState> state_;
};

class Archive {
public:
    // Shares the bytes; they stay alive as long as any copy of the archive.
    static Result<Archive, ZipError> open(std::shared_ptr<const std::string> bytes,
                                          ArchiveLimits limits = {});
    // The caller keeps the bytes alive for as long as the archive and its readers live.
    static Result<Archive, ZipError> open_view(std::string_view bytes, ArchiveLimits limits = {});
    // Reads the file on demand (positioned reads); nothing but the directory is loaded.
    static Result<Archive, ZipError> open_file(const std::filesystem::path& path,
                                               ArchiveLimits limits = {});

    std::span<const Entry> entries() const;
    std::optional<std::size_t> find(std::string_view name) const;

    // Checks that the entry can be read (local header, method, encryption, span) and starts it.
    Result<EntryReader, ZipError> open_entry(std::size_t index) const;
    // At most cap bytes of the entry; complete tells whether that is all of it. Decompresses no
    // more than cap + 1 bytes. The CRC-32 is checked whenever the whole entry was read.
    Result<Prefix, ZipError> read_up_to(std::size_t index, std::uint64_t cap) const;
    Result<RawData, ZipError> raw_data(std::size_t index) const;

    std::uint64_t budget_left() const;

private:
    explicit Archive(std::shared_ptr<detail::ArchiveState> state);
    static Result<Archive, ZipError> open_source(std::shared_ptr<const detail::Source> source,
                                                 ArchiveLimits limits);
    std::shared_ptr<detail::ArchiveState> state_;
};

}  // namespace ondrel::zip
