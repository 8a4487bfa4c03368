#include "sheets/reader/sheet_paths.hpp"

#include "core/xml/reader.hpp"
#include "ooxml/relationships.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/package_entry_text.hpp"

namespace ondrel::sheets::reader {
namespace {

constexpr std::string_view kWorkbookPartName = "xl/workbook.xml";
// The sheet list normally sits near the top of the workbook part; a large part (many defined
// names, a long extension list) is read whole only when the list runs past this prefix.
constexpr std::uint64_t kWorkbookPrefix = 256 * 1024;

// The first attribute whose local name is "id" (r:id or a bare id), decoded; "" when there is
// none or it is not UTF-8.
std::string first_id_attribute(const xml::Event& tag) {
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;
        if ((*a)->local_name() != "id") continue;
        return detail::decode_attr_value((*a)->raw_value).value_or("");
    }
    return {};
}

}  // namespace

SheetIdScan scan_workbook_sheet_ids(std::string_view workbook_xml) {
    SheetIdScan scan;
    xml::Reader reader(workbook_xml, xml::ReaderOptions{.validate_utf8 = false});
    for (;;) {
        auto ev = reader.next();
        if (!ev || ev->kind == xml::EventKind::EndOfInput) return scan;
        const bool start = ev->kind == xml::EventKind::StartTag;
        const bool empty = ev->kind == xml::EventKind::EmptyTag;
        const bool end = ev->kind == xml::EventKind::EndTag;
        if ((start || empty) && ev->local_name() == "sheet") scan.ids.push_back(first_id_attribute(*ev));
        if ((end || empty) && ev->local_name() == "sheets") {
            scan.complete = true;
            return scan;
        }
    }
}

std::vector<std::string> sheet_part_paths(const zip::Archive& package) {
    if (!zip::zip_entry_exists(package, kWorkbookPartName)) return {};
    std::optional<SheetIdScan> scan;
    if (auto prefix = zip::read_zip_entry_limited(package, kWorkbookPartName, kWorkbookPrefix)) {
        SheetIdScan s = scan_workbook_sheet_ids(prefix->bytes);
        if (prefix->complete || s.complete) scan = std::move(s);
    }
    if (!scan) {
        auto whole = zip::read_zip_entry(package, kWorkbookPartName);
        scan = whole ? scan_workbook_sheet_ids(*whole) : SheetIdScan{};
    }

    const std::string rels_part = ooxml::rels_part_for(kWorkbookPartName);
    const ooxml::Relationships rels =
        ooxml::parse_relationships(kWorkbookPartName, read_zip_entry_text(package, rels_part).value_or(""));

    std::vector<std::string> paths;
    paths.reserve(scan->ids.size());
    for (const std::string& id : scan->ids) {
        const ooxml::Relationship* r = id.empty() ? nullptr : rels.find(id);
        paths.push_back(r && !r->external ? ooxml::resolve_rel_target(kWorkbookPartName, r->target) : std::string());
    }
    return paths;
}

std::optional<std::string> sheet_part_path(const zip::Archive& package, std::size_t index) {
    std::vector<std::string> paths = sheet_part_paths(package);
    if (index >= paths.size() || paths[index].empty()) return std::nullopt;
    return std::move(paths[index]);
}

std::string strip_sheet_data(std::string_view xml) {
    if (xml.size() < 10) return std::string(xml);
    const std::size_t open = xml.find("<sheetData");
    if (open == std::string_view::npos) return std::string(xml);
    constexpr std::string_view kClose = "</sheetData>";
    const std::size_t close = xml.rfind(kClose);
    if (close == std::string_view::npos || close < open) return std::string(xml);
    std::string out;
    out.reserve(xml.size() - (close + kClose.size() - open));
    out.append(xml.substr(0, open));
    out.append(xml.substr(close + kClose.size()));
    return out;
}

Result<std::optional<SheetXmlWithoutData>, zip::PackageReadError> read_sheet_xml_without_data(
    std::shared_ptr<const std::string> package_bytes, std::size_t index) {
    auto package = zip::open_package(std::move(package_bytes));
    if (!package) return std::unexpected(std::move(package.error()));
    auto part = sheet_part_path(*package, index);
    if (!part || !zip::zip_entry_exists(*package, *part)) return std::optional<SheetXmlWithoutData>();
    auto bytes = zip::read_zip_entry(*package, *part);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return std::optional<SheetXmlWithoutData>(
        SheetXmlWithoutData{std::move(*part), strip_sheet_data(*bytes), std::move(*package)});
}

}  // namespace ondrel::sheets::reader
