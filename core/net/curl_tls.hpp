#pragma once
// The one TLS policy of every libcurl handle of the suite (SMTP, HTTPS, the calendar and contact
// servers): peer and host name verified, TLS 1.2 at least, the system's roots plus, where a caller
// names one, a PEM file of further roots (a company CA, or a test's own). There is no switch to
// turn verification off.
#include <string>

namespace ondrel::net {

// `extra_ca_file` must outlive the transfers of `curl` (libcurl reads it at each handshake).
void require_verified_tls(void* curl, const std::string* extra_ca_file);

}  // namespace ondrel::net
