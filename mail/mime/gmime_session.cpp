#include "mail/mime/gmime_session.hpp"

#include <gmime/gmime.h>

#include <mutex>

namespace ondrel::mail::detail {

void ensure_gmime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

}  // namespace ondrel::mail::detail
