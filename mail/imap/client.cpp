#include "mail/imap/client.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/secret_text.hpp"
#include "core/text/ascii.hpp"

namespace ondrel::mail::imap {

namespace {

// Quoted strings are kept to short 7-bit texts; anything else goes as a literal.
bool quotable(std::string_view text) {
    if (text.size() > 1024) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b < 0x7F;
    });
}

// The length of a literal announced at the end of `line` ("... {123}"), if any.
std::optional<std::uint64_t> literal_at_end(std::string_view line) {
    if (line.empty() || line.back() != '}') return std::nullopt;
    const auto open = line.rfind('{');
    if (open == std::string_view::npos) return std::nullopt;
    const auto digits = line.substr(open + 1, line.size() - open - 2);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

std::optional<std::uint32_t> code_number(std::string_view text, std::string_view code) {
    if (response_code(text) != code) return std::nullopt;
    const auto start = 1 + code.size() + 1;
    if (start > text.size()) return std::nullopt;
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), n);
    if (ec != std::errc()) return std::nullopt;
    return n;
}

}  // namespace

std::expected<std::string, ImapError> quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') {
            return std::unexpected(ImapError::validate(std::string("invalid character in input: '") + c + "'"));
        }
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

Client::Client(net::TlsStream stream, ClientTimeouts timeouts, const net::CancelSignal* cancel)
    : stream_(std::move(stream)), timeouts_(timeouts), cancel_(cancel) {}

ImapError Client::timeout_error() const {
    const auto ms = timeouts_.response.count();
    const std::string span = ms % 1000 == 0 ? fmt::format("{} s", ms / 1000) : fmt::format("{} ms", ms);
    return ImapError::io("tempo esgotado esperando resposta do servidor IMAP (" + span + ")");
}

std::expected<void, ImapError> Client::fill(net::Deadline overall) {
    char chunk[16384];
    // An IDLE wait is bounded by its own limit alone: the server may rightly stay silent longer
    // than any command would.
    net::Deadline deadline = idle_waiting_ ? overall : net::deadline_after(timeouts_.response);
    if (overall < deadline) deadline = overall;
    auto got = stream_.read_some(chunk, deadline, cancel_);
    if (!got) {
        if (got.error().kind() == net::NetError::Kind::Timeout) {
            if (deadline == overall) return std::unexpected(ImapError::io("tempo esgotado esperando resposta do servidor IMAP"));
            return std::unexpected(timeout_error());
        }
        if (got.error().kind() == net::NetError::Kind::Closed) return std::unexpected(ImapError::connection_lost());
        return std::unexpected(ImapError::io(got.error().text()));
    }
    if (*got == 0) return std::unexpected(ImapError::connection_lost());
    buffer_.append(chunk, *got);
    return {};
}

std::expected<Response, ImapError> Client::read_response(net::Deadline overall) {
    std::size_t scan = 0;
    for (;;) {
        const auto crlf = buffer_.find("\r\n", scan);
        if (crlf == std::string::npos) {
            if (buffer_.size() - scan > kMaxLineBytes) return std::unexpected(ImapError::parse("linha longa demais"));
            if (auto ok = fill(overall); !ok) return std::unexpected(ok.error());
            continue;
        }
        if (auto literal = literal_at_end(std::string_view(buffer_).substr(scan, crlf - scan))) {
            if (*literal > kMaxLiteralBytes) return std::unexpected(ImapError::parse("literal grande demais"));
            const std::size_t need = crlf + 2 + static_cast<std::size_t>(*literal);
            if (need > kMaxResponseBytes) return std::unexpected(ImapError::parse("resposta grande demais"));
            while (buffer_.size() < need) {
                if (auto ok = fill(overall); !ok) return std::unexpected(ok.error());
            }
            scan = need;
            continue;
        }
        const std::string whole = buffer_.substr(0, crlf + 2);
        buffer_.erase(0, crlf + 2);
        auto parsed = parse_response(whole);
        if (!parsed) return std::unexpected(ImapError::parse(parsed.error()));
        return std::move(*parsed);
    }
}

std::expected<void, ImapError> Client::write(std::string_view bytes) {
    auto written = stream_.write_all(bytes, net::deadline_after(timeouts_.response), cancel_);
    if (written) return {};
    if (written.error().kind() == net::NetError::Kind::Timeout) return std::unexpected(timeout_error());
    if (written.error().kind() == net::NetError::Kind::Closed) return std::unexpected(ImapError::connection_lost());
    return std::unexpected(ImapError::io(written.error().text()));
}

