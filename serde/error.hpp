#pragma once
// The failure of a read: one line of text, exactly as the front end or the log will show it
// ("missing field `name`", "invalid type: null, expected a boolean", "depth limit exceeded").
#include <string>
#include <utility>

namespace ondrel::serde {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }
    bool operator==(const Error&) const = default;

private:
    std::string message_;
};

}  // namespace ondrel::serde
