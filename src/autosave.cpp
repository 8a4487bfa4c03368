#include "src/autosave.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>

#include "core/fs/atomic_write.hpp"
#include "core/fs/private_folder.hpp"
#include "core/hash/sha256.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "src/dir_entries.hpp"

namespace ondrel::app::autosave {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "ondrel_lib::autosave";
constexpr std::string_view kMarker = ".autosave";
constexpr std::size_t kTagDigits = 16;
constexpr std::size_t kMaxFileName = 255;  // bytes, NAME_MAX of the usual Linux file systems

// The last component of a path as the front end sends it: Windows or POSIX separators, trailing
// separators ignored. None for an empty component, "." or "..".
std::optional<std::string_view> file_name_of(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    const std::size_t cut = path.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

struct BaseAndExtension {
    std::string base;
    std::string extension;
};

// The document's stem and extension when both are usable, else "untitled" and the module's
// default; an imposed extension replaces the extension in both cases.
BaseAndExtension name_parts(std::string_view module, std::optional<std::string_view> document_path,
                            std::optional<std::string_view> extension_override) {
    BaseAndExtension parts{std::string(kUntitled), std::string(default_extension(module))};
    if (document_path && !text::trim(*document_path).empty()) {
        if (auto name = file_name_of(*document_path)) {
            const std::size_t dot = name->rfind('.');
            // No dot, or only a leading one (".profile"): no extension.
            if (dot != std::string_view::npos && dot != 0) {
                const std::string_view stem = name->substr(0, dot);
                const std::string_view ext = name->substr(dot + 1);
                // A NUL would end the name early at the system call: such a name is not usable.
                const bool usable = !stem.empty() && !ext.empty() && text::is_valid_utf8(*name) &&
                                    name->find('\0') == std::string_view::npos;
                if (usable) parts = {std::string(stem), std::string(ext)};
            }
        }
    }
    if (extension_override) parts.extension = std::string(*extension_override);
    return parts;
}

// The longest prefix of `text` of at most `bytes` bytes that ends on a character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// An optional "+", then decimal digits, within 64 bits.
std::optional<std::uint64_t> parse_timestamp(std::string_view digits) {
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool is_tag(std::string_view text) {
    return text.size() == kTagDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool valid_name(const DirEntry& entry) { return text::is_valid_utf8(entry.name); }

}  // namespace

std::string_view default_extension(std::string_view module) {
    if (module == "docs") return "docx";
    if (module == "sheets") return "xlsx";
    if (module == "slides") return "pptx";
    return "bin";
}

std::string_view autosave_module_name(std::string_view extension) {
    const std::string lower = text::ascii_lower(extension);
    if (lower == "docx") return "docs";
    if (lower == "xlsx" || lower == "csv") return "sheets";
    if (lower == "pptx") return "slides";
    return "unknown";
}

std::string document_tag(std::string_view module, std::optional<std::string_view> document_path,
                         std::string_view window_label) {
    std::string key;
    if (document_path && !text::trim(*document_path).empty()) {
        key.append("caminho").append(1, '\0').append(*document_path);
    } else {
        key.append("janela").append(1, '\0').append(window_label).append(1, '\0').append(module);
    }
    return hash::sha256_hex(key).substr(0, kTagDigits);
}

std::optional<AutosaveName> parse_autosave_file_name(std::string_view name) {
    const std::size_t last = name.rfind('.');
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const std::size_t second = name.rfind('.', last - 1);
    if (second == std::string_view::npos) return std::nullopt;
    AutosaveName parsed;
    parsed.extension = std::string(name.substr(last + 1));
    if (parsed.extension.empty()) return std::nullopt;
    auto timestamp = parse_timestamp(name.substr(second + 1, last - second - 1));
    if (!timestamp) return std::nullopt;
    parsed.timestamp_ms = *timestamp;

    std::string_view head = name.substr(0, second);
    // "<base>.autosave-<tag>" or the older "<base>.autosave".
    if (const std::size_t dash = head.rfind('-');
        dash != std::string_view::npos && is_tag(head.substr(dash + 1)) && head.substr(0, dash).ends_with(kMarker)) {
        parsed.document = std::string(head.substr(dash + 1));
        head = head.substr(0, dash);
    } else if (!head.ends_with(kMarker)) {
        return std::nullopt;
    }
    if (head.size() <= kMarker.size()) return std::nullopt;
    parsed.base = std::string(head.substr(0, head.size() - kMarker.size()));
    return parsed;
}

std::string autosave_file_name(std::string_view module, std::optional<std::string_view> document_path,
                               std::string_view tag, std::uint64_t timestamp_ms,
                               std::optional<std::string_view> extension_override) {
    const BaseAndExtension parts = name_parts(module, document_path, extension_override);
    const std::string tail =
        std::string(kMarker) + "-" + std::string(tag) + "." + std::to_string(timestamp_ms) + "." + parts.extension;
    std::string_view base = parts.base;
    // A document name near the limit must still get its copies: shorten the base rather than fail.
    if (base.size() + tail.size() > kMaxFileName && tail.size() < kMaxFileName) {
        const std::string_view shorter = utf8_prefix(base, kMaxFileName - tail.size());
        if (!shorter.empty()) base = shorter;
    }
    return std::string(base) + tail;
}

Result<fs::path, std::string> write_autosave_file(const fs::path& folder, std::string_view file_name,
                                                  std::span<const unsigned char> bytes) {
    if (auto ec = ondrel::fs::create_private_folders(folder)) return std::unexpected(ec.message());
    fs::path target = folder / std::string(file_name);
    auto written = ondrel::fs::write_private_file_atomically(
        target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) return std::unexpected(written.error().message());
    return target;
}

Result<std::size_t, std::error_code> prune_autosaves(const fs::path& folder, std::string_view base,
                                                     std::string_view document, std::size_t keep) {
    if (!metadata_readable(folder)) return 0;
    auto entries = list_dir(folder);
    if (!entries) return std::unexpected(entries.error());
    struct Copy {
        std::uint64_t timestamp;
        std::string name;
    };
    std::vector<Copy> copies;
    for (DirEntry& entry : *entries) {
        if (!valid_name(entry)) continue;
        auto parsed = parse_autosave_file_name(entry.name);
        if (!parsed || parsed->base != base || parsed->document != document) continue;
        copies.push_back({parsed->timestamp_ms, std::move(entry.name)});
    }
    if (copies.size() <= keep) return 0;
    std::stable_sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.timestamp < b.timestamp; });
    std::size_t deleted = 0;
    for (std::size_t i = 0; i < copies.size() - keep; ++i) {
        // Another save of the same document may have removed it already: pass over it.
        if (::unlink((folder / copies[i].name).c_str()) == 0) ++deleted;
    }
    return deleted;
}

Result<std::vector<AutosaveEntry>, std::error_code> list_autosave_files(const fs::path& folder) {
    std::vector<AutosaveEntry> list;
    if (!metadata_readable(folder)) return list;
    auto entries = list_dir(folder);
    if (!entries) return std::unexpected(entries.error());
    for (const DirEntry& entry : *entries) {
        if (!valid_name(entry)) continue;
        auto parsed = parse_autosave_file_name(entry.name);
        if (!parsed) continue;
        list.push_back({ondrel::fs::display_path(folder / entry.name), std::move(parsed->base), parsed->timestamp_ms,
                        std::string(autosave_module_name(parsed->extension)), std::move(parsed->extension),
                        entry.size()});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const AutosaveEntry& a, const AutosaveEntry& b) { return a.timestamp_ms > b.timestamp_ms; });
    return list;
}

Result<fs::path, std::string> save_autosave(const fs::path& folder, std::string_view module,
                                            std::optional<std::string_view> document_path,
                                            std::string_view window_label, std::uint64_t timestamp_ms,
                                            std::span<const unsigned char> bytes,
                                            std::optional<std::string_view> extension_override) {
    const std::string tag = document_tag(module, document_path, window_label);
    const std::string name = autosave_file_name(module, document_path, tag, timestamp_ms, extension_override);
    auto written = write_autosave_file(folder, name, bytes);
    if (!written) return std::unexpected("autosave write falhou: " + written.error());
    // The base as written (it may have been shortened), so that the prune sees this very copy.
    const std::string base = parse_autosave_file_name(name).value_or(AutosaveName{}).base;
    if (auto pruned = prune_autosaves(folder, base, tag, kKeptCopies); !pruned) {
        log::warn(kLogTarget, "autosave prune falhou", {{"error", pruned.error().message()}, {"basename", base}});
    }
    return written;
}

std::uint64_t now_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace ondrel::app::autosave
