#include "mail/contacts/contact_rows.hpp"

#include "core/hash/sha256.hpp"
#include "core/text/utf8.hpp"
#include "serde/dsl.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"

namespace ondrel::storage {

using namespace serde::dsl;

const serde::Codec& serde_codec(const ContactRow*) {
    using R = ContactRow;
    static const auto codec = record<R>("ContactRow")
                                  .field("id", &R::id)
                                  .field("account_email", &R::account_email)
                                  .field("uid", &R::uid)
                                  .field("full_name", &R::full_name)
                                  .field("emails_json", &R::emails_json)
                                  .field("phones_json", &R::phones_json)
                                  .field("organization", &R::organization)
                                  .field("addresses_json", &R::addresses_json)
                                  .field("raw_vcard", &R::raw_vcard)
                                  .field("ctag", &R::ctag, if_set)
                                  .field("created_at", &R::created_at)
                                  .field("updated_at", &R::updated_at)
                                  .field("deleted_at", &R::deleted_at, if_set)
                                  .field("photo_mime", &R::photo_mime, if_set)
                                  .field("photo_base64", &R::photo_base64, if_set)
                                  .field("categories_json", &R::categories_json, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ContactGroupRow*) {
    using R = ContactGroupRow;
    static const auto codec = record<R>("ContactGroupRow")
                                  .field("id", &R::id)
                                  .field("account_email", &R::account_email)
                                  .field("name", &R::name)
                                  .field("members_json", &R::members_json)
                                  .field("uid", &R::uid, defaulted)
                                  .field("created_at", &R::created_at)
                                  .field("updated_at", &R::updated_at)
                                  .field("deleted_at", &R::deleted_at, if_set);
    return codec;
}

}  // namespace ondrel::storage

namespace ondrel::mail::contacts {

namespace {

bool is_ascii_alphanumeric(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string name_slug(std::string_view name) {
    std::string slug;
    std::size_t at = 0;
    while (at < name.size()) {
        const char32_t c = text::next_code_point(name, at);
        slug.push_back(is_ascii_alphanumeric(c) ? static_cast<char>(c) : '-');
    }
    return slug;
}

std::string_view kind_name(serde::JsonKind kind) {
    switch (kind) {
        case serde::JsonKind::Null: return "null";
        case serde::JsonKind::Bool: return "bool";
        case serde::JsonKind::UInt:
        case serde::JsonKind::NegInt:
        case serde::JsonKind::Float: return "number";
        case serde::JsonKind::String: return "string";
        case serde::JsonKind::Array: return "array";
        case serde::JsonKind::Object: return "object";
    }
    return "null";
}

}  // namespace

std::string string_list_json(const std::vector<std::string>& values) {
    auto array = serde::Json::array();
    array.reserve(values.size());
    for (const auto& value : values) array.push_back(serde::Json(value));
    return serde::to_json_text(array);
}

std::vector<std::string> read_string_list(std::string_view json) {
    auto parsed = serde::parse_json(json);
    if (!parsed || !parsed->is_array()) return {};
    std::vector<std::string> values;
    for (const auto& item : parsed->items()) {
        if (!item.is_string()) return {};
        values.emplace_back(item.as_string());
    }
    return values;
}

Result<std::string, std::string> validate_json_string_list(std::string_view text, std::string_view field) {
    const auto trimmed = text::trim(text);
    if (trimmed.empty()) return std::string("[]");
    auto parsed = serde::parse_json(trimmed);
    if (!parsed) return std::unexpected(std::string(field) + ": JSON inválido — " + parsed.error().message());
    if (!parsed->is_array()) {
        return std::unexpected(std::string(field) + ": esperava array JSON, recebeu " +
                               std::string(kind_name(parsed->kind())));
    }
    const auto items = parsed->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is_string()) {
            return std::unexpected(std::string(field) + "[" + std::to_string(i) + "]: esperava string, recebeu " +
                                   std::string(kind_name(items[i].kind())));
        }
    }
    return std::string(trimmed);
}

storage::ContactRow contact_row_from_vcard(const VCardContact& contact, std::string_view account_email,
                                           std::string_view stamp) {
    storage::ContactRow row;
    row.account_email = std::string(account_email);
    if (contact.uid && !contact.uid->empty()) {
        row.uid = *contact.uid;
    } else {
        // Keyed by the name alone, two people of one name would merge into one row; the digest of
        // the card's unfolded text keeps them apart while the same card still lands on the same row.
        const auto digest = hash::sha256_hex(unfold_vcard_text(contact.raw_vcard));
        row.uid = "sync-" + name_slug(contact.full_name) + "-" + digest.substr(0, 8);
    }
    row.full_name = contact.full_name;
    row.emails_json = string_list_json(contact.emails);
    row.phones_json = string_list_json(contact.phones);
    row.organization = contact.organization;
    row.addresses_json = string_list_json(contact.addresses);
    row.raw_vcard = contact.raw_vcard;
    row.created_at = std::string(stamp);
    row.updated_at = std::string(stamp);
    if (contact.photo) {
        row.photo_mime = contact.photo->mime;
        row.photo_base64 = contact.photo->base64;
    }
    row.categories_json = string_list_json(contact.categories);
    return row;
}

VCardContact contact_row_to_vcard(const storage::ContactRow& row) {
    VCardContact contact;
    if (!row.uid.empty()) contact.uid = row.uid;
    contact.full_name = row.full_name;
    contact.emails = read_string_list(row.emails_json);
    contact.phones = read_string_list(row.phones_json);
    contact.addresses = read_string_list(row.addresses_json);
    contact.categories = read_string_list(row.categories_json);
    contact.organization = row.organization;
    if (row.photo_mime && row.photo_base64 && !row.photo_mime->empty() && !row.photo_base64->empty()) {
        contact.photo = VCardPhoto{*row.photo_mime, *row.photo_base64};
    }
    contact.raw_vcard = row.raw_vcard;
    return contact;
}

}  // namespace ondrel::mail::contacts
