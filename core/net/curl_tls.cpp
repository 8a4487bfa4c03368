#include "core/net/curl_tls.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace ondrel::net {

namespace {

// Adds the extra roots to the store that libcurl filled with the system's.
CURLcode add_extra_roots(CURL*, void* ssl_ctx, void* file) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    if (X509_STORE_load_file(store, static_cast<const std::string*>(file)->c_str()) != 1) {
        ERR_clear_error();
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

}  // namespace

void require_verified_tls(void* handle, const std::string* extra_ca_file) {
    CURL* curl = static_cast<CURL*>(handle);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (extra_ca_file != nullptr && !extra_ca_file->empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_extra_roots);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, const_cast<std::string*>(extra_ca_file));
    }
}

}  // namespace ondrel::net
