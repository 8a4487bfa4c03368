// Reading entries: locate the data behind the local header, then stream it through the method's
// decoder while counting output against the declared size, the CRC-32 and the archive's budget.
#include "core/zip/archive.hpp"

#include "core/zip/detail/archive_state.hpp"
#include "core/zip/detail/bytes_le.hpp"
#include "core/zip/detail/decoder.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <zlib.h>

namespace ondrel::zip {

using namespace detail;

namespace detail {

struct EntryState {
    std::shared_ptr<const ArchiveState> archive;
    const Entry* entry = nullptr;
    std::unique_ptr<Decoder> decoder;
    std::uint64_t next_offset = 0;  // of compressed bytes not fetched yet
    std::uint64_t unfetched = 0;
    std::string_view pending;  // fetched, not yet consumed
    std::string scratch;
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    bool done = false;
};

}  // namespace detail

namespace {

// A file source is read in pieces of this size; a memory source hands over the whole entry.
constexpr std::size_t kFileChunk = 256u << 10;
// However large an entry claims to be, no more than this is reserved before bytes arrive.
constexpr std::uint64_t kMaxReservation = 16u << 20;

Result<std::uint64_t, ZipError> locate_data(const ArchiveState& archive, const Entry& e) {
    if (e.is_encrypted()) return std::unexpected(ZipError{ZipError::Kind::Encrypted, "entrada cifrada não suportada"});
    std::string scratch;
    auto header = archive.source->view(e.header_offset, kLocalHeaderSize, scratch);
    if (!header) return std::unexpected(header.error());
    if (load32(header->data()) != kLocalHeaderSig) {
        return std::unexpected(ZipError{ZipError::Kind::Damaged, "cabeçalho local da entrada ausente ou danificado"});
    }
    const std::uint64_t data = e.header_offset + kLocalHeaderSize + load16(header->data() + 26) +
                               load16(header->data() + 28);
    if (data > e.span_end || e.span_end - data < e.compressed_size) {
        return std::unexpected(ZipError{ZipError::Kind::Overlap,
                                        "dados da entrada ultrapassam seu espaço no ZIP — possível ZIP bomb"});
    }
    return data;
}

ZipError size_mismatch(const Entry& e, std::uint64_t produced) {
    return {ZipError::Kind::SizeMismatch,
            fmt::format("tamanho descomprimido ({} bytes) difere do declarado ({} bytes)", produced,
                        e.uncompressed_size)};
}

ZipError over_declared(const Entry& e) {
    return {ZipError::Kind::SizeMismatch,
            fmt::format("dados descomprimidos excedem o tamanho declarado ({} bytes)", e.uncompressed_size)};
}

Result<void, ZipError> charge_budget(const ArchiveState& archive, std::uint64_t n) {
    const std::uint64_t used = archive.budget_used.fetch_add(n, std::memory_order_relaxed) + n;
    if (used <= archive.budget_total) return {};
    return std::unexpected(ZipError{
        ZipError::Kind::BudgetExceeded,
        fmt::format("orçamento total de descompressão do pacote esgotado ({} bytes) — possível ZIP bomb",
                    archive.budget_total)});
}

Result<void, ZipError> fetch(EntryState& s) {
    const Source& source = *s.archive->source;
    const std::size_t n = source.in_memory()
                              ? static_cast<std::size_t>(s.unfetched)
                              : static_cast<std::size_t>(std::min<std::uint64_t>(s.unfetched, kFileChunk));
    auto view = source.view(s.next_offset, n, s.scratch);
    if (!view) return std::unexpected(view.error());
    s.pending = *view;
    s.next_offset += n;
    s.unfetched -= n;
    return {};
}

Result<void, ZipError> finish(EntryState& s) {
    const Entry& e = *s.entry;
    if (s.produced != e.uncompressed_size) return std::unexpected(size_mismatch(e, s.produced));
    if (s.crc != e.crc32) {
        return std::unexpected(ZipError{ZipError::Kind::BadCrc,
                                        fmt::format("CRC-32 não confere (declarado {:08x}, calculado {:08x})",
                                                    e.crc32, s.crc)});
    }
    s.done = true;
    return {};
}

}  // namespace

EntryReader::EntryReader(std::unique_ptr<EntryState> state) : state_(std::move(state)) {}
EntryReader::EntryReader(EntryReader&&) noexcept = default;
EntryReader& EntryReader::operator=(EntryReader&&) noexcept = default;
EntryReader::~EntryReader() = default;

const Entry& EntryReader::entry() const { return *state_->entry; }

Result<std::size_t, ZipError> EntryReader::read(std::span<char> out) {
    EntryState& s = *state_;
    if (s.done || out.empty()) return 0;
    const Entry& e = *s.entry;
    for (;;) {
        if (s.pending.empty() && s.unfetched > 0) {
            if (auto fetched = fetch(s); !fetched) return std::unexpected(fetched.error());
        }
        const bool last = s.unfetched == 0;
        auto step = s.decoder->step(s.pending, out, last);
        if (!step) return std::unexpected(step.error());
        s.pending.remove_prefix(step->consumed);
        if (step->produced > 0) {
            if (step->produced > e.uncompressed_size - std::min(s.produced, e.uncompressed_size)) {
                return std::unexpected(over_declared(e));
            }
            if (auto charged = charge_budget(*s.archive, step->produced); !charged) {
                return std::unexpected(charged.error());
            }
            s.produced += step->produced;
            s.crc = static_cast<std::uint32_t>(
                ::crc32_z(s.crc, reinterpret_cast<const Bytef*>(out.data()), step->produced));
        }
        if (step->finished) {
            if (auto ok = finish(s); !ok) return std::unexpected(ok.error());
            return step->produced;
        }
        if (step->produced > 0) return step->produced;
        if (step->consumed == 0 && (last || !s.pending.empty())) {
            return std::unexpected(corrupt("fluxo truncado"));
        }
    }
}

Result<EntryReader, ZipError> Archive::open_entry(std::size_t index) const {
    const Entry& e = state_->entries.at(index);
    auto data = locate_data(*state_, e);
    if (!data) return std::unexpected(data.error());
    auto decoder = make_decoder(e.method, e.flags, e.uncompressed_size);
    if (!decoder) return std::unexpected(decoder.error());
    auto s = std::make_unique<EntryState>();
    s->archive = state_;
    s->entry = &e;
    s->decoder = std::move(*decoder);
    s->next_offset = *data;
    s->unfetched = e.compressed_size;
    return EntryReader(std::move(s));
}

Result<Prefix, ZipError> Archive::read_up_to(std::size_t index, std::uint64_t cap) const {
    auto reader = open_entry(index);
    if (!reader) return std::unexpected(reader.error());
    const std::uint64_t limit = cap == UINT64_MAX ? cap : cap + 1;
    const std::uint64_t declared = state_->entries[index].uncompressed_size;
    std::string buf;
    std::size_t capacity = static_cast<std::size_t>(std::min({declared, limit, kMaxReservation}));
    // Room for the byte after the declared end, so that a well-formed entry needs no regrowth.
    if (capacity < limit) ++capacity;
    std::size_t len = 0;
    auto grow = [&buf](std::size_t size) {
        buf.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
    };
    grow(capacity);
    bool complete = false;
    while (len < limit) {
        if (len == buf.size()) {
            grow(static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::max<std::size_t>(buf.size() * 2, 64u << 10))));
        }
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size() - len, limit - len));
        auto n = reader->read(std::span<char>(buf.data() + len, room));
        if (!n) return std::unexpected(n.error());
        if (*n == 0) {
            complete = true;
            break;
        }
        len += *n;
    }
    if (!complete) len = static_cast<std::size_t>(cap);
    buf.resize(len);
    return Prefix{std::move(buf), complete};
}

Result<RawData, ZipError> Archive::raw_data(std::size_t index) const {
    const Entry& e = state_->entries.at(index);
    auto data = locate_data(*state_, e);
    if (!data) return std::unexpected(data.error());
    RawData raw;
    auto view = state_->source->view(*data, static_cast<std::size_t>(e.compressed_size), raw.storage);
    if (!view) return std::unexpected(view.error());
    raw.owned = !state_->source->in_memory();
    if (!raw.owned) raw.view = *view;
    return raw;
}

}  // namespace ondrel::zip
