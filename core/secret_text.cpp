#include "core/secret_text.hpp"

#include <openssl/crypto.h>

namespace ondrel {

void wipe_string(std::string& text) noexcept {
    // The whole capacity: a shorter secret may have left bytes of a longer one behind.
    if (text.capacity() > 0) OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

void SecretText::wipe() noexcept { wipe_string(text_); }

}  // namespace ondrel
