#include "ooxml/detail/package_rebuild.hpp"

#include "core/time/clock.hpp"
#include "core/zip/package.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/writer.hpp"
#include "ooxml/relationships.hpp"

namespace ondrel::ooxml::detail {
namespace {

PackageStepError from_read_error(const zip::PackageReadError& e) {
    using Kind = zip::PackageReadError::Kind;
    if (e.kind == Kind::Zip) return {PackageStepError::Kind::Zip, e.source};
    if (e.kind == Kind::EntryIo) return {PackageStepError::Kind::ZipIo, e.source};
    return {PackageStepError::Kind::ZipIo, e.message()};
}

}  // namespace

Result<zip::Archive, PackageStepError> open_package_bytes(std::string_view bytes) {
    auto archive = zip::Archive::open_view(bytes);
    if (!archive) return std::unexpected(PackageStepError{PackageStepError::Kind::Zip, archive.error().message()});
    return std::move(*archive);
}

Result<std::optional<std::string>, PackageStepError> read_part(const zip::Archive& package, std::string_view name) {
    if (!package.find(name)) return std::optional<std::string>();
    auto bytes = zip::read_zip_entry(package, name);
    if (!bytes) return std::unexpected(from_read_error(bytes.error()));
    return std::optional<std::string>(std::move(*bytes));
}

Result<std::string, PackageStepError> rebuild_package(const zip::Archive& package, std::size_t capacity,
                                                      const time::Clock& clock, const EntryFilter& editable,
                                                      const EntryEdit& edit, std::optional<NewPart> appended) {
    zip::Writer writer(clock);
    writer.reserve(capacity);
    const auto add = [&writer](std::string_view name, std::string_view bytes) -> Result<void, PackageStepError> {
        if (auto ok = writer.add(name, bytes); !ok) {
            return std::unexpected(PackageStepError{PackageStepError::Kind::Zip, ok.error().message()});
        }
        return {};
    };
    const auto& entries = package.entries();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const zip::Entry& entry = entries[index];
        if (!editable(entry.name)) {
            if (auto ok = writer.add_raw(package, index, entry.name); !ok) {
                return std::unexpected(PackageStepError{PackageStepError::Kind::Zip, ok.error().message()});
            }
            continue;
        }
        auto content = zip::read_zip_entry(package, entry.name);
        if (!content) return std::unexpected(from_read_error(content.error()));
        const std::optional<std::string> replaced = edit(entry.name, *content);
        if (auto ok = add(entry.name, replaced ? *replaced : *content); !ok) return std::unexpected(ok.error());
    }
    if (appended) {
        if (auto ok = add(appended->name, appended->bytes); !ok) return std::unexpected(ok.error());
    }
    auto bytes = writer.finish();
    if (!bytes) return std::unexpected(PackageStepError{PackageStepError::Kind::Zip, bytes.error().message()});
    return std::move(*bytes);
}

Result<std::string, PackageStepError> write_part(const zip::Archive& package, std::size_t capacity,
                                                 const time::Clock& clock, std::string_view name,
                                                 std::string_view bytes, bool is_new, PartDeclaration declaration) {
    const std::string declared_name = "PartName=\"/" + std::string(name) + "\"";
    const auto edit = [&](std::string_view entry, std::string_view content) -> std::optional<std::string> {
        if (entry == name) return std::string(bytes);
        if (!is_new || !text::is_valid_utf8(content)) return std::nullopt;
        if (entry == "[Content_Types].xml" && content.find(declared_name) == std::string_view::npos) {
            return insert_before_last(content, "</Types>", declaration.override_xml);
        }
        if (entry == "_rels/.rels" && content.find(name) == std::string_view::npos) {
            return insert_relationship_xml(content, declaration.relationship_xml);
        }
        return std::nullopt;
    };
    const auto editable = [&](std::string_view entry) {
        return entry == name || (is_new && (entry == "[Content_Types].xml" || entry == "_rels/.rels"));
    };
    const auto appended = is_new ? std::optional<NewPart>(NewPart{name, bytes}) : std::nullopt;
    return rebuild_package(package, capacity, clock, editable, edit, appended);
}

std::optional<std::string> insert_before_last(std::string_view text, std::string_view marker,
                                              std::string_view insertion) {
    const std::size_t at = text.rfind(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string out;
    out.reserve(text.size() + insertion.size());
    out.append(text.substr(0, at));
    out.append(insertion);
    out.append(text.substr(at));
    return out;
}

}  // namespace ondrel::ooxml::detail
