#pragma once
// Our IMAP4rev1 client over a TLS stream: tagged commands, quoted strings, synchronising literals
// and LITERAL+, and the collection of every untagged response up to a command's completion. One
// command at a time; the owner of a Client is its only user.
//
// After the TLS handshake every wait for the server ends once `response` passes without a byte
// (a stalled server must not hold a command for good), and LOGOUT is given `logout` in all.
#include <chrono>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/tls_stream.hpp"
#include "mail/imap/fetch.hpp"
#include "mail/imap/imap_error.hpp"
#include "mail/imap/response.hpp"

namespace ondrel::mail::imap {

struct ClientTimeouts {
    std::chrono::milliseconds response{120'000};
    std::chrono::milliseconds logout{10'000};
};

// Largest literal, line and whole response (line and literals) the client accepts from a server.
inline constexpr std::size_t kMaxLiteralBytes = 256u << 20;
inline constexpr std::size_t kMaxLineBytes = 1u << 20;
inline constexpr std::size_t kMaxResponseBytes = 512u << 20;

// One piece of a command line.
class Arg {
public:
    enum class Kind { Raw, Quoted, AString, Literal, Upload };
    static Arg raw(std::string_view text) { return {Kind::Raw, text}; }
    // Always a quoted string; a CR, LF or NUL is refused before anything is sent.
    static Arg quoted(std::string_view text) { return {Kind::Quoted, text}; }
    // A quoted string when it can be one, otherwise a literal.
    static Arg astring(std::string_view text) { return {Kind::AString, text}; }
    // Always a synchronising literal: the bytes go only after the server's "+" (a message to
    // store is not sent when the server refuses it at once).
    static Arg literal(std::string_view text) { return {Kind::Literal, text}; }
    // Always a literal, sent at once when the server offers LITERAL+: a message to store whose
    // refusal is no reason to hold it back (a run of them in one MULTIAPPEND, say).
    static Arg upload(std::string_view text) { return {Kind::Upload, text}; }
    Kind kind() const { return kind_; }
    std::string_view text() const { return text_; }

private:
    Arg(Kind kind, std::string_view text) : kind_(kind), text_(text) {}
    Kind kind_;
    std::string_view text_;
};

struct SelectInfo {
    std::uint32_t exists = 0;
    std::optional<std::uint32_t> uid_validity;
    std::optional<std::uint32_t> uid_next;
};

class Client {
public:
    Client(net::TlsStream stream, ClientTimeouts timeouts, const net::CancelSignal* cancel = nullptr);
    Client(Client&&) noexcept = default;
    Client& operator=(Client&&) noexcept = default;

    // Sends the command (arguments joined by single spaces) and gathers the untagged responses
    // until its tagged completion; NO and BAD completions are errors.
    std::expected<std::vector<Response>, ImapError> run(std::initializer_list<Arg> args);
    std::expected<std::vector<Response>, ImapError> run(std::span<const Arg> args);

    std::expected<void, ImapError> login(std::string_view user, std::string_view password);
    std::expected<SelectInfo, ImapError> select(std::string_view mailbox);
    // FETCH (or UID FETCH) of `set` with the item list `items` as written, e.g. "(UID FLAGS)".
    std::expected<std::vector<FetchData>, ImapError> fetch(std::string_view set, std::string_view items, bool by_uid = false);
    std::expected<std::vector<ListEntry>, ImapError> list(std::string_view reference, std::string_view pattern);
    std::expected<void, ImapError> logout();

    bool has_capability(std::string_view name) const;

    // IDLE (RFC 2177): start sends "IDLE" and waits for the continuation; wait returns the first
    // response that is not a keep-alive (an untagged OK restarts `limit`), or none when `limit`
    // passed without one (TimedOut) or `stop` fired (Stopped); done sends "DONE" and waits for the
    // IDLE command's completion. Only the wait watches `stop`.
    struct IdleWait {
        enum class Kind { NewData, TimedOut, Stopped };
        Kind kind = Kind::TimedOut;
        std::optional<Response> response;  // NewData only
    };
    std::expected<void, ImapError> idle_start();
    std::expected<IdleWait, ImapError> idle_wait(std::chrono::milliseconds limit, const net::CancelSignal* stop);
    std::expected<void, ImapError> idle_done();

private:
    std::expected<Response, ImapError> read_response(net::Deadline overall);
    std::expected<void, ImapError> fill(net::Deadline overall);
    std::expected<void, ImapError> write(std::string_view bytes);
    std::expected<std::vector<Response>, ImapError> run_until(std::span<const Arg> args, net::Deadline overall);
    void note_capabilities(const Response& response);
    ImapError timeout_error() const;

    net::TlsStream stream_;
    ClientTimeouts timeouts_;
    const net::CancelSignal* cancel_;
    std::string buffer_;
    std::uint32_t next_tag_ = 1;
    std::vector<std::string> capabilities_;
    bool bye_ = false;
    std::string idle_tag_;
    bool idle_waiting_ = false;
};

// Quoted form of `text` ("a\"b" for a"b); an error text when it holds CR, LF or NUL.
std::expected<std::string, ImapError> quote(std::string_view text);

}  // namespace ondrel::mail::imap
