#pragma once
// Errors are values: every fallible function returns std::expected<T, E>, where E is the
// subsystem's own error type. An error type offers message(), the Portuguese text the user
// sees, built from a fixed prefix and the inner cause.
#include <expected>
#include <string>
#include <utility>

namespace ondrel {

template <class T, class E>
using Result = std::expected<T, E>;

// A plain text error, for layers whose Parts give only a message (no variants to match on).
class TextError {
public:
    TextError() = default;
    explicit TextError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }
    bool operator==(const TextError&) const = default;

private:
    std::string message_;
};

inline std::unexpected<TextError> fail(std::string message) {
    return std::unexpected<TextError>(TextError(std::move(message)));
}

}  // namespace ondrel
