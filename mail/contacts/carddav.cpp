#include "mail/contacts/carddav.hpp"

#include <limits>

#include "core/log/log.hpp"
#include "mail/calendar/dav_text.hpp"
#include "mail/contacts/address_book.hpp"
#include "mail/contacts/contact_rows.hpp"

namespace ondrel::mail::contacts {

const std::string_view kAddressBookQueryBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<c:addressbook-query xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">\n"
    "  <d:prop>\n"
    "    <d:getetag/>\n"
    "    <c:address-data/>\n"
    "  </d:prop>\n"
    "  <c:filter/>\n"
    "</c:addressbook-query>";

namespace {

constexpr std::size_t kRefusalBytes = 200;
constexpr std::string_view kInvalidUrl = "URL CardDAV inválida: ";

std::string transport_error(const dav::DavFailure& failure) {
    return (failure.kind == dav::DavFailure::Kind::Body ? "response não-UTF8: " : "falha HTTP ") + failure.text;
}

// Every live contact of the account, so that any of them can be found whatever their number.
std::expected<std::optional<storage::ContactRow>, std::string> live_contact(storage::sqlite::Connection& connection,
                                                                             std::string_view account_email,
                                                                             std::int64_t id) {
    auto rows = storage::list_contacts(connection, account_email, std::numeric_limits<std::uint32_t>::max());
    if (!rows) return std::unexpected(rows.error().message());
    for (auto& row : *rows) {
        if (row.id == id) return std::optional(std::move(row));
    }
    return std::optional<storage::ContactRow>();
}

}  // namespace

std::expected<SecretText, std::string> carddav_password(std::string_view account_email,
                                                        const PasswordLookup& password_of) {
    auto loaded = password_of("carddav:" + std::string(account_email));
    if (!loaded) return std::unexpected("ler senha do keychain: " + loaded.error().message());
    if (!*loaded) {
        return std::unexpected("nenhuma senha CardDAV salva pra '" + std::string(account_email) +
                               "' — salve antes de sincronizar");
    }
    return std::move(**loaded);
}

std::expected<std::vector<VCardContact>, std::string> fetch_carddav_contacts(std::string_view url,
                                                                             std::string_view user,
                                                                             const SecretText& password,
                                                                             const dav::DavSettings& settings) {
    if (auto problem = dav::url_problem(url, true)) return std::unexpected(std::string(kInvalidUrl) + *problem);
    dav::DavRequest request;
    request.method = "REPORT";
    request.url = std::string(url);
    request.credentials = dav::BasicCredentials{std::string(user), password};
    request.headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}};
    request.body = std::string(kAddressBookQueryBody);
    auto response = dav::send_dav_request(request, settings);
    if (!response) return std::unexpected(transport_error(response.error()));
    if (!dav::is_success(response->status)) {
        return std::unexpected("CardDAV respondeu " + std::to_string(response->status) + ": " +
                               calendar::truncate_at_char_boundary(response->body, kRefusalBytes));
    }
    std::vector<VCardContact> contacts;
    for (const auto& block : split_vcards(response->body)) {
        if (auto contact = parse_vcard(block)) {
            contacts.push_back(std::move(*contact));
        } else {
            log::debug("ondrel_mail::carddav", "vCard inválido — pulando");
        }
    }
    return contacts;
}

std::expected<std::string, std::string> put_carddav_contact(std::string_view collection, std::string_view user,
                                                            const SecretText& password, const VCardContact& contact,
                                                            const std::optional<std::string>& etag,
                                                            const dav::DavSettings& settings) {
    if (!contact.uid || contact.uid->empty()) {
        return std::unexpected(std::string(kInvalidUrl) + "contato sem UID — gere antes de PUT");
    }
    const auto url = dav::resource_url(collection, *contact.uid, ".vcf");
    if (auto problem = dav::url_problem(url, true)) return std::unexpected(std::string(kInvalidUrl) + *problem);
    dav::DavRequest request;
    request.method = "PUT";
    request.url = url;
    request.credentials = dav::BasicCredentials{std::string(user), password};
    request.headers = {{"Content-Type", "text/vcard; charset=utf-8"}};
    if (etag && !etag->empty()) request.headers.emplace_back("If-Match", *etag);
    request.body = write_vcard(contact);
    request.body_wanted = dav::BodyWanted::OnRefusal;
    auto response = dav::send_dav_request(request, settings);
    if (!response) return std::unexpected("falha HTTP " + response.error().text);
    if (dav::is_success(response->status)) return response->etag;
    const std::string body = response->status == 412
                                 ? std::string("contato foi modificado em outro dispositivo, recarregue")
                                 : calendar::truncate_at_char_boundary(response->body, kRefusalBytes);
    return std::unexpected("CardDAV PUT respondeu " + std::to_string(response->status) + ": " + body);
}

std::expected<std::vector<storage::ContactRow>, std::string> sync_carddav(storage::DbState& db,
                                                                          std::string_view account_email,
                                                                          std::string_view url,
                                                                          const time::Clock& clock,
                                                                          const PasswordLookup& password_of,
                                                                          const dav::DavSettings& settings) {
    auto password = carddav_password(account_email, password_of);
    if (!password) return std::unexpected(std::move(password.error()));
    auto cards = fetch_carddav_contacts(url, account_email, *password, settings);
    if (!cards) return std::unexpected(std::move(cards.error()));
    const auto stamp = contact_time_stamp(clock);
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    auto stored = store_vcard_contacts(**connection, *cards, account_email, stamp);
    if (!stored) return std::unexpected(std::move(stored.error()));
    auto rows = storage::list_contacts(**connection, account_email, 0);
    if (!rows) return std::unexpected(rows.error().message());
    return std::move(*rows);
}

std::expected<std::string, std::string> push_contact_to_server(storage::DbState& db, std::string_view account_email,
                                                               std::string_view url, std::int64_t contact_id,
                                                               const PasswordLookup& password_of,
                                                               const dav::DavSettings& settings) {
    VCardContact card;
    std::optional<std::string> etag;
    {
        auto connection = db.lock();
        if (!connection) return std::unexpected(lock_error(connection.error()));
        auto row = live_contact(**connection, account_email, contact_id);
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) {
            return std::unexpected("contato id=" + std::to_string(contact_id) + " não encontrado em " +
                                   std::string(account_email));
        }
        etag = (*row)->ctag;
        card = contact_row_to_vcard(**row);
    }
    auto password = carddav_password(account_email, password_of);
    if (!password) return std::unexpected(std::move(password.error()));
    auto new_etag = put_carddav_contact(url, account_email, *password, card, etag, settings);
    if (!new_etag) return std::unexpected(std::move(new_etag.error()));
    if (new_etag->empty()) return new_etag;
    auto connection = db.lock();
    if (!connection) return std::unexpected(lock_error(connection.error()));
    auto row = live_contact(**connection, account_email, contact_id);
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::unexpected("contato id=" + std::to_string(contact_id) + " sumiu durante push");
    (*row)->ctag = *new_etag;
    auto updated = storage::update_contact(**connection, **row);
    if (!updated) return std::unexpected(updated.error().message());
    return new_etag;
}

}  // namespace ondrel::mail::contacts
