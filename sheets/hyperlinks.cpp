#include "sheets/hyperlinks.hpp"

#include "core/log/log.hpp"
#include "core/zip/package.hpp"
#include "ooxml/relationships.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/xml_entities.hpp"

#include <optional>
#include <unordered_map>

namespace ondrel::sheets {
namespace {

constexpr std::string_view kHyperlinksTarget = "ondrel_sheets::hyperlinks";

struct PendingLink {
    std::string ref;
    std::optional<std::string> rel_id;
    std::optional<std::string> location;
};

using TargetMap = std::unordered_map<std::string, std::string>;

Result<TargetMap, SheetPartError> hyperlink_targets(const zip::Archive& package, const std::string& rels_part) {
    TargetMap targets;
    if (!zip::zip_entry_exists(package, rels_part)) return targets;
    auto bytes = zip::read_zip_entry(package, rels_part);
    if (!bytes) return std::unexpected(zip_read_error(rels_part, bytes.error()));
    if (bytes->empty()) return targets;
    const auto failed = detail::scan_xml_for_error(*bytes, [&](const xml::Event& ev) {
        if (!detail::is_start(ev) || local_name_strict_view(ev.name) != "Relationship") return detail::ScanStep::go_on;
        constexpr std::string_view kNames[] = {"Id", "Target", "Type"};
        std::optional<std::string> v[3];
        read_attrs(ev, kNames, v);
        auto& [id, target, type] = v;
        if (id && target && type && type->ends_with("/hyperlink")) targets.insert_or_assign(std::move(*id), std::move(*target));
        return detail::ScanStep::go_on;
    });
    if (failed) return std::unexpected(SheetPartError{SheetPartError::XmlMalformed{rels_part, detail::xml_reader_message("rels", *failed)}});
    return targets;
}

}  // namespace

Result<std::vector<SheetHyperlink>, SheetPartError> read_hyperlinks(std::string_view sheet_part,
                                                                    std::string_view sheet_xml,
                                                                    const zip::Archive& package) {
    std::vector<PendingLink> pending;
    bool inside = false;
    const auto failed = detail::scan_xml_for_error(sheet_xml, [&](const xml::Event& ev) {
        const bool start = detail::is_start(ev);
        if (!start && ev.kind != xml::EventKind::EndTag) return detail::ScanStep::go_on;
        const std::string_view name = local_name_strict_view(ev.name);
        if (name == "hyperlinks") {
            inside = start;
        } else if (name == "hyperlink" && start && inside) {
            // "r:id" also finds an unprefixed "id", as read_attr matches local names.
            constexpr std::string_view kNames[] = {"ref", "r:id", "location"};
            std::optional<std::string> v[3];
            read_attrs(ev, kNames, v);
            auto& [ref, rel_id, location] = v;
            if (!ref || ref->empty()) return detail::ScanStep::go_on;
            if (const std::size_t colon = ref->find(':'); colon != std::string::npos) ref->resize(colon);
            pending.push_back(PendingLink{std::move(*ref), std::move(rel_id), std::move(location)});
        }
        return detail::ScanStep::go_on;
    });
    if (failed) {
        return std::unexpected(
            SheetPartError{SheetPartError::XmlMalformed{std::string(sheet_part), detail::xml_reader_message("hyperlinks", *failed)}});
    }
    if (pending.empty()) return std::vector<SheetHyperlink>{};

    auto targets = hyperlink_targets(package, ooxml::rels_part_for(sheet_part));
    if (!targets) return std::unexpected(std::move(targets.error()));
    std::vector<SheetHyperlink> out;
    for (PendingLink& p : pending) {
        const auto pos = parse_cell_ref_ignoring_dollars(p.ref);
        if (!pos) {
            log::warn(kHyperlinksTarget, "hyperlink ref inválido — pulando", {{"ref_str", p.ref}});
            continue;
        }
        std::string target;
        if (p.rel_id) {
            const auto found = targets->find(*p.rel_id);
            if (found == targets->end()) {
                log::warn(kHyperlinksTarget, "hyperlink rId sem target no rels — pulando", {{"rid", *p.rel_id}});
                continue;
            }
            target = found->second;
        } else if (p.location) {
            target = "#" + *p.location;
        } else {
            log::warn(kHyperlinksTarget, "hyperlink sem rId nem location — pulando", {{"ref_str", p.ref}});
            continue;
        }
        out.push_back(SheetHyperlink{pos->row, pos->col, std::move(target)});
    }
    return out;
}

}  // namespace ondrel::sheets
