#pragma once
// ZIP writer: builds a whole archive in memory, entries in the order they are added.
//
//   zip::Writer out(clock);                       // one modification time for every entry
//   out.add("[Content_Types].xml", xml);         // deflate at level 6
//   out.add("mimetype", text, {.method = zip::Method::Stored});
//   out.add_raw(source, index, "xl/media/image1.png");   // compressed bytes copied as they are
//   auto bytes = out.finish();                   // central directory and end record
//
// Names are written as UTF-8 with the UTF-8 flag set; a name added twice is refused. No ZIP64
// is written: an entry, an offset or a directory of 4 GiB or more, or more than 65,534 entries,
// is refused with a clear error. A refused add leaves the archive as it was before it.
#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/zip_error.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ondrel::time {
class Clock;
struct UtcTime;
}  // namespace ondrel::time

namespace ondrel::zip {

struct EntryOptions {
    Method method = Method::Deflate;  // Stored or Deflate
    int level = 6;                    // deflate level, 1 to 9
};

class Writer {
public:
    // The modification time of every entry: the clock is read once, here. A time outside what
    // MS-DOS dates can hold (before 1980 or after 2107) becomes 1980-01-01 00:00.
    explicit Writer(const time::Clock& clock);
    explicit Writer(time::UtcTime modified);

    void reserve(std::size_t bytes) { out_.reserve(bytes); }
    bool contains(std::string_view name) const { return names_.contains(name); }

    Result<void, ZipError> add(std::string_view name, std::string_view data, EntryOptions options = {});
    // Copies the entry's compressed bytes with its method, CRC-32, sizes and modification time.
    Result<void, ZipError> add_raw(const Archive& from, std::size_t index, std::string_view name);
    // Appends the central directory and the end record and hands the archive over; the writer
    // is empty afterwards.
    Result<std::string, ZipError> finish();

    // The fields of one entry's headers.
    struct Record {
        std::uint16_t method;
        std::uint16_t flags;
        std::uint16_t dos_time;
        std::uint16_t dos_date;
        std::uint32_t crc;
        std::uint64_t compressed;
        std::uint64_t uncompressed;
    };

private:
    Result<void, ZipError> check_new(std::string_view name, const Record& r) const;
    void put_local_header(std::string_view name, const Record& r);
    void put_central_record(std::string_view name, const Record& r, std::uint64_t offset);

    std::string out_;
    std::string central_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_set<std::string, NameHash, std::equal_to<>> names_;
    std::size_t count_ = 0;
    std::uint16_t dos_time_ = 0;
    std::uint16_t dos_date_ = 0;
};

}  // namespace ondrel::zip
