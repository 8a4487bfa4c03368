#include "mail/contacts/vcard.hpp"

#include <algorithm>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "mail/calendar/dav_text.hpp"
#include "mail/calendar/ical_text.hpp"

namespace ondrel::mail::contacts {

namespace {

using calendar::ascii_upper;
using calendar::unescape_text_value;

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string strip_quotes(std::string_view token) {
    while (!token.empty() && token.front() == '"') token.remove_prefix(1);
    while (!token.empty() && token.back() == '"') token.remove_suffix(1);
    return std::string(token);
}

std::string without_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') out.push_back(c);
    }
    return out;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += separator;
        out += pieces[i];
    }
    return out;
}

}  // namespace

std::string unfold_vcard_text(std::string_view text) {
    std::string normalised;
    normalised.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normalised.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            normalised.push_back(text[i]);
        }
    }
    std::string logical;
    logical.reserve(normalised.size());
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        const auto end = normalised.find('\n', start);
        std::string_view line(normalised.data() + start,
                              (end == std::string::npos ? normalised.size() : end) - start);
        if (first) {
            logical += line;
            first = false;
        } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            logical += line.substr(1);
        } else {
            logical.push_back('\n');
            logical += line;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return logical;
}

namespace {

std::optional<VCardPhoto> read_photo(std::string_view name_and_params, std::string_view value) {
    const auto v = text::trim(value);
    if (v.empty()) return std::nullopt;
    if (v.starts_with("data:")) {
        const auto rest = v.substr(5);
        const auto comma = rest.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        const auto head = rest.substr(0, comma);
        const auto mime = text::trim(head.substr(0, head.find(';')));
        auto data = without_whitespace(rest.substr(comma + 1));
        if (mime.empty() || data.empty()) return std::nullopt;
        return VCardPhoto{std::string(mime), std::move(data)};
    }
    const auto lower = text::ascii_lower(v);
    if (lower.starts_with("http://") || lower.starts_with("https://")) return std::nullopt;
    std::string mime = "image/jpeg";
    std::size_t start = name_and_params.find(';');
    while (start != std::string_view::npos) {
        const auto end = name_and_params.find(';', start + 1);
        const auto param = name_and_params.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        const auto equals = param.find('=');
        if (equals != std::string_view::npos &&
            text::equals_ignoring_ascii_case(text::trim(param.substr(0, equals)), "TYPE")) {
            const auto token = text::ascii_lower(strip_quotes(text::trim(param.substr(equals + 1))));
            if (token == "jpeg" || token == "jpg") {
                mime = "image/jpeg";
            } else if (token == "png") {
                mime = "image/png";
            } else if (token == "gif") {
                mime = "image/gif";
            } else {
                mime = "image/" + token;
            }
        }
        start = end;
    }
    auto data = without_whitespace(v);
    if (data.empty()) return std::nullopt;
    return VCardPhoto{std::move(mime), std::move(data)};
}

bool all_empty(const std::vector<std::string>& list) {
    return std::all_of(list.begin(), list.end(), [](const std::string& entry) { return entry.empty(); });
}

bool is_messaging_property(std::string_view name) {
    static constexpr std::string_view kNames[] = {"IMPP",   "X-AIM",     "X-MSN",    "X-ICQ",      "X-SKYPE",
                                                  "X-JABBER", "X-MATRIX", "X-TWITTER", "X-GADUGADU", "X-GOOGLE-TALK"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

std::vector<std::string> split_vcards(std::string_view text) {
    std::vector<std::string> blocks;
    static constexpr std::string_view kBegin = "BEGIN:VCARD";
    static constexpr std::string_view kEnd = "END:VCARD";
    std::size_t at = 0;
    while (at < text.size()) {
        const auto begin = text.find(kBegin, at);
        if (begin == std::string_view::npos) break;
        const auto end = text.find(kEnd, begin);
        if (end == std::string_view::npos) break;
        const auto stop = end + kEnd.size();
        blocks.push_back(calendar::decode_entities(text.substr(begin, stop - begin)));
        at = stop;
    }
    return blocks;
}

std::string parse_type_params(std::string_view name_and_params) {
    std::vector<std::string> tokens;
    bool preferred = false;
    std::size_t start = name_and_params.find(';');
    while (start != std::string_view::npos) {
        const auto end = name_and_params.find(';', start + 1);
        const auto param = name_and_params.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        start = end;
        std::string_view values = param;
        if (const auto equals = param.find('='); equals != std::string_view::npos) {
            if (!text::equals_ignoring_ascii_case(text::trim(param.substr(0, equals)), "TYPE")) continue;
            values = param.substr(equals + 1);
        }
        std::size_t piece_start = 0;
        for (;;) {
            const auto comma = values.find(',', piece_start);
            const auto raw = values.substr(piece_start, comma == std::string_view::npos ? comma : comma - piece_start);
            auto token = text::ascii_lower(strip_quotes(text::trim(raw)));
            if (token == "pref") {
                preferred = true;
            } else if (!token.empty() && token != "voice" && token != "internet" && !contains(tokens, token)) {
                tokens.push_back(std::move(token));
            }
            if (comma == std::string_view::npos) break;
            piece_start = comma + 1;
        }
    }
    if (preferred) tokens.emplace_back("pref");
    return join(tokens, ",");
}

std::vector<std::string> split_list_value(std::string_view value) {
    std::vector<std::string> pieces;
    std::string current;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ',') {
            pieces.push_back(unescape_text_value(current));
            current.clear();
        } else if (c == '\\' && i + 1 < value.size()) {
            current.push_back(c);
            current.push_back(value[++i]);
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) pieces.push_back(unescape_text_value(current));
    return pieces;
}

std::vector<std::string> split_components(std::string_view value) {
    std::vector<std::string> components;
    std::string current;
    const auto finish = [&] {
        auto component = unescape_text_value(text::trim(current));
        if (!component.empty()) components.push_back(std::move(component));
        current.clear();
    };
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ';') {
            finish();
        } else if (c == '\\' && i + 1 < value.size()) {
            current.push_back(c);
            current.push_back(value[++i]);
        } else {
            current.push_back(c);
        }
    }
    finish();
    return components;
}

