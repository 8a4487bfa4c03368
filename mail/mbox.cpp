#include "mail/mbox.hpp"

#include <array>
#include <span>
#include <sstream>

#include "core/text/utf8.hpp"
#include "core/time/civil.hpp"
#include "core/time/format.hpp"
#include "platform/base64.hpp"

namespace ondrel::mail {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v'; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_ascii_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string base64_of(std::string_view bytes) {
    return platform::base64_encode(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

std::string envelope_sender(std::string_view from) {
    const std::string_view value = trim_blanks(from);
    if (value.empty()) return std::string(kUnknownEnvelopeSender);
    const auto open = value.find('<');
    const auto close = value.find('>');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        return std::string(trim_blanks(value.substr(open + 1, close - open - 1)));
    }
    const auto last_blank = value.find_last_of(" \t\n\r\f\v");
    return std::string(last_blank == std::string_view::npos ? value : value.substr(last_blank + 1));
}

// "Thu Mon DD hh:mm:ss YYYY" from the stored digits as written; no zone conversion.
std::string envelope_date(std::string_view date) {
    auto shaped = [&] {
        if (date.size() < 19) return false;
        for (std::size_t i = 0; i < 19; ++i) {
            const char c = date[i];
            if (i == 4 || i == 7) {
                if (c != '-') return false;
            } else if (i == 10) {
                if (c != 'T' && c != ' ') return false;
            } else if (i == 13 || i == 16) {
                if (c != ':') return false;
            } else if (!is_digit(c)) {
                return false;
            }
        }
        return true;
    };
    if (!shaped()) return "Thu Jan  1 00:00:00 1970";
    const int month = (date[5] - '0') * 10 + (date[6] - '0');
    const std::string_view name = month >= 1 && month <= 12 ? kMonths[month - 1] : kMonths[0];
    std::string out = "Thu ";
    out += name;
    out += ' ';
    out += date.substr(8, 2);
    out += ' ';
    out += date.substr(11, 8);
    out += ' ';
    out += date.substr(0, 4);
    return out;
}

std::string header_date(std::string_view date) {
    std::string text(date);
    if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
    auto parsed = time::parse_rfc3339(text);
    if (!parsed) return "Thu, 01 Jan 1970 00:00:00 +0000";
    const time::CivilDateTime civil = time::to_civil(*parsed);
    const std::int64_t days = time::days_from_civil(civil.date);
    const auto weekday = static_cast<std::size_t>(((days % 7) + 11) % 7);  // day 0 was a Thursday
    std::string out(kWeekdays[weekday]);
    out += ", ";
    out += time::format_utc(*parsed, "%d");
    out += ' ';
    out += kMonths[civil.date.month - 1];
    out += ' ';
    out += time::format_utc(*parsed, "%Y %H:%M:%S");
    out += " +0000";
    return out;
}

void text_part(std::string& out, std::string_view body_text) {
    out += "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n";
    append_mbox_lines(out, body_text);
}

void alternative_parts(std::string& out, const MboxMessage& m, std::string_view boundary) {
    out += "--";
    out += boundary;
    out += '\n';
    text_part(out, m.body_text);
    out += "\n--";
    out += boundary;
    out += "\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n";
    append_mbox_lines(out, m.body_html);
    out += "\n--";
    out += boundary;
    out += "--\n";
}

void multipart_header(std::string& out, std::string_view kind, std::string_view boundary) {
    out += "Content-Type: multipart/";
    out += kind;
    out += "; boundary=\"";
    out += boundary;
    out += "\"\n\n";
}

void attachment_part(std::string& out, const MboxAttachment& a, std::string_view boundary) {
    const std::string name = encode_header_word(a.filename);
    out += "--";
    out += boundary;
    out += "\nContent-Type: ";
    out += a.content_type.empty() ? std::string_view("application/octet-stream") : std::string_view(a.content_type);
    out += "; name=\"" + name + "\"\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"" +
           name + "\"\n\n";
    const std::string encoded = base64_of(a.data);
    if (encoded.empty()) out += '\n';
    for (std::size_t at = 0; at < encoded.size(); at += 76) {
        out += std::string_view(encoded).substr(at, 76);
        out += '\n';
    }
}

}  // namespace

std::string encode_header_word(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return "=?UTF-8?B?" + base64_of(text) + "?=";
    }
    return std::string(text);
}

