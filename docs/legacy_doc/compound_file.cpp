#include "docs/legacy_doc/compound_file.hpp"

#include <algorithm>
#include <cstring>

#include "core/text/ascii.hpp"

namespace ondrel::docs::legacy_doc {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::string_view kSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

}  // namespace

Result<CompoundFile, std::string> CompoundFile::open(std::string_view bytes) {
    if (bytes.size() < 512 || bytes.substr(0, 8) != kSignature) {
        return std::unexpected(std::string("assinatura de Compound File ausente"));
    }
    CompoundFile file(bytes);
    const std::uint16_t major = u16(bytes, 0x1A);
    const std::uint16_t shift = u16(bytes, 0x1E);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) {
        return std::unexpected("versão de Compound File não suportada: " + std::to_string(major));
    }
    if (u16(bytes, 0x20) != 6) return std::unexpected(std::string("tamanho de mini setor inválido"));
    file.sector_size_ = 1U << shift;
    if (bytes.size() < file.sector_size_) return std::unexpected(std::string("arquivo menor que o cabeçalho"));
    file.sector_count_ = (bytes.size() - file.sector_size_ + file.sector_size_ - 1) / file.sector_size_;
    file.mini_cutoff_ = u32(bytes, 0x38);

    // FAT sector ids: 109 in the header, the rest in the DIFAT chain.
    const std::uint32_t fat_sectors = u32(bytes, 0x2C);
    if (fat_sectors > file.sector_count_) return std::unexpected(std::string("número de setores FAT fora do arquivo"));
    std::vector<std::uint32_t> fat_ids;
    for (std::size_t i = 0; i < 109 && fat_ids.size() < fat_sectors; ++i) fat_ids.push_back(u32(bytes, 0x4C + 4 * i));
    std::uint32_t difat = u32(bytes, 0x44);
    const std::size_t per_difat = file.sector_size_ / 4 - 1;
    for (std::uint64_t steps = 0; fat_ids.size() < fat_sectors; ++steps) {
        if (difat >= file.sector_count_ || steps >= file.sector_count_) {
            return std::unexpected(std::string("cadeia DIFAT fora do arquivo ou em ciclo"));
        }
        const std::size_t base = (static_cast<std::size_t>(difat) + 1) * file.sector_size_;
        if (base + file.sector_size_ > bytes.size()) return std::unexpected(std::string("setor DIFAT truncado"));
        for (std::size_t i = 0; i < per_difat && fat_ids.size() < fat_sectors; ++i) fat_ids.push_back(u32(bytes, base + 4 * i));
        difat = u32(bytes, base + 4 * per_difat);
    }
    for (std::uint32_t id : fat_ids) {
        const std::size_t base = (static_cast<std::size_t>(id) + 1) * file.sector_size_;
        if (id >= file.sector_count_ || base + file.sector_size_ > bytes.size()) {
            return std::unexpected(std::string("setor FAT fora do arquivo"));
        }
        for (std::size_t i = 0; i < file.sector_size_ / 4; ++i) file.fat_.push_back(u32(bytes, base + 4 * i));
    }

    // The directory, 128 bytes an entry.
    auto dir_chain = file.chain(u32(bytes, 0x30), file.fat_, file.sector_count_);
    if (!dir_chain) return std::unexpected("diretório: " + dir_chain.error());
    for (std::uint32_t sector : *dir_chain) {
        const std::size_t base = (static_cast<std::size_t>(sector) + 1) * file.sector_size_;
        for (std::size_t at = base; at + 128 <= base + file.sector_size_ && at + 128 <= bytes.size(); at += 128) {
            DirectoryEntry entry;
            const std::size_t length = std::min<std::size_t>(u16(bytes, at + 64), 64);
            for (std::size_t c = 0; c + 1 < length; c += 2) {
                const std::uint16_t unit = u16(bytes, at + c);
                if (unit == 0) break;
                entry.name.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
            }
            entry.type = static_cast<std::uint8_t>(bytes[at + 66]);
            entry.start = u32(bytes, at + 116);
            entry.size = major == 3 ? u32(bytes, at + 120) : static_cast<std::uint64_t>(u32(bytes, at + 120)) | static_cast<std::uint64_t>(u32(bytes, at + 124)) << 32;
            file.directory_.push_back(std::move(entry));
        }
    }
    if (file.directory_.empty() || file.directory_[0].type != 5) {
        return std::unexpected(std::string("diretório sem a entrada raiz"));
    }
    // The mini stream lives in the root entry's chain; its FAT in a chain of its own.
    const auto& root = file.directory_[0];
    if (root.size > 0 && root.start != kEndOfChain) {
        auto mini = file.read_chain(root.start, root.size);
        if (!mini) return std::unexpected("mini stream: " + mini.error());
        file.mini_stream_ = std::move(*mini);
        const std::uint32_t mini_fat_start = u32(bytes, 0x3C);
        if (mini_fat_start != kEndOfChain && mini_fat_start != kFreeSector) {
            auto mini_fat_chain = file.chain(mini_fat_start, file.fat_, file.sector_count_);
            if (!mini_fat_chain) return std::unexpected("mini FAT: " + mini_fat_chain.error());
            for (std::uint32_t sector : *mini_fat_chain) {
                const std::size_t base = (static_cast<std::size_t>(sector) + 1) * file.sector_size_;
                for (std::size_t i = 0; i < file.sector_size_ / 4; ++i) file.mini_fat_.push_back(u32(bytes, base + 4 * i));
            }
        }
    }
    return file;
}

