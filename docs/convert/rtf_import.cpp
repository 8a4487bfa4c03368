#include "docs/convert/rtf.hpp"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/text/utf8.hpp"
#include "docs/convert/windows1252.hpp"

namespace ondrel::docs::convert {

namespace {

constexpr int kWindowsLatin1 = 1252;
// A fallback longer than this is a damaged file, not a real one.
constexpr std::int64_t kLongestFallback = 16;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The ICU converter name for a Windows code page number, when ICU knows one.
std::optional<std::string> converter_name(int code_page) {
    const std::string candidates[] = {"windows-" + std::to_string(code_page), "cp" + std::to_string(code_page),
                                      "ibm-" + std::to_string(code_page)};
    for (const std::string& name : candidates) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name.c_str(), &status);
        if (U_SUCCESS(status) && converter != nullptr) {
            ucnv_close(converter);
            return name;
        }
    }
    return std::nullopt;
}

struct GroupState {
    bool bold = false;
    bool italic = false;
    std::int64_t uc = 1;
};

struct ControlWord {
    std::string_view name;
    std::optional<std::int32_t> parameter;
};

class RtfReader {
public:
    explicit RtfReader(std::string_view input) : in_(input) {}

    Document read() {
        while (pos_ < in_.size()) step();
        close_run();
        close_paragraph();
        return std::move(document_);
    }

private:
    void step() {
        const char c = in_[pos_];
        if (fallback_ > 0) {
            if (c == '\n' || c == '\r') {
                ++pos_;
                return;
            }
            if (c != '{' && c != '}') {
                --fallback_;
                if (c == '\\') {
                    skip_control();
                } else {
                    text::next_code_point(in_, pos_);
                }
                return;
            }
            fallback_ = 0;
        }
        switch (c) {
            case '\n':
            case '\r':
                ++pos_;
                return;
            case '{':
                ++pos_;
                ++depth_;
                groups_.push_back(state_);
                return;
            case '}':
                ++pos_;
                --depth_;
                if (!groups_.empty()) {
                    const GroupState outer = groups_.back();
                    groups_.pop_back();
                    if (outer.bold != state_.bold || outer.italic != state_.italic) close_run();
                    state_ = outer;
                }
                if (skip_ > 0 && depth_ < skip_) skip_ = 0;
                return;
            case '\\':
                control();
                return;
            default: {
                const std::size_t start = pos_;
                text::next_code_point(in_, pos_);
                if (skip_ == 0) {
                    flush_pending();
                    text_.append(in_.substr(start, pos_ - start));
                }
            }
        }
    }

