#include "serde/date_time.hpp"

#include "core/time/format.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

#include <cctype>

namespace ondrel::serde {
namespace {

// Reads the fixed pattern piece by piece; the first problem decides the message.
class DateTimeReader {
public:
    explicit DateTimeReader(std::string_view text) : text_(text) {}

    const char* problem() const { return problem_; }
    bool at_end() const { return pos_ == text_.size(); }
    std::size_t position() const { return pos_; }

    // Exactly n digits.
    std::uint32_t digits(std::size_t n) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < n && ok(); ++i) {
            if (at_end()) return stop("premature end of input");
            const char c = text_[pos_];
            if (c < '0' || c > '9') return stop("input contains invalid characters");
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            ++pos_;
        }
        return value;
    }
    void expect(char c) {
        if (!ok()) return;
        if (at_end()) {
            stop("premature end of input");
        } else if (text_[pos_] != c) {
            stop("input contains invalid characters");
        } else {
            ++pos_;
        }
    }
    bool take(char c) {
        if (!ok() || at_end() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    void separator() {
        if (!ok()) return;
        if (at_end()) {
            stop("premature end of input");
        } else if (text_[pos_] == 'T' || text_[pos_] == 't' || text_[pos_] == ' ') {
            ++pos_;
        } else {
            stop("input contains invalid characters");
        }
    }
    // Fraction digits after the point: at least one.
    void fraction() {
        const std::size_t first = pos_;
        while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        if (pos_ == first) stop(at_end() ? "premature end of input" : "input contains invalid characters");
    }
    // "Z", "z", "UTC" in any case, or an offset +hh:mm / -hh:mm.
    void zone() {
        if (!ok()) return;
        if (at_end()) {
            stop("premature end of input");
            return;
        }
        const char c = text_[pos_];
        if (c == 'Z' || c == 'z') {
            ++pos_;
            return;
        }
        if (text_.size() - pos_ >= 3 && std::toupper(static_cast<unsigned char>(c)) == 'U' &&
            std::toupper(static_cast<unsigned char>(text_[pos_ + 1])) == 'T' &&
            std::toupper(static_cast<unsigned char>(text_[pos_ + 2])) == 'C') {
            pos_ += 3;
            return;
        }
        if (c != '+' && c != '-') {
            stop("input contains invalid characters");
            return;
        }
        ++pos_;
        const std::uint32_t hours = digits(2);
        expect(':');
        const std::uint32_t minutes = digits(2);
        if (ok() && (hours > 23 || minutes > 59)) stop("input is out of range");
    }
    std::uint32_t stop(const char* problem) {
        if (problem_ == nullptr) problem_ = problem;
        return 0;
    }

private:
    bool ok() const { return problem_ == nullptr; }

    std::string_view text_;
    std::size_t pos_ = 0;
    const char* problem_ = nullptr;
};

constexpr std::string_view kExpecting = "an RFC 3339 formatted date and time string";

class DateTimeCodec final : public CustomCodec {
public:
    explicit DateTimeCodec(time::Zone zone) : zone_(zone) {}
    bool read(Source& source, void* out) const override {
        std::string text;
        if (!source.read_string(text, kExpecting)) return false;
        auto instant = parse_date_time(text);
        if (!instant) return source.fail(instant.error().message());
        *static_cast<time::UtcTime*>(out) = *instant;
        return true;
    }
    void write(Sink& sink, const void* value) const override {
        sink.write_string(time::format_rfc3339(*static_cast<const time::UtcTime*>(value), time::Fraction::Auto, zone_));
    }

private:
    time::Zone zone_;
};

}  // namespace

Result<time::UtcTime, TextError> parse_date_time(std::string_view text) {
    // This pass only tells what is wrong; core's reader builds the instant of a valid text.
    DateTimeReader in(text);
    time::CivilDate date;
    date.year = static_cast<std::int32_t>(in.digits(4));
    in.expect('-');
    date.month = in.digits(2);
    in.expect('-');
    date.day = in.digits(2);
    in.separator();
    const std::uint32_t hour = in.digits(2);
    in.expect(':');
    const std::uint32_t minute = in.digits(2);
    in.expect(':');
    const std::uint32_t second = in.digits(2);
    if (in.take('.')) in.fraction();
    const std::size_t zone_at = in.position();
    in.zone();
    if (in.problem() == nullptr && !in.at_end()) in.stop("trailing input");
    if (in.problem() != nullptr) return fail(in.problem());
    // Second 60 is a leap second.
    if (!time::is_valid_date(date) || hour > 23 || minute > 59 || second > 60) return fail("input is out of range");
    // Core's reader knows the zone as "Z" or an offset.
    std::string normalised(text.substr(0, zone_at));
    normalised += text.size() - zone_at == 3 ? std::string_view("Z") : text.substr(zone_at);
    auto instant = time::parse_rfc3339(normalised);
    if (!instant) return fail("input is out of range");
    return *instant;
}

const Codec& date_time_codec() {
    static const DateTimeCodec codec(time::Zone::Z);
    return codec;
}

const Codec& date_time_offset_codec() {
    static const DateTimeCodec codec(time::Zone::Offset);
    return codec;
}

}  // namespace ondrel::serde
