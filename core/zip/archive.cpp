// Opening an archive: find the end record, read the central directory, and check every record
// against the source before anything is decompressed (see archive.hpp for what is checked).
#include "core/zip/archive.hpp"

#include "core/text/quoted.hpp"
#include "core/zip/detail/archive_state.hpp"
#include "core/zip/detail/bytes_le.hpp"
#include "core/zip/detail/names.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <numeric>

namespace ondrel::zip {

using namespace detail;

namespace {

constexpr std::uint64_t kDefaultBudgetFloor = 4ull << 30;
constexpr std::uint64_t kDefaultBudgetRatio = 64;
constexpr std::size_t kMaxCommentSize = 0xffff;

ZipError damaged(std::string_view what) {
    return {ZipError::Kind::Damaged, fmt::format("diretório central do ZIP danificado: {}", what)};
}

ZipError not_zip() {
    return {ZipError::Kind::NotZip,
            "não é um arquivo ZIP (registro de fim do diretório central não encontrado)"};
}

struct EndRecord {
    std::uint64_t position = 0;  // of the (ZIP64) end record: the central directory ends here
    std::uint64_t entries = 0;
    std::uint64_t cd_size = 0;
    std::uint64_t cd_offset = 0;
    bool zip64 = false;
};

// The end record is the last 22 bytes of the archive plus a comment of up to 64 KiB. Scan
// backwards for its signature and take the last one whose comment fits in what follows it.
Result<std::uint64_t, ZipError> find_end_record(const Source& source, std::string& scratch) {
    const std::uint64_t size = source.size();
    if (size < kEndOfCentralDirSize) return std::unexpected(not_zip());
    const std::uint64_t tail = std::min<std::uint64_t>(size, kEndOfCentralDirSize + kMaxCommentSize);
    auto view = source.view(size - tail, static_cast<std::size_t>(tail), scratch);
    if (!view) return std::unexpected(view.error());
    const std::string_view bytes = *view;
    for (std::size_t i = bytes.size() - kEndOfCentralDirSize + 1; i-- > 0;) {
        if (load32(bytes.data() + i) != kEndOfCentralDirSig) continue;
        const std::size_t comment = load16(bytes.data() + i + 20);
        if (i + kEndOfCentralDirSize + comment <= bytes.size()) return size - tail + i;
    }
    return std::unexpected(not_zip());
}

Result<EndRecord, ZipError> read_end_record(const Source& source, std::string& scratch) {
    auto found = find_end_record(source, scratch);
    if (!found) return std::unexpected(found.error());
    auto view = source.view(*found, kEndOfCentralDirSize, scratch);
    if (!view) return std::unexpected(view.error());
    const char* p = view->data();
    const std::uint16_t disk = load16(p + 4);
    const std::uint16_t cd_disk = load16(p + 6);
    const std::uint16_t disk_entries = load16(p + 8);
    EndRecord end{*found, load16(p + 10), load32(p + 12), load32(p + 16), false};
    if (disk != 0 || cd_disk != 0 || disk_entries != end.entries) {
        // A ZIP64 archive may leave these at their maximum; the ZIP64 record decides then.
        if (!(disk == 0xffff || cd_disk == 0xffff)) {
            return std::unexpected(ZipError{ZipError::Kind::MultiDisk,
                                            "ZIP dividido em vários volumes não é suportado"});
        }
    }

    if (*found < kZip64LocatorSize) return end;
    auto loc = source.view(*found - kZip64LocatorSize, kZip64LocatorSize, scratch);
    if (!loc) return std::unexpected(loc.error());
    if (load32(loc->data()) != kZip64LocatorSig) return end;
    const std::uint32_t z64_disk = load32(loc->data() + 4);
    const std::uint64_t z64_offset = load64(loc->data() + 8);
    const std::uint32_t disks = load32(loc->data() + 16);
    if (z64_disk != 0 || disks > 1) {
        return std::unexpected(ZipError{ZipError::Kind::MultiDisk,
                                        "ZIP dividido em vários volumes não é suportado"});
    }
    // The ZIP64 end record normally sits right before its locator; with data prepended to the
    // archive its recorded offset is off by that much, so look there first.
    std::uint64_t z64_pos = *found - kZip64LocatorSize;
    if (z64_pos < kZip64EndSize) return std::unexpected(damaged("registro ZIP64 fora do arquivo"));
    z64_pos -= kZip64EndSize;
    auto rec = source.view(z64_pos, kZip64EndSize, scratch);
    if (!rec) return std::unexpected(rec.error());
    if (load32(rec->data()) != kZip64EndSig) {
        if (z64_offset > *found - kZip64LocatorSize - kZip64EndSize) {
            return std::unexpected(damaged("registro ZIP64 fora do arquivo"));
        }
        z64_pos = z64_offset;
        rec = source.view(z64_pos, kZip64EndSize, scratch);
        if (!rec) return std::unexpected(rec.error());
        if (load32(rec->data()) != kZip64EndSig) {
            return std::unexpected(damaged("registro de fim ZIP64 ausente"));
        }
    }
    const char* r = rec->data();
    if (load32(r + 16) != 0 || load32(r + 20) != 0 || load64(r + 24) != load64(r + 32)) {
        return std::unexpected(ZipError{ZipError::Kind::MultiDisk,
                                        "ZIP dividido em vários volumes não é suportado"});
    }
    return EndRecord{z64_pos, load64(r + 32), load64(r + 40), load64(r + 48), true};
}

// Applies the ZIP64 extended-information field: each value stored as its maximum in the fixed
// record is given there, in the order uncompressed size, compressed size, header offset.
Result<void, ZipError> apply_zip64_extra(Entry& e, std::string_view extra, bool need_usize,
                                         bool need_csize, bool need_offset) {
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        const std::uint16_t id = load16(extra.data() + pos);
        const std::uint16_t size = load16(extra.data() + pos + 2);
        pos += 4;
        if (size > extra.size() - pos) break;
        if (id == 0x0001) {
            std::string_view field = extra.substr(pos, size);
            auto take = [&field](std::uint64_t& value) {
                if (field.size() < 8) return false;
                value = load64(field.data());
                field.remove_prefix(8);
                return true;
            };
            if ((need_usize && !take(e.uncompressed_size)) || (need_csize && !take(e.compressed_size)) ||
                (need_offset && !take(e.header_offset))) {
                return std::unexpected(damaged(fmt::format("campo ZIP64 incompleto em {}", text::quoted(e.name))));
            }
            return {};
        }
        pos += size;
    }
    if (need_usize || need_csize || need_offset) {
        // Sizes of exactly 0xffffffff without a ZIP64 field are taken as they stand (a 4 GiB - 1
        // entry written by an old tool); an offset so large cannot be satisfied in any case.
        if (need_offset) return std::unexpected(damaged(fmt::format("campo ZIP64 ausente em {}", text::quoted(e.name))));
    }
    return {};
}

Result<std::vector<Entry>, ZipError> read_central_directory(std::string_view cd, const EndRecord& end,
                                                            std::uint64_t base) {
    // Each record takes at least 46 bytes, so the count cannot ask for more than the bytes hold.
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(end.entries, cd.size() / kCentralHeaderSize)));
    std::size_t pos = 0;
    while (pos < cd.size()) {
        if (cd.size() - pos < kCentralHeaderSize || load32(cd.data() + pos) != kCentralHeaderSig) {
            return std::unexpected(damaged(fmt::format("registro {} inválido", entries.size())));
        }
        const char* p = cd.data() + pos;
        const std::size_t name_len = load16(p + 28);
        const std::size_t extra_len = load16(p + 30);
        const std::size_t comment_len = load16(p + 32);
        if (cd.size() - pos - kCentralHeaderSize < name_len + extra_len + comment_len) {
            return std::unexpected(damaged(fmt::format("registro {} ultrapassa o diretório", entries.size())));
        }
        const std::string_view stored = cd.substr(pos + kCentralHeaderSize, name_len);
        const std::string_view extra = cd.substr(pos + kCentralHeaderSize + name_len, extra_len);

        Entry e;
        e.version_made_by = load16(p + 4);
        e.flags = load16(p + 8);
        e.method = load16(p + 10);
        e.dos_time = load16(p + 12);
        e.dos_date = load16(p + 14);
        e.crc32 = load32(p + 16);
        e.compressed_size = load32(p + 20);
        e.uncompressed_size = load32(p + 24);
        e.external_attributes = load32(p + 38);
        e.header_offset = load32(p + 42);
        auto name = decode_entry_name(stored, e.flags, e.version_made_by, extra);
        if (!name) {
            return std::unexpected(ZipError{ZipError::Kind::BadName,
                                            fmt::format("nome da entrada {} do ZIP não é UTF-8 válido", entries.size())});
        }
        e.name = std::move(*name);
        auto z64 = apply_zip64_extra(e, extra, e.uncompressed_size == 0xffffffffu,
                                     e.compressed_size == 0xffffffffu, e.header_offset == 0xffffffffu);
        if (!z64) return std::unexpected(z64.error());
        if (e.header_offset > UINT64_MAX - base) return std::unexpected(damaged("deslocamento inválido"));
        e.header_offset += base;
        entries.push_back(std::move(e));
        pos += kCentralHeaderSize + name_len + extra_len + comment_len;
    }
    // Writers that pass 65,535 entries without ZIP64 keep only the low 16 bits of the count.
    const std::uint64_t found = entries.size();
    if (found != end.entries && (end.zip64 || (found & 0xffff) != end.entries)) {
        return std::unexpected(damaged(fmt::format("{} entradas declaradas, {} encontradas", end.entries, found)));
    }
    return entries;
}

