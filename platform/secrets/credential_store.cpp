// The credential store over the Secret Service (libsecret), which moves secrets over the bus
// encrypted (its DH session) and keeps them in non-pageable memory.
#include "platform/secrets/credential_store.hpp"

#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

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

using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;

// libsecret's proxy, and the session it opens with the service (a key exchange that costs far
// more than a lookup), are kept for the process as long as the session bus stays the same. A
// call that fails on a kept proxy is tried once more on a new one (the service may have been
// restarted), and a new bus address lets the old proxy go.
class ServiceCache {
public:
    struct Taken {
        ServicePtr service;
        bool reused = false;
    };

    std::expected<Taken, StoreError> take() {
        std::lock_guard lock(mutex_);
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const std::string now = address != nullptr ? address : "";
        if (kept_ != nullptr && now == address_) {
            return Taken{ServicePtr(static_cast<SecretService*>(g_object_ref(kept_))), true};
        }
        drop_locked();
        GError* raw = nullptr;
        SecretService* proxy = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw);
        if (proxy == nullptr) return std::unexpected(store_error_of(ErrorPtr(raw).get()));
        // A bus that goes away must end the call with an error, never the process.
        g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(proxy)), FALSE);
        kept_ = static_cast<SecretService*>(g_object_ref(proxy));
        address_ = now;
        return Taken{ServicePtr(proxy), false};
    }

    // After a failure on `service`: the next call opens a new proxy.
    void forget(SecretService* service) {
        std::lock_guard lock(mutex_);
        if (service == kept_) drop_locked();
    }

private:
    void drop_locked() {
        if (kept_ == nullptr) return;
        g_object_unref(kept_);
        kept_ = nullptr;
        secret_service_disconnect();
    }

    std::mutex mutex_;
    SecretService* kept_ = nullptr;
    std::string address_;
};

ServiceCache& service_cache() {
    static ServiceCache cache;
    return cache;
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
    bool reused = false;
    AttributesPtr attributes;
    std::string service_name;
    std::string user;
};

std::expected<OpenEntry, StoreError> open_entry(std::string_view service, std::string_view user) {
    if (auto ok = check_attribute("service", service); !ok) return std::unexpected(ok.error());
    if (auto ok = check_attribute("user", user); !ok) return std::unexpected(ok.error());
    auto taken = service_cache().take();
    if (!taken) return std::unexpected(taken.error());
    OpenEntry entry;
    entry.service = std::move(taken->service);
    entry.reused = taken->reused;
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

// `operation` on an entry of a kept proxy, and once more on a new proxy when that failed for a
// reason other than the store's own answer (locked, refused, bad data).
template <class Operation>
auto on_entry(std::string_view service, std::string_view user, Operation operation)
    -> std::invoke_result_t<Operation&, OpenEntry&> {
    auto entry = open_entry(service, user);
    if (!entry) return std::unexpected(entry.error());
    auto result = operation(*entry);
    if (result || result.error().kind() != StoreError::Kind::PlatformFailure || !entry->reused) return result;
    service_cache().forget(entry->service.get());
    entry = open_entry(service, user);
    if (!entry) return std::unexpected(entry.error());
    return operation(*entry);
}

std::expected<std::optional<SecretText>, StoreError> load_from(OpenEntry* entry) {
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

std::expected<void, StoreError> store_into(OpenEntry* entry, const SecretText& secret) {
    SecretValue* value = secret_value_new(secret.reveal().data(), static_cast<gssize>(secret.reveal().size()), "text/plain");
    const std::string label = entry->service_name + " — " + entry->user;
    GError* raw = nullptr;
    const gboolean stored = secret_service_store_sync(entry->service.get(), &credential_schema(), entry->attributes.get(),
                                                      SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &raw);
    secret_value_unref(value);
    if (!stored) return std::unexpected(store_error_of(ErrorPtr(raw).get()));
    return {};
}

std::expected<void, StoreError> delete_from(OpenEntry* entry) {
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
    return tasks::block_in_place(
        [&] { return on_entry(service, user, [](OpenEntry& entry) { return load_from(&entry); }); });
}

std::expected<void, StoreError> store_secret(std::string_view service, std::string_view user, const SecretText& secret) {
    if (!text::is_valid_utf8(secret.reveal())) return std::unexpected(StoreError::bad_encoding());
    return tasks::block_in_place(
        [&] { return on_entry(service, user, [&](OpenEntry& entry) { return store_into(&entry, secret); }); });
}

std::expected<void, StoreError> delete_secret(std::string_view service, std::string_view user) {
    return tasks::block_in_place(
        [&] { return on_entry(service, user, [](OpenEntry& entry) { return delete_from(&entry); }); });
}

}  // namespace ondrel::platform::secrets
