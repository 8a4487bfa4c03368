#include "docs/api/open_docx.hpp"

#include <fstream>
#include <map>
#include <mutex>

#include "core/fidelity.hpp"
#include "core/fs/file_robustness.hpp"
#include "core/hash/sha256.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/base64.hpp"
#include "core/text/utf8.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/legacy_doc/legacy_doc.hpp"
#include "docs/preservation/header_footer_refs.hpp"
#include "docs/preservation/preserved_entries.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/template_package.hpp"
#include "serde/json.hpp"
#include "storage/preserved_documents.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::docs::api {
namespace {

std::mutex& hashes_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::string, std::string, std::less<>>& opened_hashes() {
    static std::map<std::string, std::string, std::less<>> hashes;
    return hashes;
}

void record_opened_hash(const std::string& key, const std::string& hash) {
    const std::lock_guard lock(hashes_mutex());
    opened_hashes()[key] = hash;
}

Result<std::string, DocsError> read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(DocsError(DocsError::Robustness{fs::io_error_to_robustness_error(errno, path).message()}));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(DocsError(DocsError::Robustness{fs::io_error_to_robustness_error(errno, path).message()}));
    return bytes;
}

// A package file from disk: refused above the size limit before any byte is read, and refused
// as encrypted when it is a compound file (what a password-protected package is).
Result<std::string, DocsError> read_package_file(const std::filesystem::path& path) {
    auto size = fs::check_file_size_limit(path, kOpenSizeLimit);
    if (!size) return std::unexpected(DocsError(DocsError::Robustness{size.error().message()}));
    auto encrypted = fs::is_encrypted_ooxml(path);
    if (!encrypted) return std::unexpected(DocsError(DocsError::Robustness{encrypted.error().message()}));
    if (*encrypted) {
        return std::unexpected(
            DocsError(DocsError::Robustness{fs::FileRobustnessError(fs::FileRobustnessError::Encrypted{}).message()}));
    }
    return read_whole(path);
}

std::uint64_t total_size(const caches::PreservedEntries& entries) {
    std::uint64_t total = 0;
    for (const auto& [name, bytes] : entries) total += name.size() + bytes.size();
    return total;
}

std::optional<caches::PreservedEntries> stored_entries(storage::sqlite::Connection& db, const std::string& key,
                                                       const std::string& hash) {
    auto row = storage::get_preserved_document(db, std::filesystem::path(key));
    if (!row) {
        log::warn(kApiLogTarget, "falha ao consultar cache persistida; re-extraindo do .docx",
                  {{"error", row.error().message()}});
        return std::nullopt;
    }
    if (!*row) return std::nullopt;
    if ((*row)->sha256 != hash) {
        log::info(kApiLogTarget, "open_docx: cache INVALIDADA (sha mudou); re-extraindo do .docx",
                  {{"stored_sha", (*row)->sha256}, {"current_sha", hash}});
        return std::nullopt;
    }
    auto decoded = decode_preserved_entries((*row)->entries_json);
    if (!decoded) {
        log::warn(kApiLogTarget, "JSON de preservation corrompido no DB; re-extraindo", {{"error", decoded.error()}});
        return std::nullopt;
    }
    log::info(kApiLogTarget, "open_docx: preservation cache HIT no DB (sha mantido)",
              {{"preserved_entries", static_cast<std::uint64_t>(decoded->size())}});
    return std::move(*decoded);
}

void store_entries(storage::sqlite::Connection& db, const std::string& key, const std::string& hash,
                   const caches::PreservedEntries& entries) {
    if (total_size(entries) > kPreservedRowLimit) {
        log::info(kApiLogTarget, "open_docx: entries preservadas grandes demais para o DB; mantidas só em memória",
                  {{"bytes", total_size(entries)}});
        return;
    }
    auto stored = storage::upsert_preserved_document(db, std::filesystem::path(key), hash,
                                                     encode_preserved_entries(entries));
    if (stored) {
        log::info(kApiLogTarget, "open_docx: preservation cache persistida no DB",
                  {{"preserved_entries", static_cast<std::uint64_t>(entries.size())}});
    } else {
        log::warn(kApiLogTarget, "falha ao persistir cache em preserved_documents", {{"error", stored.error().message()}});
    }
}

}  // namespace

std::string file_extension(const std::filesystem::path& path) {
    std::string extension = text::to_utf8_lossy(path.extension().string());
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    return extension;
}