// Names must be unique (readers that pick different duplicates disagree about the content) and
// entries must not share bytes: overlapping entries are how small archives expand without bound.
Result<void, ZipError> check_layout(std::vector<Entry>& entries, std::uint64_t cd_start) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].header_offset < entries[b].header_offset;
    });
    for (std::size_t k = 0; k < order.size(); ++k) {
        Entry& e = entries[order[k]];
        e.span_end = k + 1 < order.size() ? entries[order[k + 1]].header_offset : cd_start;
        const std::uint64_t room = e.span_end > e.header_offset ? e.span_end - e.header_offset : 0;
        if (room < kLocalHeaderSize || room - kLocalHeaderSize < e.compressed_size) {
            const std::string other = k + 1 < order.size() ? text::quoted(entries[order[k + 1]].name)
                                                           : std::string("o diretório central");
            return std::unexpected(ZipError{
                ZipError::Kind::Overlap,
                fmt::format("entradas sobrepostas no ZIP ({} e {}) — possível ZIP bomb", text::quoted(e.name), other)});
        }
    }
    return {};
}

}  // namespace

bool Entry::is_encrypted() const {
    constexpr std::uint16_t kAesMethod = 99;
    return (flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 || method == kAesMethod;
}

Archive::Archive(std::shared_ptr<ArchiveState> state) : state_(std::move(state)) {}

Result<Archive, ZipError> Archive::open_source(std::shared_ptr<const Source> source, ArchiveLimits limits) {
    std::string scratch;
    auto end = read_end_record(*source, scratch);
    if (!end) return std::unexpected(end.error());
    if (end->cd_size > end->position || end->cd_offset > end->position - end->cd_size) {
        return std::unexpected(damaged("diretório central fora do arquivo"));
    }
    // Bytes prepended to the archive (a self-extractor stub) shift every recorded offset by the
    // same amount: the central directory must end where the end record begins.
    const std::uint64_t cd_start = end->position - end->cd_size;
    const std::uint64_t base = cd_start - end->cd_offset;
    auto cd = source->view(cd_start, static_cast<std::size_t>(end->cd_size), scratch);
    if (!cd) return std::unexpected(cd.error());
    auto entries = read_central_directory(*cd, *end, base);
    if (!entries) return std::unexpected(entries.error());
    auto layout = check_layout(*entries, cd_start);
    if (!layout) return std::unexpected(layout.error());

    auto state = std::make_shared<ArchiveState>();
    state->source = std::move(source);
    state->entries = std::move(*entries);
    state->by_name.reserve(state->entries.size());
    for (std::size_t i = 0; i < state->entries.size(); ++i) {
        const auto [it, inserted] = state->by_name.emplace(state->entries[i].name, i);
        if (!inserted) {
            return std::unexpected(ZipError{ZipError::Kind::DuplicateName,
                                            fmt::format("nome de entrada duplicado no ZIP: {}", text::quoted(state->entries[i].name))});
        }
    }
    const std::uint64_t size = state->source->size();
    state->budget_total = limits.total_budget != 0
                              ? limits.total_budget
                              : std::max(kDefaultBudgetFloor,
                                         size > UINT64_MAX / kDefaultBudgetRatio ? UINT64_MAX : size * kDefaultBudgetRatio);
    return Archive(std::move(state));
}

Result<Archive, ZipError> Archive::open(std::shared_ptr<const std::string> bytes, ArchiveLimits limits) {
    return open_source(memory_source(std::move(bytes)), limits);
}

Result<Archive, ZipError> Archive::open_view(std::string_view bytes, ArchiveLimits limits) {
    return open_source(borrowed_source(bytes), limits);
}

Result<Archive, ZipError> Archive::open_file(const std::filesystem::path& path, ArchiveLimits limits) {
    auto source = file_source(path);
    if (!source) return std::unexpected(source.error());
    return open_source(std::move(*source), limits);
}

std::span<const Entry> Archive::entries() const { return state_->entries; }

std::optional<std::size_t> Archive::find(std::string_view name) const {
    const auto it = state_->by_name.find(name);
    if (it == state_->by_name.end()) return std::nullopt;
    return it->second;
}

std::uint64_t Archive::budget_left() const {
    const std::uint64_t used = state_->budget_used.load(std::memory_order_relaxed);
    return used >= state_->budget_total ? 0 : state_->budget_total - used;
}

}  // namespace ondrel::zip
