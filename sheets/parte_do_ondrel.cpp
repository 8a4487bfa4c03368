// Own custom XML parts. Nothing here fails the open or the save for a foreign package's oddities:
// an unreadable entry, a missing relationships part or content-types part only makes the step
// concerned do nothing. The finder reads at most 512 bytes of each candidate, and nothing at all
// when the usual name exists, so packages with many or large custom parts stay cheap to open.
#include "sheets/parte_do_ondrel.hpp"

#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/preserved_parts_pass.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace ondrel::sheets {

namespace {

constexpr std::string_view kCustomXmlDir = "customXml/";
constexpr std::size_t kHeadBytes = 512;
constexpr std::string_view kCustomXmlPropsNs = "http://schemas.openxmlformats.org/officeDocument/2006/customXml";
constexpr std::string_view kPackageRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kCustomXmlPropsRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps";
constexpr std::string_view kCustomXmlRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";

std::string_view strip_all(std::string_view text, std::string_view prefix) {
    while (!prefix.empty() && text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return text;
}

std::string lossy(std::string_view bytes) { return text::is_valid_utf8(bytes) ? std::string(bytes) : text::to_utf8_lossy(bytes); }

std::string bytes_text(const Bytes& bytes) {
    return lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::expected<void, PostProcessError> add_custom_xml_part(writer::PackageEntries& entries, const CustomPartSpec& descriptor) {
    const std::string item_name(strip_all(descriptor.part_path, kCustomXmlDir));
    const std::string props_path = "customXml/itemProps" + std::string(strip_all(item_name, "item"));
    const std::string props_name(strip_all(props_path, kCustomXmlDir));
    const std::string item_rels_path = "customXml/_rels/" + item_name + ".rels";

    std::string props = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?><ds:datastoreItem ds:itemID=")";
    props += descriptor.item_id;
    props += R"(" xmlns:ds=")";
    props += kCustomXmlPropsNs;
    props += R"("><ds:schemaRefs><ds:schemaRef ds:uri=")";
    props += descriptor.namespace_uri;
    props += R"("/></ds:schemaRefs></ds:datastoreItem>)";
    entries.put(props_path, std::move(props));

    std::string rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns=")";
    rels += kPackageRelsNs;
    rels += R"("><Relationship Id="rId1" Type=")";
    rels += kCustomXmlPropsRel;
    rels += R"(" Target=")" + props_name + R"("/></Relationships>)";
    entries.put(item_rels_path, std::move(rels));

    const std::string link = R"(<Relationship Id=")" + std::string(descriptor.relationship_id) + R"(" Type=")" +
                             std::string(kCustomXmlRel) + R"(" Target="../)" + std::string(descriptor.part_path) + R"("/>)";
    xml_postprocess::merge_preserved_rels(entries, "xl/_rels/workbook.xml.rels", std::vector<std::string>{link});

    constexpr std::string_view kContentTypes = "[Content_Types].xml";
    auto types = entries.bytes(kContentTypes);
    if (!types) return std::unexpected(types.error());
    if (*types != nullptr) {
        const std::string override = R"(<Override PartName="/)" + props_path +
                                     R"(" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/>)";
        std::string edited = xml_postprocess::add_content_type_overrides(lossy(**types), std::vector<std::string>{override});
        entries.put(kContentTypes, std::move(edited));
    }
    return {};
}

bool has_root_element(const CustomPartSpec& descriptor, std::string_view head) {
    const std::string text = text::to_utf8_lossy(head.substr(0, kHeadBytes));
    std::size_t lt = text.find('<');
    while (lt != std::string::npos && lt + 1 < text.size() && (text[lt + 1] == '!' || text[lt + 1] == '?')) {
        lt = text.find('<', lt + 1);
    }
    if (lt == std::string::npos) return false;
    const std::size_t gt = text.find('>', lt + 1);
    const std::string_view tag = std::string_view(text).substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1);

    std::size_t at = 0;
    std::size_t name_begin = 0;
    while (at < tag.size()) {  // leading blanks
        std::size_t next = at;
        if (!text::is_white_space(text::next_code_point(tag, next))) break;
        at = next;
        name_begin = at;
    }
    std::size_t name_end = name_begin;
    while (name_end < tag.size()) {
        std::size_t next = name_end;
        if (text::is_white_space(text::next_code_point(tag, next))) break;
        name_end = next;
    }
    std::string_view name = tag.substr(name_begin, name_end - name_begin);
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name == descriptor.root_name && tag.find(descriptor.namespace_uri) != std::string_view::npos;
}

std::optional<std::string> find_own_custom_xml_part(const zip::Archive& package, const CustomPartSpec& descriptor) {
    if (package.find(descriptor.part_path)) return std::string(descriptor.part_path);
    for (const zip::Entry& entry : package.entries()) {
        const std::string_view name = entry.name;
        if (!name.starts_with(kCustomXmlDir) || name.find("/_rels/") != std::string_view::npos || !name.ends_with(".xml")) {
            continue;
        }
        auto head = zip::read_zip_entry_limited(package, name, kHeadBytes);
        if (head && has_root_element(descriptor, head->bytes)) return std::string(name);
    }
    return std::nullopt;
}

void reconcile_own_custom_part(PreservedParts& preserved, std::string_view package_bytes, const CustomPartSpec& descriptor) {
    auto package = zip::Archive::open_view(package_bytes);
    if (!package) return;
    const auto found = find_own_custom_xml_part(*package, descriptor);
    if (!found || *found == descriptor.part_path) return;

    const std::string item_name(strip_all(*found, kCustomXmlDir));
    std::vector<std::string> dropped = {*found, "customXml/_rels/" + item_name + ".rels"};
    if (const auto rels = preserved.parts.find(dropped[1]); rels != preserved.parts.end()) {
        const std::string text = bytes_text(rels->second);
        constexpr std::string_view kTarget = "Target=\"";
        if (const std::size_t at = text.find(kTarget); at != std::string::npos) {
            const std::size_t begin = at + kTarget.size();
            if (const std::size_t end = text.find('"', begin); end != std::string::npos) {
                dropped.push_back("customXml/" + text.substr(begin, end - begin));
            }
        }
    }
    for (const std::string& name : dropped) {
        preserved.parts.erase(name);
        preserved.content_types.erase(name);
        preserved.content_types.erase("/" + name);
    }
    const std::string target = "customXml/" + item_name + "\"";
    for (auto& [part, elements] : preserved.extra_relationships) {
        std::erase_if(elements, [&](const std::string& e) { return e.find(target) != std::string::npos; });
    }
}

}  // namespace ondrel::sheets