std::string encode_preserved_entries(const caches::PreservedEntries& entries) {
    serde::Json object = serde::Json::object();
    for (const auto& [name, bytes] : entries) object.set(name, serde::Json(text::base64_encode(bytes)));
    return serde::to_json_text(object);
}

Result<caches::PreservedEntries, std::string> decode_preserved_entries(std::string_view json) {
    auto parsed = serde::parse_json(json);
    if (!parsed) return std::unexpected(parsed.error().message());
    if (!parsed->is_object()) return std::unexpected(std::string("entries_json não é um objeto JSON"));
    caches::PreservedEntries out;
    for (const serde::JsonMember& member : parsed->members()) {
        if (!member.value.is_string()) {
            return std::unexpected("entries_json: o valor de " + std::string(member.key()) + " não é texto");
        }
    }
    for (const serde::JsonMember& member : parsed->members()) {
        auto bytes = text::base64_decode(member.value.as_string());
        if (!bytes) {
            log::warn(kApiLogTarget, "entry base64 inválida; pulando",
                      {{"entry", std::string(member.key())}, {"error", bytes.error()}});
            continue;
        }
        out[std::string(member.key())] = std::move(*bytes);
    }
    return out;
}

std::optional<std::string> opened_file_hash(std::string_view key) {
    const std::lock_guard lock(hashes_mutex());
    const auto it = opened_hashes().find(key);
    if (it == opened_hashes().end()) return std::nullopt;
    return it->second;
}

std::optional<caches::PreservedEntries> load_preserved_from_db(storage::sqlite::Connection* db,
                                                               std::optional<std::string_view> path) {
    if (db == nullptr || !path) return std::nullopt;
    const std::string key = caches::document_key(std::filesystem::path(*path));
    const auto hash = opened_file_hash(key);
    if (!hash) return std::nullopt;
    auto row = storage::get_preserved_document(*db, std::filesystem::path(key));
    if (!row) {
        log::warn(kApiLogTarget, "falha ao ler preserved_documents do DB; pulando", {{"error", row.error().message()}});
        return std::nullopt;
    }
    if (!*row || (*row)->sha256 != *hash) return std::nullopt;
    auto decoded = decode_preserved_entries((*row)->entries_json);
    if (!decoded) {
        log::warn(kApiLogTarget, "JSON de preservation corrompido no DB; pulando", {{"error", decoded.error()}});
        return std::nullopt;
    }
    if (decoded->empty()) return std::nullopt;
    return std::move(*decoded);
}

Result<Document, DocsError> open_docx_core(const std::filesystem::path& path, std::string_view bytes,
                                           storage::sqlite::Connection* db) {
    auto parsed = reader::parse_docx(bytes);
    if (!parsed) return std::unexpected(DocsError(DocsError::Parse{ReadError{parsed.error()}}));
    const std::string key = caches::document_key(path);
    for (auto& [name, image] : parsed->media_bytes) image_cache_insert(key, name, std::move(image));
    if (!parsed->media_bytes.empty()) {
        log::info(kApiLogTarget, "open_docx: bytes de imagens populados no image_cache (D12 Track W)",
                  {{"images", static_cast<std::uint64_t>(parsed->media_bytes.size())}});
    }
    const std::string hash = hash::sha256_hex(bytes);
    std::optional<caches::PreservedEntries> preserved;
    if (db != nullptr) preserved = stored_entries(*db, key, hash);
    if (!preserved) {
        auto extracted = preservation::extract_preserved_entries(bytes);
        if (!extracted) {
            log::warn(kApiLogTarget, "falha ao extrair entries preservadas; save vai funcionar sem preservation",
                      {{"error", extracted.error().message()}});
            preserved.emplace();
        } else {
            preserved = std::move(*extracted);
            if (db != nullptr) store_entries(*db, key, hash, *preserved);
        }
    }
    const auto refs = preservation::header_footer_refs_of_document(bytes);
    const auto pick = [](const preservation::HeaderFooterTriple& t) {
        return t.default_ ? t.default_ : t.first ? t.first : t.even;
    };
    caches::HeaderFooterSnapshot snapshot{.headers = parsed->document.headers,
                                          .footers = parsed->document.footers,
                                          .header_variants = parsed->document.header_variants,
                                          .footer_variants = parsed->document.footer_variants,
                                          .parts = {},
                                          .watermark = parsed->document.watermark,
                                          .header_part = pick(refs.headers),
                                          .footer_part = pick(refs.footers),
                                          .watermark_style = parsed->document.watermark_style};
    caches::insert_snapshot(key, std::move(snapshot), hash);
    caches::insert_preserved(key, std::move(*preserved), hash);
    record_opened_hash(key, hash);
    return std::move(parsed->document);
}

