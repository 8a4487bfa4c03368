#include "sheets/reader/hyperlinks.hpp"

#include "core/log/log.hpp"
#include "core/zip/package.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/model/cell_ref.hpp"

#include <optional>
#include <unordered_map>

namespace ondrel::sheets::reader {
namespace {

constexpr std::string_view kHyperlinksTarget = "ondrel_sheets::hyperlinks";

struct Pending {
    std::string ref;
    std::optional<std::string> rel_id;
    std::optional<std::string> location;
};

std::string rels_part_of(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
    return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

// The XML reader's description of the first fault of a text that the scan refused.
std::string xml_error_text(std::string_view text) {
    xml::Reader reader(text);
    auto ev = reader.next();
    while (ev && ev->kind != xml::EventKind::EndOfInput) ev = reader.next();
    return ev ? std::string() : ev.error().message();
}

Result<std::unordered_map<std::string, std::string>, std::string> hyperlink_targets(const zip::Archive& package,
                                                                                   const std::string& rels_part) {
    std::unordered_map<std::string, std::string> targets;
    if (!zip::zip_entry_exists(package, rels_part)) return targets;
    auto bytes = zip::read_zip_entry(package, rels_part);
    if (!bytes) return std::unexpected(bytes.error().message());
    const bool ok = detail::scan_xml(*bytes, [&](const xml::Event& ev) {
        if (!detail::is_start(ev) || ev.local_name() != "Relationship") return detail::ScanStep::go_on;
        auto id = detail::attr_text(ev, "Id");
        auto target = detail::attr_text(ev, "Target");
        const auto type = detail::attr_text(ev, "Type");
        if (id && target && type && type->ends_with("/hyperlink")) targets.insert_or_assign(std::move(*id), std::move(*target));
        return detail::ScanStep::go_on;
    });
    if (!ok) return std::unexpected("leitor XML rels: " + xml_error_text(*bytes) + " em " + rels_part);
    return targets;
}

}  // namespace

Result<std::vector<SheetHyperlink>, std::string> read_hyperlinks(std::string_view sheet_part, std::string_view sheet_xml,
                                                                 const zip::Archive& package) {
    std::vector<Pending> pending;
    bool inside = false;
    const bool ok = detail::scan_xml(sheet_xml, [&](const xml::Event& ev) {
        const std::string_view name = ev.local_name();
        if (ev.kind == xml::EventKind::EndTag && name == "hyperlinks") inside = false;
        if (!detail::is_start(ev)) return detail::ScanStep::go_on;
        if (name == "hyperlinks") {
            inside = true;
        } else if (name == "hyperlink" && inside) {
            auto ref = detail::attr_text(ev, "ref");
            if (!ref || ref->empty()) return detail::ScanStep::go_on;
            if (const std::size_t colon = ref->find(':'); colon != std::string::npos) ref->resize(colon);
            auto rel_id = detail::attr_text(ev, "id");
            pending.push_back(Pending{std::move(*ref), std::move(rel_id), detail::attr_text(ev, "location")});
        }
        return detail::ScanStep::go_on;
    });
    if (!ok) return std::unexpected("leitor XML hyperlinks: " + xml_error_text(sheet_xml) + " em " + std::string(sheet_part));
    if (pending.empty()) return std::vector<SheetHyperlink>{};

    auto targets = hyperlink_targets(package, rels_part_of(sheet_part));
    if (!targets) return std::unexpected(targets.error());
    std::vector<SheetHyperlink> out;
    for (Pending& p : pending) {
        const auto pos = parse_sheet_cell_ref(p.ref);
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

}  // namespace ondrel::sheets::reader
