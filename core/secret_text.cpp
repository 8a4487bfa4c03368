#include "core/secret_text.hpp"

#include <openssl/crypto.h>

namespace ondrel {

void SecretText::wipe() noexcept {
    // The whole capacity: a shorter secret may have left bytes of a longer one behind.
    if (text_.capacity() > 0) OPENSSL_cleanse(text_.data(), text_.capacity());
    text_.clear();
}

}  // namespace ondrel