Result<Document, DocsError> open_docx(const std::filesystem::path& path, storage::sqlite::Connection* db) {
    FidelityScope scope;
    const auto outcome = [&]() -> Result<Document, DocsError> {
        const auto kind = storage::recent_document_kind(path);
        const std::string extension = file_extension(path);
        if (!kind || *kind != storage::RecentDocumentKind::Docx) {
            const std::string named = !kind ? extension : *kind == storage::RecentDocumentKind::Xlsx ? "xlsx" : "pptx";
            return std::unexpected(DocsError(DocsError::UnsupportedExtension{named}));
        }
        if (text::equals_ignoring_ascii_case(extension, "doc")) {
            auto size = fs::check_file_size_limit(path, kOpenSizeLimit);
            if (!size) return std::unexpected(DocsError(DocsError::Robustness{size.error().message()}));
            auto bytes = read_whole(path);
            if (!bytes) return std::unexpected(bytes.error());
            auto imported = legacy_doc::import_legacy_doc_text(*bytes);
            if (!imported) {
                if (const auto* bad = std::get_if<legacy_doc::NotACompoundFile>(&imported.error())) {
                    return std::unexpected(DocsError(DocsError::LegacyDoc{
                        "arquivo não é um Compound File Binary (CFB/OLE) válido — não parece ser um .doc da suíte de "
                        "referência 97-2003: " + bad->reason}));
                }
                return std::unexpected(DocsError(DocsError::LegacyDoc{
                    ".doc sem o stream principal — arquivo corrompido ou não é um documento de texto"}));
            }
            if (db != nullptr) storage::register_recent_document(*db, path, storage::RecentDocumentKind::Docx);
            log::info(kApiLogTarget, "open_docx (legacy .doc — COMPAT-DOCX-07) OK: extração de texto MVP, sem formatação",
                      {{"path", caches::document_key(path)}, {"blocks", static_cast<std::uint64_t>(imported->blocks.size())}});
            return std::move(*imported);
        }
        auto bytes = read_package_file(path);
        if (!bytes) return std::unexpected(bytes.error());
        auto document = open_docx_core(path, *bytes, db);
        if (document) {
            if (db != nullptr) storage::register_recent_document(*db, path, storage::RecentDocumentKind::Docx);
            log::info(kApiLogTarget, "open_docx OK",
                      {{"path", caches::document_key(path)}, {"blocks", static_cast<std::uint64_t>(document->blocks.size())}});
        }
        return document;
    }();
    caches::store_open_warnings(path, outcome.has_value(), scope.take_fidelity_report(),
                                outcome ? opened_file_hash(caches::document_key(path)).value_or("") : std::string());
    return outcome;
}

Result<Document, DocsError> open_template_package(const std::filesystem::path& key, std::string_view package) {
    if (auto kind = detect_main_part_kind(package); !kind) {
        return std::unexpected(DocsError(DocsError::Template{std::move(kind.error())}));
    }
    auto converted = template_package_to_document(package);
    if (!converted) return std::unexpected(DocsError(DocsError::Template{std::move(converted.error())}));
    return open_docx_core(key, *converted, nullptr);
}

Result<Document, DocsError> open_docx_template(const std::filesystem::path& path) {
    FidelityScope scope;
    const auto outcome = [&]() -> Result<Document, DocsError> {
        auto bytes = read_package_file(path);
        if (!bytes) return std::unexpected(bytes.error());
        auto document = open_template_package(path, *bytes);
        if (document) {
            log::info(kApiLogTarget, "open_docx_template OK",
                      {{"path", caches::document_key(path)}, {"blocks", static_cast<std::uint64_t>(document->blocks.size())}});
        }
        return document;
    }();
    caches::store_open_warnings(path, outcome.has_value(), scope.take_fidelity_report(),
                                outcome ? opened_file_hash(caches::document_key(path)).value_or("") : std::string());
    return outcome;
}

}  // namespace ondrel::docs::api