    ControlWord read_word() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && is_letter(in_[pos_])) ++pos_;
        ControlWord word{.name = in_.substr(start, pos_ - start)};
        const std::size_t number_start = pos_;
        if (pos_ < in_.size() && in_[pos_] == '-') ++pos_;
        const std::size_t digits_start = pos_;
        std::int64_t value = 0;
        bool overflow = false;
        while (pos_ < in_.size() && is_digit(in_[pos_])) {
            value = value * 10 + (in_[pos_] - '0');
            if (value > std::int64_t{1} << 32) {
                overflow = true;
                value = std::int64_t{1} << 32;
            }
            ++pos_;
        }
        if (pos_ == digits_start) {
            pos_ = number_start;  // a lone "-" is text
        } else {
            if (in_[number_start] == '-') value = -value;
            if (!overflow && value >= std::numeric_limits<std::int32_t>::min() &&
                value <= std::numeric_limits<std::int32_t>::max()) {
                word.parameter = static_cast<std::int32_t>(value);
            }
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        return word;
    }

    // Steps over one control word or symbol, acting on nothing: it stands as a fallback character.
    void skip_control() {
        ++pos_;
        if (pos_ >= in_.size()) return;
        if (is_letter(in_[pos_])) {
            read_word();
        } else if (in_[pos_] == '\'' && pos_ + 2 < in_.size() && hex_value(in_[pos_ + 1]) >= 0 &&
                   hex_value(in_[pos_ + 2]) >= 0) {
            pos_ += 3;
        } else {
            text::next_code_point(in_, pos_);
        }
    }

    void control() {
        ++pos_;
        if (pos_ >= in_.size()) {
            if (skip_ == 0) emit(U'\\');
            return;
        }
        if (is_letter(in_[pos_])) {
            word(read_word());
            return;
        }
        const char symbol = in_[pos_];
        if (symbol == '\'') {
            const bool hex = pos_ + 2 < in_.size() && hex_value(in_[pos_ + 1]) >= 0 && hex_value(in_[pos_ + 2]) >= 0;
            if (!hex) {
                ++pos_;
                return;
            }
            const auto byte = static_cast<char>(hex_value(in_[pos_ + 1]) * 16 + hex_value(in_[pos_ + 2]));
            pos_ += 3;
            if (skip_ == 0) {
                if (high_surrogate_) emit_replacement();
                bytes_ += byte;
            }
            return;
        }
        text::next_code_point(in_, pos_);
        if (skip_ > 0) return;
        switch (symbol) {
            case '*': skip_ = depth_; break;
            case '\\': case '{': case '}': emit(static_cast<char32_t>(symbol)); break;
            case '~': emit(U'\u00A0'); break;
            default: break;
        }
    }

    void word(const ControlWord& w) {
        if (skip_ > 0) return;
        const auto& name = w.name;
        if (name == "b" || name == "i") {
            close_run();
            (name == "b" ? state_.bold : state_.italic) = !(w.parameter && *w.parameter == 0);
        } else if (name == "par") {
            close_run();
            close_paragraph();
        } else if (name == "pard") {
            close_run();
        } else if (name == "tab") {
            emit(U'\t');
        } else if (name == "line") {
            emit(U'\n');
        } else if (name == "u" && w.parameter) {
            unicode(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*w.parameter) & 0xFFFF));
        } else if (name == "uc" && w.parameter) {
            state_.uc = std::clamp<std::int64_t>(*w.parameter, 0, kLongestFallback);
        } else if (name == "ansicpg" && w.parameter) {
            flush_pending();
            code_page_ = *w.parameter;
            converter_.reset();
            if (code_page_ != kWindowsLatin1) converter_ = converter_name(code_page_);
        } else if (name == "info" || name == "pict" || name == "fonttbl" || name == "colortbl" ||
                   name == "generator" || name == "stylesheet") {
            skip_ = depth_;
        }
    }

    void unicode(std::uint16_t unit) {
        flush_bytes();
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (high_surrogate_) {
                const char32_t c = 0x10000 + ((static_cast<char32_t>(*high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
                high_surrogate_.reset();
                text::append_utf8(text_, c);
            }
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (high_surrogate_) emit_replacement();
            high_surrogate_ = unit;
        } else {
            emit(unit);
        }
        fallback_ = state_.uc;
    }

    void emit(char32_t c) {
        flush_pending();
        text::append_utf8(text_, c);
    }

    void emit_replacement() {
        high_surrogate_.reset();
        text::append_utf8(text_, U'\uFFFD');
    }

    void flush_pending() {
        flush_bytes();
        if (high_surrogate_) emit_replacement();
    }

    // \'hh bytes decode together, so the two bytes of a double-byte code page make one character.
    void flush_bytes() {
        if (bytes_.empty()) return;
        if (!converter_) {
            for (char b : bytes_) text::append_utf8(text_, windows1252_to_unicode(static_cast<unsigned char>(b)));
        } else {
            const icu::UnicodeString decoded(bytes_.data(), static_cast<std::int32_t>(bytes_.size()), converter_->c_str());
            decoded.toUTF8String(text_);
        }
        bytes_.clear();
    }

    void close_run() {
        flush_pending();
        if (text_.empty()) return;
        runs_.push_back(Run{.text = std::move(text_), .bold = state_.bold, .italic = state_.italic});
        text_.clear();
    }

    void close_paragraph() {
        if (runs_.empty()) return;
        document_.blocks.push_back(Block{Paragraph{.runs = std::move(runs_)}});
        runs_.clear();
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::int32_t depth_ = 0;
    std::int32_t skip_ = 0;
    std::int64_t fallback_ = 0;
    GroupState state_;
    std::vector<GroupState> groups_;
    int code_page_ = kWindowsLatin1;
    std::optional<std::string> converter_;
    std::string bytes_;
    std::optional<std::uint16_t> high_surrogate_;
    std::string text_;
    std::vector<Run> runs_;
    Document document_;
};

}  // namespace

Document rtf_to_document(std::string_view rtf) { return RtfReader(rtf).read(); }

}  // namespace ondrel::docs::convert