void Client::note_capabilities(const Response& response) {
    auto set_from = [&](std::string_view words) {
        capabilities_.clear();
        std::size_t start = 0;
        while (start < words.size()) {
            auto end = words.find(' ', start);
            if (end == std::string_view::npos) end = words.size();
            if (end > start) capabilities_.push_back(text::ascii_lower(words.substr(start, end - start)));
            start = end + 1;
        }
    };
    if (response.kind == Response::Kind::Untagged && response.name == "CAPABILITY") {
        std::string words;
        for (const Value& v : response.values) words += v.text + " ";
        set_from(words);
        return;
    }
    if (response_code(response.text) == "CAPABILITY") {
        const auto close = response.text.find(']');
        if (close != std::string::npos && close > 12) set_from(std::string_view(response.text).substr(12, close - 12));
    }
}

bool Client::has_capability(std::string_view name) const {
    return std::find(capabilities_.begin(), capabilities_.end(), text::ascii_lower(name)) != capabilities_.end();
}

std::expected<std::vector<Response>, ImapError> Client::run(std::initializer_list<Arg> args) {
    return run_until(std::span<const Arg>(args.begin(), args.size()), net::kNoDeadline);
}

std::expected<std::vector<Response>, ImapError> Client::run(std::span<const Arg> args) {
    return run_until(args, net::kNoDeadline);
}

std::expected<std::vector<Response>, ImapError> Client::run_until(std::span<const Arg> args, net::Deadline overall) {
    const std::string tag = fmt::format("A{:04}", next_tag_++);
    std::vector<Response> untagged;
    // Everything a response can mean while the command runs; true when it is our completion.
    std::optional<ImapError> failure;
    auto take = [&](Response r) -> bool {
        note_capabilities(r);
        if (r.kind == Response::Kind::Tagged && r.tag == tag) {
            if (r.name == "NO") failure = ImapError::no(r.text);
            if (r.name == "BAD") failure = ImapError::bad(r.text);
            return true;
        }
        if (r.kind == Response::Kind::Untagged) {
            if (r.name == "BYE") bye_ = true;
            untagged.push_back(std::move(r));
        }
        return false;
    };

    // The line may carry a password (LOGIN): it is wiped however the command ends.
    std::string line = tag;
    struct Wipe {
        std::string& text;
        ~Wipe() { wipe_string(text); }
    } wipe_line{line};
    // Room for the whole line at once, so that growing it leaves no copy behind in freed memory.
    std::size_t room = tag.size() + 64;
    for (const Arg& arg : args) room += 2 * arg.text().size() + 24;
    line.reserve(room);
    for (const Arg& arg : args) {
        line.push_back(' ');
        if (arg.kind() == Arg::Kind::Raw) {
            line += arg.text();
            continue;
        }
        if (arg.kind() == Arg::Kind::Quoted || (arg.kind() == Arg::Kind::AString && quotable(arg.text()))) {
            auto q = quote(arg.text());
            if (!q) return std::unexpected(q.error());
            line += *q;
            wipe_string(*q);
            continue;
        }
        // A literal: LITERAL+ sends it at once, otherwise the server's "+" must come first.
        const bool non_sync =
            (arg.kind() == Arg::Kind::AString || arg.kind() == Arg::Kind::Upload) && has_capability("LITERAL+");
        line += fmt::format("{{{}{}}}\r\n", arg.text().size(), non_sync ? "+" : "");
        if (auto ok = write(line); !ok) return std::unexpected(ok.error());
        // Only what was written since the last wipe: the line never grows past its reserve, so
        // the rest of its room holds nothing yet (wiping all of it for each of a few hundred
        // literals made a batch of appends cost its size squared).
        OPENSSL_cleanse(line.data(), line.size());
        line.clear();
        if (!non_sync) {
            for (;;) {
                auto r = read_response(overall);
                if (!r) return std::unexpected(r.error());
                if (r->kind == Response::Kind::Continuation) break;
                if (take(std::move(*r))) {
                    if (failure) return std::unexpected(*failure);
                    return std::unexpected(ImapError::parse("o servidor concluiu o comando antes do literal"));
                }
            }
        }
        line += arg.text();
    }
    line += "\r\n";
    if (auto ok = write(line); !ok) return std::unexpected(ok.error());
    for (;;) {
        auto r = read_response(overall);
        if (!r) {
            if (bye_ && r.error().kind() == ImapError::Kind::ConnectionLost) return std::unexpected(ImapError::connection_lost());
            return std::unexpected(r.error());
        }
        if (r->kind == Response::Kind::Continuation) continue;
        if (take(std::move(*r))) break;
    }
    if (failure) return std::unexpected(*failure);
    return untagged;
}

std::expected<void, ImapError> Client::login(std::string_view user, std::string_view password) {
    auto r = run({Arg::raw("LOGIN"), Arg::quoted(user), Arg::quoted(password)});
    if (!r) return std::unexpected(r.error());
    return {};
}

