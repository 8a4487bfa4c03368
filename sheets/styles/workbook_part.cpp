#include "sheets/styles/workbook_part.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/model/a1.hpp"


namespace ondrel::sheets::styles {
namespace {

using detail::ScanStep;

bool true_or_one(std::string_view v) { return v == "true" || v == "1"; }

// Quotes and markup escaped, apostrophes left as they are.
void append_name_attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    for (const char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    out += '"';
}

WorkbookProtection workbook_protection_from_tag(const xml::Event& tag) {
    WorkbookProtection p;
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;
        const std::string_view name = (*a)->local_name();
        const std::string v = detail::decode_attr_value((*a)->raw_value).value_or("");
        const auto set_text = [&v](std::optional<std::string>& field) {
            if (!v.empty()) field = v;
        };
        if (name == "lockStructure") p.lock_structure = true_or_one(v);
        else if (name == "lockWindows") p.lock_windows = true_or_one(v);
        else if (name == "lockRevision") p.lock_revision = true_or_one(v);
        else if (name == "workbookPassword") set_text(p.password_hash);
        else if (name == "workbookAlgorithmName" || name == "algorithmName") set_text(p.algorithm_name);
        else if (name == "workbookHashValue" || name == "hashValue") set_text(p.hash_value);
        else if (name == "workbookSaltValue" || name == "saltValue") set_text(p.salt_value);
        else if (name == "workbookSpinCount" || name == "spinCount") {
            if (const auto n = detail::parse_u32(v)) p.spin_count = n;
        }
    }
    return p;
}

}  // namespace

std::optional<std::uint64_t> read_active_tab(std::string_view xml) {
    std::optional<std::uint64_t> out;
    detail::scan_xml(xml, [&out](const xml::Event& ev) {
        if (!detail::is_start(ev)) return ScanStep::go_on;
        const std::string_view name = ev.local_name();
        if (name == "sheets") return ScanStep::stop;
        if (name != "workbookView") return ScanStep::go_on;
        if (const auto v = detail::attr_text(ev, "activeTab")) out = detail::parse_u64(text::trim(*v));
        return ScanStep::stop;
    });
    return out;
}

std::vector<SheetVisibility> read_sheet_state(std::string_view xml) {
    std::vector<SheetVisibility> out;
    detail::scan_xml(xml, [&out](const xml::Event& ev) {
        if (!detail::is_start(ev) || ev.local_name() != "sheet") return ScanStep::go_on;
        SheetVisibility vis = SheetVisibility::visible;
        if (const auto raw = detail::raw_attr(ev, "state")) {
            if (const auto v = detail::decode_attr_value(*raw)) {
                const std::string_view s = text::trim(*v);
                if (s == "hidden") vis = SheetVisibility::hidden;
                else if (s == "veryHidden" || s == "veryhidden") vis = SheetVisibility::very_hidden;
            }
        }
        out.push_back(vis);
        return ScanStep::go_on;
    });
    return out;
}

Result<std::optional<WorkbookProtection>, std::string> read_workbook_protection(std::string_view xml) {
    xml::Reader reader(xml, xml::ReaderOptions{.check_end_names = true, .validate_utf8 = false});
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::unexpected("leitor XML workbookProtection: " + ev.error().message());
        if (ev->kind == xml::EventKind::EndOfInput) return std::optional<WorkbookProtection>();
        if (detail::is_start(*ev) && ev->local_name() == "workbookProtection") return workbook_protection_from_tag(*ev);
    }
}

std::vector<NamedRange> read_defined_names(std::string_view xml) {
    std::vector<NamedRange> out;
    std::optional<NamedRange> open;
    detail::scan_xml(xml, [&](const xml::Event& ev) {
        if (ev.kind == xml::EventKind::StartTag && ev.local_name() == "definedName") {
            open.reset();
            NamedRange n;
            bool named = false;
            auto cursor = ev.attributes();
            while (auto a = cursor.next()) {
                if (!*a) continue;
                const std::string_view local = (*a)->local_name();
                const std::string v = detail::decode_attr_value((*a)->raw_value).value_or("");
                if (local == "name") {
                    n.name = v;
                    named = true;
                } else if (local == "localSheetId") {
                    n.local_sheet_id = detail::parse_u32(v);
                } else if (local == "hidden") {
                    n.hidden = v == "1" || v == "true" || v == "True";
                } else {
                    append_name_attr(n.extra_attrs_xml, local, v);
                }
            }
            if (named && !n.name.starts_with("_xlnm.")) open = std::move(n);
        } else if (ev.kind == xml::EventKind::Text && open) {
            if (text::is_valid_utf8(ev.body)) xml::append_unescaped(open->range, ev.body);
        } else if (ev.kind == xml::EventKind::EndTag && ev.local_name() == "definedName" && open) {
            open->range = std::string(text::trim(open->range));
            out.push_back(std::move(*open));
            open.reset();
        }
        return ScanStep::go_on;
    });
    return out;
}

std::string format_range_ref(std::uint64_t first_row, std::uint64_t first_col, std::uint64_t last_row,
                             std::uint64_t last_col) {
    return column_letters(first_col) + std::to_string(first_row + 1) + ":" + column_letters(last_col) +
           std::to_string(last_row + 1);
}

}  // namespace ondrel::sheets::styles
