#pragma once
// vCard 3.0 text both ways. The reader is lenient: it never fails, drops what it cannot use and
// carries unknown properties along as extra lines; only a card without a formatted name is
// rejected. The writer puts back what the reader kept, extra lines included, so a card read from
// a server or a file and written again loses nothing the record holds.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::mail::contacts {

struct VCardPhoto {
    std::string mime;    // "image/jpeg"
    std::string base64;  // without whitespace and without a data: prefix

    bool operator==(const VCardPhoto&) const = default;
};

// One contact or contact group. A type list is lowercase tokens joined with "," in first-seen
// order, "pref" last when the value was marked preferred; the *_types lists are empty or hold one
// entry per value.
struct VCardContact {
    std::string full_name;
    std::optional<std::string> structured_name;  // the N value as read
    std::optional<std::string> uid;              // present and empty for an empty UID line
    std::vector<std::string> emails;
    std::vector<std::string> email_types;
    std::vector<std::string> phones;
    std::vector<std::string> phone_types;
    std::string organization;  // components joined with " / "
    std::vector<std::string> addresses;       // non-empty components joined with ", "
    std::vector<std::string> address_types;
    std::vector<std::string> address_values;  // each ADR value as read
    std::string title;
    std::string birthday;
    std::string url;
    std::string note;
    std::vector<std::string> impp;
    std::vector<std::string> categories;
    std::vector<std::string> groups;
    std::vector<std::string> members;
    bool is_group = false;
    std::optional<VCardPhoto> photo;
    std::string raw_vcard;                 // the card text, trimmed; never written
    std::vector<std::string> extra_lines;  // lines the record does not model, unfolded

    bool operator==(const VCardContact&) const = default;
};

// The blocks from "BEGIN:VCARD" through the next "END:VCARD" (exact case), entity-decoded.
std::vector<std::string> split_vcards(std::string_view text);
// None when the card has no formatted name.
std::optional<VCardContact> parse_vcard(std::string_view card);
// The type list of a property's name-and-parameters text (the part before the first colon).
std::string parse_type_params(std::string_view name_and_params);
// A comma list of TEXT values split at unescaped commas, each piece unescaped.
std::vector<std::string> split_list_value(std::string_view value);
// Components at unescaped semicolons, each trimmed and unescaped; empty ones dropped.
std::vector<std::string> split_components(std::string_view value);

// Line ends made LF; a line that begins with a space or a tab continues the one before.
std::string unfold_vcard_text(std::string_view text);

// Byte-order marks at the start skipped; unreadable cards left out.
std::vector<VCardContact> read_vcf(std::string_view text);

// One card, BEGIN to END, every line ended with CR LF and folded at 75 bytes.
std::string write_vcard(const VCardContact& contact);
std::string write_vcf(const std::vector<VCardContact>& contacts);
// name ";TYPE=" TYPE ":" value, or name ":" value without a type; the value is written unchanged.
void write_typed_property(std::string& out, std::string_view name, const std::string* type, std::string_view value);

}  // namespace ondrel::mail::contacts