void append_mbox_lines(std::string& out, std::string_view text) {
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const auto quotes = line.find_first_not_of('>');
        if (quotes != std::string_view::npos && line.substr(quotes).starts_with("From ")) out += '>';
        out += line;
        out += '\n';
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::string_view unescape_mbox_line(std::string_view line) {
    const auto quotes = line.find_first_not_of('>');
    if (quotes != std::string_view::npos && quotes > 0 && line.substr(quotes).starts_with("From ")) {
        return line.substr(1);
    }
    return line;
}

std::string read_envelope_sender(std::string_view separator_line) {
    std::string_view rest = separator_line.substr(std::min<std::size_t>(5, separator_line.size()));
    const auto blank = rest.find(' ');
    return text::to_utf8_lossy(rest.substr(0, blank));
}

std::string write_mbox_entry(const MboxMessage& m) {
    std::string out = "From " + envelope_sender(m.from) + " " + envelope_date(m.date) + "\n";
    auto header = [&](std::string_view name, std::string_view value) {
        if (value.empty()) return;
        out += name;
        out += ": ";
        out += value;
        out += '\n';
    };
    header("From", encode_header_word(m.from));
    header("To", encode_header_word(m.to));
    header("Cc", encode_header_word(m.cc));
    header("Bcc", encode_header_word(m.bcc));
    header("Subject", encode_header_word(m.subject));
    if (!m.date.empty()) header("Date", header_date(m.date));
    header("Message-ID", m.message_id);
    header("In-Reply-To", m.in_reply_to);
    header("References", m.references);
    out += "X-Ondrel-UID: " + std::to_string(m.uid) + "\n";
    out += "X-Ondrel-Folder: " + m.folder + "\n";
    out += "MIME-Version: 1.0\n";

    const std::string mixed = "=_ondrel_" + std::to_string(m.uid) + "_mixed";
    const std::string alt = "=_ondrel_" + std::to_string(m.uid) + "_alt";
    if (m.attachments.empty()) {
        if (m.body_html.empty()) {
            text_part(out, m.body_text);
        } else {
            multipart_header(out, "alternative", alt);
            alternative_parts(out, m, alt);
        }
    } else {
        multipart_header(out, "mixed", mixed);
        out += "--" + mixed + "\n";
        if (m.body_html.empty()) {
            text_part(out, m.body_text);
        } else {
            multipart_header(out, "alternative", alt);
            alternative_parts(out, m, alt);
        }
        out += '\n';
        for (const auto& attachment : m.attachments) attachment_part(out, attachment, mixed);
        out += "--" + mixed + "--\n";
    }
    out += '\n';
    return out;
}

std::string export_mbox(const std::vector<MboxMessage>& messages) {
    std::string out;
    for (const auto& m : messages) out += write_mbox_entry(m);
    return out;
}

MboxReader::MboxReader(std::istream& in, std::size_t max_message_bytes) : in_(in), max_bytes_(max_message_bytes) {}

std::expected<bool, std::string> MboxReader::start() {
    std::array<char, 5> head{};
    in_.read(head.data(), head.size());
    const auto got = static_cast<std::size_t>(in_.gcount());
    const std::string_view start(head.data(), got);
    if (start == "From ") {
        std::string rest;
        std::getline(in_, rest);
        if (in_.bad()) return std::unexpected("falha ao ler arquivo MBOX: erro de leitura");
        pending_separator_ = "From " + rest;
        in_.clear(in_.rdstate() & ~std::ios::failbit);
        return true;
    }
    bool blank = true;
    for (const char c : start) blank = blank && is_ascii_blank(c) && c != '\v';
    char c = 0;
    while (blank && in_.get(c)) blank = is_ascii_blank(c) && c != '\v';
    if (in_.bad()) return std::unexpected("falha ao ler arquivo MBOX: erro de leitura");
    if (blank) return false;
    return std::unexpected(std::string(kNotMboxError));
}

std::expected<std::optional<MboxReader::Next>, std::string> MboxReader::next() {
    if (!pending_separator_) return std::optional<Next>{};
    Next out;
    out.entry.envelope_sender = read_envelope_sender(*pending_separator_);
    pending_separator_.reset();
    std::string line;
    bool closed_by_separator = false;
    while (std::getline(in_, line)) {
        if (line.starts_with("From ")) {
            pending_separator_ = std::move(line);
            closed_by_separator = true;
            break;
        }
        if (out.too_large) continue;
        const std::string_view kept = unescape_mbox_line(line);
        if (out.entry.bytes.size() + kept.size() + 1 > max_bytes_) {
            out.too_large = true;
            continue;
        }
        out.entry.bytes += kept;
        out.entry.bytes += '\n';
    }
    if (in_.bad()) return std::unexpected("falha ao ler arquivo MBOX: erro de leitura");
    if (!closed_by_separator) {
        // The last message loses its trailing line feeds (a CR stops the trim).
        while (!out.entry.bytes.empty() && out.entry.bytes.back() == '\n') out.entry.bytes.pop_back();
    }
    return std::optional<Next>(std::move(out));
}

std::expected<std::vector<MboxEntry>, std::string> split_mbox(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    MboxReader reader(in);
    auto started = reader.start();
    if (!started) return std::unexpected(started.error());
    std::vector<MboxEntry> out;
    if (!*started) return out;
    while (true) {
        auto next = reader.next();
        if (!next) return std::unexpected(next.error());
        if (!*next) break;
        out.push_back(std::move((*next)->entry));
    }
    return out;
}

}  // namespace ondrel::mail
