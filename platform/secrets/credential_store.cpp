// The credential store over the Secret Service (libsecret), which moves secrets over the bus
// encrypted (its DH session) and keeps them in non-pageable memory.
#include "platform/secrets/credential_store.hpp"

#include <libsecret/secret.h>

#include <memory>

#include "core/tasks/pools.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::platform::secrets {

namespace {

const SecretSchema& credential_schema() {
    static const SecretSchema schema = {
        "org.ondrel.Credential",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return schema;
}

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};

// libsecret's proxy is shared by the process; letting it go after every call means the next
// call opens a new session with the service and no state of an earlier call stays behind.
struct ServiceRelease {
    void operator()(SecretService* s) const {
        g_object_unref(s);
        secret_service_disconnect();
    }
};
using ServicePtr = std::unique_ptr<SecretService, ServiceRelease>;

struct HashTableUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

std::string error_text(const GError* error) { return error != nullptr && error->message ? error->message : "erro desconhecido"; }

StoreError store_error_of(const GError* error) {
    if (error != nullptr) {
        const bool refused = (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) ||
                             (error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_ACCESS_DENIED) ||
                             (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PERMISSION_DENIED);
        if (refused) return StoreError::no_access(error_text(error));
    }
    return StoreError::platform_failure(error_text(error));
}

// The attribute values travel as D-Bus strings, which must be UTF-8 without NUL.
std::expected<void, StoreError> check_attribute(std::string_view name, std::string_view value) {
    if (!text::is_valid_utf8(value)) return std::unexpected(StoreError::invalid(std::string(name), "não é UTF-8 válido"));
    if (value.find('\0') != std::string_view::npos) {
        return std::unexpected(StoreError::invalid(std::string(name), "contém o caractere NUL"));
    }
    return {};
}

struct OpenEntry {
    ServicePtr service;
    AttributesPtr attributes;
    std::string service_name;
    std::string user;
};

std::expected<OpenEntry, StoreError> open_entry(std::string_view service, std::string_view user) {
    if (auto ok = check_attribute("service", service); !ok) return std::unexpected(ok.error());
    if (auto ok = check_attribute("user", user); !ok) return std::unexpected(ok.error());
    GError* raw = nullptr;
    SecretService* proxy = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw);
    if (proxy == nullptr) return std::unexpected(store_error_of(ErrorPtr(raw).get()));
    OpenEntry entry;
    entry.service.reset(proxy);
    // A bus that goes away must end the call with an error, never the process.
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(proxy)), FALSE);
    entry.service_name = std::string(service);
    entry.user = std::string(user);
    entry.attributes.reset(g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
    g_hash_table_insert(entry.attributes.get(), const_cast<char*>("service"), g_strdup(entry.service_name.c_str()));
    g_hash_table_insert(entry.attributes.get(), const_cast<char*>("user"), g_strdup(entry.user.c_str()));
    return entry;
}

}  // namespace

std::string StoreError::description() const {
    switch (kind_) {
        case Kind::PlatformFailure: return "Platform secure storage failure: " + detail_;
        case Kind::NoAccess: return "Couldn't access platform secure storage: " + detail_;
        case Kind::NoEntry: return "No matching entry found in secure storage";
        case Kind::BadEncoding: return "Data is not UTF-8 encoded";
        case Kind::TooLong: return "Attribute '" + detail_ + "' is longer than platform limit of " + limit_ + " chars";
        case Kind::Invalid: return "Attribute " + detail_ + " is invalid: " + limit_;
    }
    return {};
}

namespace {

std::expected<std::optional<SecretText>, StoreError> load_secret_now(std::string_view service, std::string_view user) {
    auto entry = open_entry(service, user);
    if (!entry) return std::unexpected(entry.error());
    GError* raw = nullptr;
    SecretValue* value =
        secret_service_lookup_sync(entry->service.get(), &credential_schema(), entry->attributes.get(), nullptr, &raw);
    if (raw != nullptr) return std::unexpected(store_error_of(ErrorPtr(raw).get()));
    if (value == nullptr) return std::optional<SecretText>();
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string_view text(bytes, length);
    if (!text::is_valid_utf8(text)) {
        secret_value_unref(value);
        return std::unexpected(StoreError::bad_encoding());
    }
    SecretText secret{text};
    // libsecret keeps the value in non-pageable memory and wipes it when the last reference goes.
    secret_value_unref(value);
    return std::optional<SecretText>(std::move(secret));
}

std::expected<void, StoreError> store_secret_now(std::string_view service, std::string_view user, const SecretText& secret) {
    if (!text::is_valid_utf8(secret.reveal())) return std::unexpected(StoreError::bad_encoding());
    auto entry = open_entry(service, user);
    if (!entry) return std::unexpected(entry.error());
    SecretValue* value = secret_value_new(secret.reveal().data(), static_cast<gssize>(secret.reveal().size()), "text/plain");
    const std::string label = entry->service_name + " — " + entry->user;
    GError* raw = nullptr;
    const gboolean stored = secret_service_store_sync(entry->service.get(), &credential_schema(), entry->attributes.get(),
                                                      SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &raw);
    secret_value_unref(value);
    if (!stored) return std::unexpected(store_error_of(ErrorPtr(raw).get()));
    return {};
}

std::expected<void, StoreError> delete_secret_now(std::string_view service, std::string_view user) {
    auto entry = open_entry(service, user);
    if (!entry) return std::unexpected(entry.error());
    GError* raw = nullptr;
    // FALSE without an error is "nothing matched", which counts as deleted.
    secret_service_clear_sync(entry->service.get(), &credential_schema(), entry->attributes.get(), nullptr, &raw);
    if (raw != nullptr) return std::unexpected(store_error_of(ErrorPtr(raw).get()));
    return {};
}

}  // namespace

// D-Bus calls can wait on a busy or stuck keyring: on a task worker they run in place while
// another thread takes over the worker's queue.
std::expected<std::optional<SecretText>, StoreError> load_secret(std::string_view service, std::string_view user) {
    return tasks::block_in_place([&] { return load_secret_now(service, user); });
}

std::expected<void, StoreError> store_secret(std::string_view service, std::string_view user, const SecretText& secret) {
    return tasks::block_in_place([&] { return store_secret_now(service, user, secret); });
}

std::expected<void, StoreError> delete_secret(std::string_view service, std::string_view user) {
    return tasks::block_in_place([&] { return delete_secret_now(service, user); });
}

}  // namespace ondrel::platform::secrets
