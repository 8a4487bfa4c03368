#pragma once
// The IMAP client's own error. Its description is what the user reads after "falha IMAP: " and
// what the login classification (is_auth_failure) inspects, so each kind keeps a fixed lead word.
#include <string>
#include <utility>

namespace ondrel::mail::imap {

class ImapError {
public:
    enum class Kind {
        Io,              // the transport failed: "io: " + text
        Bad,             // tagged BAD: "bad response: " + text
        No,              // tagged NO: "no response: " + text
        ConnectionLost,  // the server closed the stream or said BYE: "connection lost"
        Parse,           // the server sent something we cannot read: "parse: " + text
        Validate,        // an argument we refuse to send: "validate: " + text
        Append,          // "could not append mail to mailbox" [+ ": " + the server's text]
    };

    ImapError() = default;
    ImapError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    static ImapError io(std::string text) { return {Kind::Io, std::move(text)}; }
    static ImapError bad(std::string text) { return {Kind::Bad, std::move(text)}; }
    static ImapError no(std::string text) { return {Kind::No, std::move(text)}; }
    static ImapError connection_lost() { return {Kind::ConnectionLost, {}}; }
    static ImapError parse(std::string text) { return {Kind::Parse, std::move(text)}; }
    static ImapError validate(std::string text) { return {Kind::Validate, std::move(text)}; }
    // The server's answer, when there was one, follows the fixed text: it tells a missing folder
    // ([TRYCREATE]) from a full quota.
    static ImapError append_failed(std::string server_text = {}) { return {Kind::Append, std::move(server_text)}; }

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    std::string description() const;
    bool operator==(const ImapError&) const = default;

private:
    Kind kind_ = Kind::ConnectionLost;
    std::string text_;
};

}  // namespace ondrel::mail::imap
