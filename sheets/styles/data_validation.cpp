#include "sheets/styles/data_validation.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/element_scan.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"

#include <unordered_map>

namespace ondrel::sheets::styles {
namespace {

DataValidation read_validation(const xml::Event& tag) {
    DataValidation dv;
    dv.type = "list";  // the application's default, not the file format's "none"
    auto cursor = tag.attributes();
    while (auto a = cursor.next()) {
        if (!*a) continue;
        const std::string_view name = (*a)->local_name();
        std::string v = detail::decode_attr_value((*a)->raw_value).value_or("");
        const bool on = v == "1" || v == "true";
        const auto set_text = [&v](std::optional<std::string>& field) {
            if (!v.empty()) field = std::move(v);
        };
        if (name == "sqref") dv.sqref = std::move(v);
        else if (name == "type") dv.type = std::move(v);
        else if (name == "operator") set_text(dv.op);
        else if (name == "allowBlank") dv.allow_blank = on;
        else if (name == "showInputMessage") dv.show_input_message = on;
        else if (name == "promptTitle") set_text(dv.prompt_title);
        else if (name == "prompt") set_text(dv.prompt);
        else if (name == "showErrorMessage") dv.show_error_alert = on;
        else if (name == "errorStyle") set_text(dv.error_style);
        else if (name == "errorTitle") set_text(dv.error_title);
        else if (name == "error") set_text(dv.error);
    }
    return dv;
}

enum class Collecting { none, sqref, formula1, formula2 };

struct ValidationScan {
    bool inside = false;
    std::optional<DataValidation> pending;
    Collecting collecting = Collecting::none;
    std::string sqref, formula1, formula2;
    std::vector<DataValidation> out;
    std::unordered_map<std::string, std::size_t> by_range;

    void start(const xml::Event& tag) {
        const std::string_view name = tag.local_name();
        if (name == "dataValidations") {
            inside = true;
        } else if (name == "dataValidation") {
            if (inside) pending = read_validation(tag);
        } else if (pending && name == "sqref") {
            sqref.clear();
            collecting = Collecting::sqref;
        } else if (pending && name == "formula1") {
            formula1.clear();
            collecting = Collecting::formula1;
        } else if (pending && name == "formula2") {
            formula2.clear();
            collecting = Collecting::formula2;
        }
    }

    void text(std::string_view raw) {
        if (!pending || collecting == Collecting::none || !text::is_valid_utf8(raw)) return;
        if (collecting == Collecting::sqref) sqref.append(raw);
        else xml::append_unescaped(collecting == Collecting::formula1 ? formula1 : formula2, raw);
    }

    void end(std::string_view name) {
        if (name == "sqref") {
            if (pending && pending->sqref.empty()) pending->sqref = std::string(text::trim(sqref));
            if (collecting == Collecting::sqref) collecting = Collecting::none;
        } else if (name == "formula1" || name == "formula2") {
            const bool first = name == "formula1";
            if (pending) (first ? pending->formula1 : pending->formula2) = first ? formula1 : formula2;
            if (collecting == (first ? Collecting::formula1 : Collecting::formula2)) collecting = Collecting::none;
        } else if (name == "dataValidation") {
            if (pending) keep(std::move(*pending));
            pending.reset();
            collecting = Collecting::none;
        } else if (name == "dataValidations") {
            inside = false;
        }
    }

    void keep(DataValidation dv) {
        if (dv.sqref.empty()) return;
        const auto [it, fresh] = by_range.try_emplace(dv.sqref, out.size());
        if (fresh) out.push_back(std::move(dv));
        else out[it->second] = std::move(dv);
    }
};

}  // namespace

std::vector<DataValidation> scan_data_validations(std::string_view xml) {
    ValidationScan s;
    const bool read = detail::scan_xml(xml, [&s](const xml::Event& ev) {
        if (detail::is_start(ev)) s.start(ev);
        else if (ev.kind == xml::EventKind::EndTag) s.end(ev.local_name());
        else if (ev.kind == xml::EventKind::Text) s.text(ev.body);
        return detail::ScanStep::go_on;
    });
    if (!read) return {};
    return std::move(s.out);
}

std::optional<std::string> capture_data_validations_xml(std::string_view xml) {
    if (!text::is_valid_utf8(xml)) return std::nullopt;
    const auto e = detail::first_element(xml, "dataValidations", "\t\r\n />");
    if (!e) return std::nullopt;
    return std::string(xml.substr(e->begin, e->end - e->begin));
}

}  // namespace ondrel::sheets::styles
