#pragma once
// SHA-256 through OpenSSL, written as 64 lower-case hexadecimal digits.
#include <memory>
#include <string>
#include <string_view>

namespace ondrel::hash {

std::string sha256_hex(std::string_view bytes);

// For content that arrives in pieces (files read in blocks, streamed downloads).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void update(std::string_view bytes);
    std::string finish_hex();  // the hasher starts over afterwards

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ondrel::hash
