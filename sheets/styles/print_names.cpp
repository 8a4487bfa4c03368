#include "sheets/styles/print_names.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/styles/print_layout.hpp"
#include "sheets/xml_entities.hpp"


namespace ondrel::sheets::styles {
namespace {

enum class Kind { other, area, titles };

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Pieces split at commas outside apostrophes: a quoted sheet name may hold a comma.
std::vector<std::string_view> split_titles(std::string_view text) {
    std::vector<std::string_view> out;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') quoted = !quoted;
        else if (text[i] == ',' && !quoted) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(text.substr(start));
    return out;
}

void add_titles(std::size_t sheet, std::string_view text, std::string extra, PrintNames& out) {
    PrintTitlesEntry e;
    e.sheet = sheet;
    e.extra_attrs_xml = std::move(extra);
    for (const std::string_view piece : split_titles(text)) {
        const std::string ref(text::trim(strip_sheet_prefix(text::trim(piece))));
        const std::size_t first = ref.find_first_not_of('$');
        if (first == std::string::npos) continue;
        if (is_digit(ref[first])) e.rows = ref;
        else if (is_letter(ref[first])) e.cols = ref;
    }
    if (e.rows || e.cols) out.titles.push_back(std::move(e));
}

struct Name {
    Kind kind = Kind::other;
    std::optional<std::size_t> sheet;
    std::string extra;
    std::string text;
};

Name read_name(const xml::Event& tag) {
    Name n;
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;
        const std::string_view local = (*a)->local_name();
        const auto v = detail::decode_attr_value((*a)->raw_value);
        if (local == "name") {
            n.kind = v == "_xlnm.Print_Area" ? Kind::area : (v == "_xlnm.Print_Titles" ? Kind::titles : Kind::other);
        } else if (local == "localSheetId") {
            n.sheet = v ? detail::parse_u64(*v) : std::nullopt;
        } else {
            append_raw_attribute(n.extra, text::to_utf8_lossy((*a)->name), v.value_or(""));
        }
    }
    return n;
}

}  // namespace

PrintNames scan_print_names(std::string_view xml) {
    PrintNames out;
    std::optional<Name> open;
    detail::scan_xml(xml, [&](const xml::Event& ev) {
        if (ev.kind == xml::EventKind::StartTag && ev.local_name() == "definedName") {
            Name n = read_name(ev);
            open.reset();
            if (n.kind != Kind::other && n.sheet) open = std::move(n);
        } else if (ev.kind == xml::EventKind::Text && open) {
            if (text::is_valid_utf8(ev.body)) xml::append_unescaped(open->text, ev.body);
        } else if (ev.kind == xml::EventKind::EndTag && ev.local_name() == "definedName" && open) {
            const std::string_view t = text::trim(open->text);
            if (open->kind == Kind::titles) {
                add_titles(*open->sheet, t, std::move(open->extra), out);
            } else if (std::string area = strip_sheet_prefix(t); !area.empty()) {
                out.areas.push_back(PrintAreaEntry{*open->sheet, std::move(area)});
            }
            open.reset();
        }
        return detail::ScanStep::go_on;
    });
    return out;
}

void apply_print_names(const PrintNames& names, std::vector<std::optional<PageSetup>*>& page_setups) {
    for (const PrintTitlesEntry& e : names.titles) {
        if (e.sheet >= page_setups.size()) continue;
        PageSetup& setup = page_setups[e.sheet]->has_value() ? **page_setups[e.sheet] : page_setups[e.sheet]->emplace();
        if (!setup.print_titles) setup.print_titles = PrintTitles{e.rows, e.cols, e.extra_attrs_xml};
    }
    for (const PrintAreaEntry& e : names.areas) {
        if (e.sheet >= page_setups.size()) continue;
        PageSetup& setup = page_setups[e.sheet]->has_value() ? **page_setups[e.sheet] : page_setups[e.sheet]->emplace();
        if (!setup.print_area) setup.print_area = e.area;
    }
}

}  // namespace ondrel::sheets::styles
