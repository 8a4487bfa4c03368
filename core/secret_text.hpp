#pragma once
// A password or other secret held in memory for as short a time as possible: the bytes are wiped
// (OPENSSL_cleanse, which the compiler cannot drop) when the value dies or is moved from, and the
// type has no stream or format output, so it cannot end up in a log line by accident.
#include <string>
#include <string_view>
#include <utility>

namespace ondrel {

// Overwrites a buffer that held a secret (a command line carrying a password) and empties it.
void wipe_string(std::string& text) noexcept;

class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    explicit SecretText(std::string_view text) : text_(text) {}
    SecretText(const SecretText& other) : text_(other.text_) {}
    SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
    SecretText& operator=(const SecretText& other) {
        if (this != &other) {
            wipe();
            text_ = other.text_;
        }
        return *this;
    }
    SecretText& operator=(SecretText&& other) noexcept {
        if (this != &other) {
            wipe();
            text_ = std::move(other.text_);
            other.wipe();
        }
        return *this;
    }
    ~SecretText() { wipe(); }

    std::string_view reveal() const { return text_; }
    bool operator==(const SecretText& other) const { return text_ == other.text_; }

private:
    void wipe() noexcept;
    std::string text_;
};

}  // namespace ondrel
