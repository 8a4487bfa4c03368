// The relationship check: relationships parts first (unique ids, internal targets present),
// then every relationship-namespace attribute of every XML part against its part's ids.
#include "docs/wml/package_check.hpp"

#include <map>
#include <set>

#include "core/xml/escape.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "docs/wml/detail/ns_reader.hpp"
#include "docs/wml/detail/relationships.hpp"
#include "docs/wml/reader.hpp"

namespace ondrel::docs::wml {
namespace {

using detail::Ns;

constexpr std::string_view kRelsFolder = "_rels/";
constexpr std::string_view kRelsSuffix = ".rels";

bool is_relationships_part(std::string_view name) { return name.ends_with(kRelsSuffix); }

bool is_xml_part(std::string_view name) {
    return name.ends_with(".xml") && name != "[Content_Types].xml";
}

// "word/_rels/document.xml.rels" -> "word/document.xml"; "_rels/.rels" -> "" (the package).
std::string source_of(std::string_view rels_name) {
    const std::size_t folder = rels_name.rfind(kRelsFolder);
    if (folder == std::string_view::npos || (folder != 0 && rels_name[folder - 1] != '/')) return {};
    std::string source(rels_name.substr(0, folder));
    source += rels_name.substr(folder + kRelsFolder.size(),
                               rels_name.size() - folder - kRelsFolder.size() - kRelsSuffix.size());
    return source;
}

BuildError fault(std::string text) { return BuildError(std::move(text)); }

// Every part's relationship ids, by source part; checks the relationships parts on the way.
Result<std::map<std::string, std::set<std::string>>, BuildError> read_relationship_ids(
    const std::map<std::string_view, std::string_view>& xml_parts, const std::set<std::string_view>& names) {
    std::map<std::string, std::set<std::string>> ids;
    for (const auto& [name, xml] : xml_parts) {
        if (!is_relationships_part(name)) continue;
        const std::string source = source_of(name);
        auto relationships = detail::parse_relationships(xml);
        if (!relationships) {
            return std::unexpected(fault(std::string(name) + " não é XML bem-formado: " +
                                         relationships.error().message()));
        }
        std::set<std::string>& known = ids[source];
        for (const Relationship& r : *relationships) {
            if (!known.insert(r.id).second) {
                return std::unexpected(fault("a relação " + r.id + " aparece duas vezes em " + std::string(name)));
            }
            if (r.mode == TargetMode::External) continue;
            const std::string target = resolve_target(source, r.target);
            if (!names.contains(target)) {
                return std::unexpected(fault("a relação " + r.id + " de " + std::string(name) + " aponta para " +
                                             r.target + ", que não está no pacote"));
            }
        }
    }
    return ids;
}

Result<void, BuildError> check_references(std::string_view name, std::string_view xml,
                                          const std::set<std::string>* ids) {
    detail::NsReader reader(xml);
    for (;;) {
        auto event = reader.next();
        if (!event) {
            return std::unexpected(fault(std::string(name) + " não é XML bem-formado: " + event.error().message()));
        }
        if (event->kind == xml::EventKind::EndOfInput) {
            if (reader.depth() == 0) return {};
            return std::unexpected(fault(std::string(name) + " não é XML bem-formado: elementos não fechados no fim"));
        }
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        auto attributes = event->attributes();
        while (auto attribute = attributes.next()) {
            if (!*attribute) continue;
            const std::string_view qualified = (*attribute)->name;
            const std::size_t colon = qualified.find(':');
            if (colon == std::string_view::npos || reader.lookup(qualified.substr(0, colon)) != Ns::R) continue;
            const std::string id = xml::unescape((*attribute)->raw_value);
            if (ids == nullptr || !ids->contains(id)) {
                return std::unexpected(fault("a relação " + id + " citada em " + std::string(name) +
                                             " não existe nas relações da part"));
            }
        }
    }
}

Result<void, BuildError> check(const std::map<std::string_view, std::string_view>& xml_parts,
                               const std::set<std::string_view>& names) {
    auto ids = read_relationship_ids(xml_parts, names);
    if (!ids) return std::unexpected(ids.error());
    for (const auto& [name, xml] : xml_parts) {
        if (is_relationships_part(name)) continue;
        const auto found = ids->find(std::string(name));
        auto checked = check_references(name, xml, found == ids->end() ? nullptr : &found->second);
        if (!checked) return checked;
    }
    return {};
}

}  // namespace

Result<void, BuildError> check_relationships(const std::vector<PackagePart>& parts) {
    std::map<std::string_view, std::string_view> xml_parts;
    std::set<std::string_view> names;
    for (const PackagePart& part : parts) {
        names.insert(part.name);
        if (is_relationships_part(part.name) || is_xml_part(part.name)) xml_parts.emplace(part.name, part.bytes);
    }
    return check(xml_parts, names);
}

Result<void, BuildError> check_relationships(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(fault("o pacote não é um ZIP legível: " + archive.error().message()));
    std::vector<std::string> texts;
    std::vector<std::string_view> xml_names;
    std::set<std::string_view> names;
    for (const zip::Entry& entry : archive->entries()) {
        names.insert(entry.name);
        if (!is_relationships_part(entry.name) && !is_xml_part(entry.name)) continue;
        auto bytes = zip::read_zip_entry(*archive, entry.name);
        if (!bytes) return std::unexpected(fault(bytes.error().message()));
        texts.push_back(std::move(*bytes));
        xml_names.push_back(entry.name);
    }
    std::map<std::string_view, std::string_view> xml_parts;
    for (std::size_t i = 0; i < texts.size(); ++i) xml_parts.emplace(xml_names[i], texts[i]);
    return check(xml_parts, names);
}

}  // namespace ondrel::docs::wml