std::optional<VCardContact> parse_vcard(std::string_view card) {
    VCardContact contact;
    contact.raw_vcard = std::string(text::trim(card));
    std::vector<std::string> organization;
    const auto logical = unfold_vcard_text(contact.raw_vcard);
    std::size_t start = 0;
    for (;;) {
        const auto end = logical.find('\n', start);
        const auto line = text::trim(std::string_view(logical).substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? end : end + 1;
        if (!line.empty() && !text::equals_ignoring_ascii_case(line, "BEGIN:VCARD") &&
            !text::equals_ignoring_ascii_case(line, "END:VCARD") &&
            !(line.size() >= 7 && ascii_upper(line.substr(0, 7)) == "VERSION")) {
            const auto colon = line.find(':');
            if (colon != std::string_view::npos) {
                const auto name_and_params = line.substr(0, colon);
                const auto value = line.substr(colon + 1);
                const auto name = ascii_upper(text::trim(name_and_params.substr(0, name_and_params.find(';'))));
                const auto trimmed = text::trim(value);
                bool carried = false;
                if (name == "FN") {
                    contact.full_name = unescape_text_value(value);
                } else if (name == "N") {
                    contact.structured_name = std::string(value);
                } else if (name == "UID") {
                    contact.uid = std::string(trimmed);
                } else if (name == "EMAIL" || name == "TEL") {
                    if (!trimmed.empty()) {
                        auto& values = name == "EMAIL" ? contact.emails : contact.phones;
                        auto& types = name == "EMAIL" ? contact.email_types : contact.phone_types;
                        values.emplace_back(trimmed);
                        types.push_back(parse_type_params(name_and_params));
                    }
                } else if (name == "ORG") {
                    auto components = split_components(value);
                    if (!components.empty()) organization = std::move(components);
                } else if (name == "ADR") {
                    const auto components = split_components(value);
                    if (!components.empty()) {
                        contact.addresses.push_back(join(components, ", "));
                        contact.address_types.push_back(parse_type_params(name_and_params));
                        contact.address_values.emplace_back(value);
                    }
                } else if (name == "TITLE") {
                    auto title = unescape_text_value(trimmed);
                    if (!title.empty()) contact.title = std::move(title);
                } else if (name == "ROLE") {
                    auto role = unescape_text_value(trimmed);
                    if (!role.empty() && contact.title.empty()) contact.title = std::move(role);
                } else if (name == "BDAY") {
                    if (contact.birthday.empty()) contact.birthday = std::string(trimmed);
                } else if (name == "URL") {
                    if (contact.url.empty()) contact.url = std::string(trimmed);
                } else if (name == "NOTE") {
                    auto note = unescape_text_value(value);
                    if (!note.empty()) {
                        if (!contact.note.empty()) contact.note.push_back('\n');
                        contact.note += note;
                    }
                } else if (is_messaging_property(name)) {
                    if (!trimmed.empty() && !contains(contact.impp, trimmed)) contact.impp.emplace_back(trimmed);
                } else if (name == "KIND" || name == "X-ADDRESSBOOKSERVER-KIND") {
                    if (text::equals_ignoring_ascii_case(trimmed, "group")) {
                        contact.is_group = true;
                    } else {
                        carried = true;
                    }
                } else if (name == "MEMBER" || name == "X-ADDRESSBOOKSERVER-MEMBER") {
                    if (!trimmed.empty() && !contains(contact.members, trimmed)) contact.members.emplace_back(trimmed);
                } else if (name == "CATEGORIES" || name == "GROUP") {
                    std::vector<std::string> pieces;
                    for (const auto& piece : split_list_value(value)) {
                        const auto kept = text::trim(piece);
                        if (!kept.empty()) pieces.emplace_back(kept);
                    }
                    if (name == "CATEGORIES") {
                        contact.categories = std::move(pieces);
                    } else {
                        for (auto& piece : pieces) {
                            if (!contains(contact.groups, piece)) contact.groups.push_back(std::move(piece));
                        }
                    }
                } else if (name == "PHOTO") {
                    if (auto photo = read_photo(name_and_params, value)) contact.photo = std::move(photo);
                } else {
                    carried = true;
                }
                if (carried) contact.extra_lines.emplace_back(line);
            }
        }
        if (start == std::string::npos) break;
    }
    if (contact.full_name.empty()) return std::nullopt;
    contact.organization = join(organization, " / ");
    for (auto* types : {&contact.email_types, &contact.phone_types, &contact.address_types}) {
        if (all_empty(*types)) types->clear();
    }
    return contact;
}

std::vector<VCardContact> read_vcf(std::string_view text) {
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<VCardContact> contacts;
    for (const auto& block : split_vcards(text)) {
        if (auto contact = parse_vcard(block)) contacts.push_back(std::move(*contact));
    }
    return contacts;
}

namespace {

void write_line(std::string& out, std::string_view name, std::string_view value) {
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line += name;
    line.push_back(':');
    line += value;
    out += calendar::fold_content_line(line);
    out += "\r\n";
}

const std::string* entry_at(const std::vector<std::string>& list, std::size_t index) {
    return index < list.size() ? &list[index] : nullptr;
}

std::string photo_type(std::string_view mime) {
    const auto slash = mime.rfind('/');
    const auto subtype = text::ascii_lower(text::trim(slash == std::string_view::npos ? mime : mime.substr(slash + 1)));
    if (subtype == "jpg" || subtype == "jpeg" || subtype.empty()) return "JPEG";
    return ascii_upper(subtype);
}

}  // namespace

void write_typed_property(std::string& out, std::string_view name, const std::string* type, std::string_view value) {
    if (type == nullptr || type->empty()) {
        write_line(out, name, value);
        return;
    }
    write_line(out, std::string(name) + ";TYPE=" + ascii_upper(*type), value);
}

std::string write_vcard(const VCardContact& contact) {
    using calendar::escape_ical_text;
    std::string out;
    out.reserve(256);
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    if (contact.uid && !contact.uid->empty()) write_line(out, "UID", *contact.uid);
    if (contact.is_group) write_line(out, "KIND", "group");
    if (!contact.full_name.empty()) {
        const auto escaped = escape_ical_text(contact.full_name);
        write_line(out, "FN", escaped);
        if (contact.structured_name && !contact.structured_name->empty()) {
            write_line(out, "N", *contact.structured_name);
        } else {
            write_line(out, "N", escaped + ";;;;");
        }
    }
    for (std::size_t i = 0; i < contact.emails.size(); ++i) {
        if (!contact.emails[i].empty()) write_typed_property(out, "EMAIL", entry_at(contact.email_types, i), contact.emails[i]);
    }
    for (std::size_t i = 0; i < contact.phones.size(); ++i) {
        if (!contact.phones[i].empty()) write_typed_property(out, "TEL", entry_at(contact.phone_types, i), contact.phones[i]);
    }
    if (!contact.title.empty()) write_line(out, "TITLE", escape_ical_text(contact.title));
    if (!contact.birthday.empty()) write_line(out, "BDAY", contact.birthday);
    if (!contact.url.empty()) write_line(out, "URL", contact.url);
    if (!contact.organization.empty()) {
        std::string value;
        std::string_view rest = contact.organization;
        for (;;) {
            const auto cut = rest.find(" / ");
            value += escape_ical_text(rest.substr(0, cut));
            if (cut == std::string_view::npos) break;
            value.push_back(';');
            rest.remove_prefix(cut + 3);
        }
        write_line(out, "ORG", value);
    }
    for (std::size_t i = 0; i < contact.addresses.size(); ++i) {
        if (contact.addresses[i].empty()) continue;
        const auto* structured = entry_at(contact.address_values, i);
        const auto value = structured != nullptr && !structured->empty()
                               ? *structured
                               : ";;" + escape_ical_text(contact.addresses[i]) + ";;;;";
        write_typed_property(out, "ADR", entry_at(contact.address_types, i), value);
    }
    if (!contact.note.empty()) write_line(out, "NOTE", escape_ical_text(contact.note));
    for (const auto& handle : contact.impp) {
        if (!handle.empty()) write_line(out, "IMPP", handle);
    }
    if (!contact.categories.empty()) {
        std::string value;
        for (std::size_t i = 0; i < contact.categories.size(); ++i) {
            if (i > 0) value.push_back(',');
            value += escape_ical_text(contact.categories[i]);
        }
        write_line(out, "CATEGORIES", value);
    }
    for (const auto& group : contact.groups) {
        if (!group.empty()) write_line(out, "GROUP", escape_ical_text(group));
    }
    if (contact.is_group) {
        for (const auto& member : contact.members) {
            if (!member.empty()) write_line(out, "MEMBER", member);
        }
    }
    if (contact.photo && !contact.photo->base64.empty()) {
        write_line(out, "PHOTO;ENCODING=b;TYPE=" + photo_type(contact.photo->mime), contact.photo->base64);
    }
    for (const auto& line : contact.extra_lines) {
        if (line.empty()) continue;
        out += calendar::fold_content_line(line);
        out += "\r\n";
    }
    out += "END:VCARD\r\n";
    return out;
}

std::string write_vcf(const std::vector<VCardContact>& contacts) {
    std::string out;
    out.reserve(contacts.size() * 256);
    for (const auto& contact : contacts) out += write_vcard(contact);
    return out;
}

}  // namespace ondrel::mail::contacts