std::expected<SelectInfo, ImapError> Client::select(std::string_view mailbox) {
    auto r = run({Arg::raw("SELECT"), Arg::astring(mailbox)});
    if (!r) return std::unexpected(r.error());
    SelectInfo info;
    for (const Response& response : *r) {
        if (response.name == "EXISTS" && response.number) info.exists = *response.number;
        if (response.name == "OK") {
            if (auto n = code_number(response.text, "UIDVALIDITY")) info.uid_validity = n;
            if (auto n = code_number(response.text, "UIDNEXT")) info.uid_next = n;
        }
    }
    return info;
}

std::expected<std::vector<FetchData>, ImapError> Client::fetch(std::string_view set, std::string_view items, bool by_uid) {
    auto r = by_uid ? run({Arg::raw("UID FETCH"), Arg::raw(set), Arg::raw(items)})
                    : run({Arg::raw("FETCH"), Arg::raw(set), Arg::raw(items)});
    if (!r) return std::unexpected(r.error());
    std::vector<FetchData> out;
    for (const Response& response : *r) {
        if (response.name != "FETCH") continue;
        auto data = read_fetch(response);
        if (!data) return std::unexpected(ImapError::parse(data.error()));
        out.push_back(std::move(*data));
    }
    return out;
}

std::expected<std::vector<ListEntry>, ImapError> Client::list(std::string_view reference, std::string_view pattern) {
    auto r = run({Arg::raw("LIST"), Arg::quoted(reference), Arg::raw(pattern)});
    if (!r) return std::unexpected(r.error());
    std::vector<ListEntry> out;
    for (const Response& response : *r) {
        if (response.name != "LIST") continue;
        auto entry = read_list(response);
        if (!entry) return std::unexpected(ImapError::parse(entry.error()));
        out.push_back(std::move(*entry));
    }
    return out;
}

std::expected<void, ImapError> Client::idle_start() {
    idle_tag_ = fmt::format("A{:04}", next_tag_++);
    if (auto ok = write(idle_tag_ + " IDLE\r\n"); !ok) return std::unexpected(ok.error());
    for (;;) {
        auto r = read_response(net::kNoDeadline);
        if (!r) return std::unexpected(r.error());
        note_capabilities(*r);
        if (r->kind == Response::Kind::Continuation) return {};
        if (r->kind == Response::Kind::Tagged && r->tag == idle_tag_) {
            idle_tag_.clear();
            if (r->name == "OK") return std::unexpected(ImapError::parse("o servidor concluiu IDLE sem esperar"));
            return std::unexpected(r->name == "NO" ? ImapError::no(r->text) : ImapError::bad(r->text));
        }
        if (r->kind == Response::Kind::Untagged && r->name == "BYE") bye_ = true;
    }
}

std::expected<Client::IdleWait, ImapError> Client::idle_wait(std::chrono::milliseconds limit,
                                                           const net::CancelSignal* stop) {
    const net::CancelSignal* const usual = cancel_;
    cancel_ = stop;
    idle_waiting_ = true;
    struct Restore {
        Client& client;
        const net::CancelSignal* cancel;
        ~Restore() {
            client.cancel_ = cancel;
            client.idle_waiting_ = false;
        }
    } restore{*this, usual};
    for (;;) {
        const net::Deadline deadline = net::deadline_after(limit);
        auto r = read_response(deadline);
        if (!r) {
            if (stop != nullptr && stop->cancelled()) return IdleWait{IdleWait::Kind::Stopped, std::nullopt};
            if (r.error().kind() == ImapError::Kind::Io && net::Clock::now() >= deadline) {
                return IdleWait{IdleWait::Kind::TimedOut, std::nullopt};
            }
            return std::unexpected(r.error());
        }
        // Keep-alives and stray continuations; a completion of another command is not ours to end on.
        if (r->kind == Response::Kind::Continuation || r->kind == Response::Kind::Tagged) continue;
        if (r->name == "OK") continue;
        if (r->name == "BYE") bye_ = true;
        return IdleWait{IdleWait::Kind::NewData, std::move(*r)};
    }
}

std::expected<void, ImapError> Client::idle_done() {
    if (auto ok = write("DONE\r\n"); !ok) return std::unexpected(ok.error());
    const std::string tag = std::exchange(idle_tag_, std::string());
    for (;;) {
        auto r = read_response(net::deadline_after(timeouts_.response));
        if (!r) return std::unexpected(r.error());
        if (r->kind != Response::Kind::Tagged || r->tag != tag) continue;
        if (r->name == "OK") return {};
        return std::unexpected(r->name == "NO" ? ImapError::no(r->text) : ImapError::bad(r->text));
    }
}

std::expected<void, ImapError> Client::logout() {
    const Arg logout_line[] = {Arg::raw("LOGOUT")};
    auto r = run_until(logout_line, net::deadline_after(timeouts_.logout));
    stream_.shutdown();
    if (!r) return std::unexpected(r.error());
    return {};
}

}  // namespace ondrel::mail::imap
