#include "sheets/styles/sheet_protection.hpp"

#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"

#include <array>

namespace ondrel::sheets::styles {
namespace {

// In the file's sense: true marks the action as locked while the sheet is protected.
constexpr std::array<std::pair<std::string_view, std::optional<bool> SheetProtectionFlags::*>, 13> kFlags{{
    {"formatCells", &SheetProtectionFlags::format_cells},
    {"formatColumns", &SheetProtectionFlags::format_columns},
    {"formatRows", &SheetProtectionFlags::format_rows},
    {"insertColumns", &SheetProtectionFlags::insert_columns},
    {"insertRows", &SheetProtectionFlags::insert_rows},
    {"insertHyperlinks", &SheetProtectionFlags::insert_hyperlinks},
    {"deleteColumns", &SheetProtectionFlags::delete_columns},
    {"deleteRows", &SheetProtectionFlags::delete_rows},
    {"sort", &SheetProtectionFlags::sort},
    {"autoFilter", &SheetProtectionFlags::auto_filter},
    {"pivotTables", &SheetProtectionFlags::pivot_tables},
    {"objects", &SheetProtectionFlags::objects},
    {"scenarios", &SheetProtectionFlags::scenarios},
}};

SheetProtection sheet_protection_from_tag(const xml::Event& tag) {
    SheetProtection p;
    p.sheet = true;
    SheetProtectionFlags flags;
    bool any_flag = false;
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;
        const std::string_view name = (*a)->local_name();
        const std::string v = detail::decode_attr_value((*a)->raw_value).value_or("");
        const bool on = v == "1" || v == "true";
        const auto set_text = [&v](std::optional<std::string>& field) {
            if (!v.empty()) field = v;
        };
        if (name == "sheet") {
            p.sheet = on;
        } else if (name == "selectLockedCells") {
            p.allow_select_locked_cells = !on;
        } else if (name == "selectUnlockedCells") {
            p.allow_select_unlocked_cells = !on;
        } else if (name == "password") {
            set_text(p.password_hash);
        } else if (name == "algorithmName") {
            set_text(p.algorithm_name);
        } else if (name == "saltValue") {
            set_text(p.salt_value);
        } else if (name == "hashValue") {
            set_text(p.hash_value);
        } else if (name == "spinCount") {
            if (const auto n = detail::parse_u32(v)) p.spin_count = n;
        } else {
            for (const auto& [flag, field] : kFlags) {
                if (flag != name) continue;
                flags.*field = on;
                any_flag = true;
            }
        }
    }
    if (any_flag) p.flags = flags;
    return p;
}

}  // namespace

std::optional<SheetProtection> scan_sheet_protection(std::string_view xml) {
    std::optional<SheetProtection> out;
    const bool read = detail::scan_xml(xml, [&out](const xml::Event& ev) {
        if (!detail::is_start(ev) || ev.local_name() != "sheetProtection") return detail::ScanStep::go_on;
        out = sheet_protection_from_tag(ev);
        return detail::ScanStep::stop;
    });
    return read ? out : std::nullopt;
}

}  // namespace ondrel::sheets::styles