Result<std::vector<std::uint32_t>, std::string> CompoundFile::chain(std::uint32_t start,
                                                                     const std::vector<std::uint32_t>& table,
                                                                     std::uint64_t limit) const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t id = start; id != kEndOfChain;) {
        if (id >= table.size() || id >= limit) return std::unexpected("setor " + std::to_string(id) + " fora do arquivo");
        if (out.size() >= limit) return std::unexpected(std::string("cadeia de setores em ciclo"));
        out.push_back(id);
        id = table[id];
    }
    return out;
}

Result<std::string, std::string> CompoundFile::read_chain(std::uint32_t start, std::uint64_t size) const {
    auto sectors = chain(start, fat_, sector_count_);
    if (!sectors) return std::unexpected(sectors.error());
    std::string out;
    for (std::uint32_t sector : *sectors) {
        if (out.size() >= size) break;
        const std::size_t base = (static_cast<std::size_t>(sector) + 1) * sector_size_;
        const std::size_t take = std::min<std::size_t>({sector_size_, bytes_.size() - std::min(base, bytes_.size()),
                                                        static_cast<std::size_t>(size - out.size())});
        out.append(bytes_.substr(std::min(base, bytes_.size()), take));
    }
    if (out.size() < size) return std::unexpected(std::string("stream maior que a sua cadeia de setores"));
    return out;
}

Result<std::optional<std::string>, std::string> CompoundFile::read_stream(std::string_view name) const {
    for (const DirectoryEntry& entry : directory_) {
        if (entry.type != 2 || !text::equals_ignoring_ascii_case(entry.name, name)) continue;
        if (entry.size >= mini_cutoff_) {
            auto bytes = read_chain(entry.start, entry.size);
            if (!bytes) return std::unexpected(bytes.error());
            return std::optional<std::string>(std::move(*bytes));
        }
        const std::uint64_t mini_sectors = mini_stream_.size() / 64;
        auto sectors = chain(entry.start, mini_fat_, mini_sectors);
        if (!sectors) return std::unexpected("mini stream: " + sectors.error());
        std::string out;
        for (std::uint32_t sector : *sectors) {
            if (out.size() >= entry.size) break;
            out.append(std::string_view(mini_stream_).substr(static_cast<std::size_t>(sector) * 64,
                                                             std::min<std::uint64_t>(64, entry.size - out.size())));
        }
        if (out.size() < entry.size) return std::unexpected(std::string("stream maior que a sua cadeia de mini setores"));
        return std::optional<std::string>(std::move(out));
    }
    return std::optional<std::string>();
}

}  // namespace ondrel::docs::legacy_doc
