// Bytes of CSV files to UTF-8 text. The whole-file path drops a UTF-8 mark and decodes UTF-8 or
// windows-1252; the streamed path decodes fixed-size chunks, carrying a sequence cut at a chunk's
// end into the next chunk, so that the text is the same whatever the chunk size.
#include "sheets/csv_import.hpp"

#include "core/text/utf8.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ondrel::sheets {

namespace {

// Characters of bytes 0x80 … 0x9F; 0xA0 … 0xFF are Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

void append_lossy(std::string& out, std::string_view bytes) {
    if (text::is_valid_utf8(bytes)) {
        out.append(bytes);
        return;
    }
    out += text::to_utf8_lossy(bytes);
}

// Where a UTF-8 sequence that the end of `bytes` cuts short begins; the size when none is cut.
std::size_t cut_sequence_start(std::string_view bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, n); ++back) {
        const auto b = static_cast<unsigned char>(bytes[n - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t needed = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return needed > back ? n - back : n;
    }
    return n;
}

void append_windows_1252(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            text::append_utf8(out, windows_1252_char(b));
        }
    }
}

}  // namespace

char32_t windows_1252_char(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kWindows1252High[byte - 0x80];
    return byte;
}

std::string decode_csv_text(std::string_view bytes, bool legacy) {
    std::string out;
    if (bytes.starts_with(kUtf8Mark)) {
        append_lossy(out, bytes.substr(kUtf8Mark.size()));
        return out;
    }
    if (legacy) {
        out.reserve(bytes.size() + bytes.size() / 8);
        append_windows_1252(out, bytes);
        return out;
    }
    append_lossy(out, bytes);
    return out;
}

void CsvStreamDecoder::decode(std::string_view bytes, bool last, std::string& out) {
    std::string joined;
    if (sniffing_) {
        // A mark is at most three bytes: decide once three are in, or at the end.
        carry_.append(bytes);
        if (carry_.size() < 3 && !last) return;
        sniffing_ = false;
        std::size_t skip = 0;
        if (carry_.starts_with(kUtf8Mark)) {
            encoding_ = Encoding::utf_8;
            skip = 3;
        } else if (carry_.starts_with("\xFE\xFF")) {
            encoding_ = Encoding::utf_16be;
            skip = 2;
        } else if (carry_.starts_with("\xFF\xFE")) {
            encoding_ = Encoding::utf_16le;
            skip = 2;
        }
        joined = carry_.substr(skip);
        carry_.clear();
        bytes = joined;
    }
    switch (encoding_) {
        case Encoding::windows_1252:
            append_windows_1252(out, bytes);
            return;
        case Encoding::utf_8:
            decode_utf8(bytes, last, out);
            return;
        case Encoding::utf_16le:
        case Encoding::utf_16be:
            decode_utf16(bytes, last, out);
            return;
    }
}

void CsvStreamDecoder::decode_utf8(std::string_view bytes, bool last, std::string& out) {
    std::string joined;
    if (!carry_.empty()) {
        joined = std::move(carry_);
        carry_.clear();
        joined.append(bytes);
        bytes = joined;
    }
    const std::size_t cut = last ? bytes.size() : cut_sequence_start(bytes);
    append_lossy(out, bytes.substr(0, cut));
    carry_.assign(bytes.substr(cut));
}

void CsvStreamDecoder::decode_utf16(std::string_view bytes, bool last, std::string& out) {
    const bool big_endian = encoding_ == Encoding::utf_16be;
    std::size_t i = 0;
    const auto take_unit = [&](unsigned char a, unsigned char b) -> char16_t {
        return big_endian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
    };
    const auto put = [&](char16_t unit) {
        if (high_surrogate_ != 0) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                text::append_utf8(out, 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) +
                                           (static_cast<char32_t>(unit) - 0xDC00));
                high_surrogate_ = 0;
                return;
            }
            text::append_utf8(out, 0xFFFD);
            high_surrogate_ = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_surrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            text::append_utf8(out, 0xFFFD);
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else {
            text::append_utf8(out, unit);
        }
    };
    if (!carry_.empty() && !bytes.empty()) {
        put(take_unit(static_cast<unsigned char>(carry_[0]), static_cast<unsigned char>(bytes[0])));
        carry_.clear();
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        put(take_unit(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1])));
    }
    if (i < bytes.size()) carry_.assign(1, bytes[i]);
    if (!last) return;
    if (high_surrogate_ != 0 || !carry_.empty()) text::append_utf8(out, 0xFFFD);
    high_surrogate_ = 0;
    carry_.clear();
}

// ---- File reading ----

std::expected<CsvByteReader, int> CsvByteReader::open(const std::filesystem::path& path, std::size_t buffer_size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno);
    return CsvByteReader(fd, std::max<std::size_t>(buffer_size, 1));
}

CsvByteReader::CsvByteReader(CsvByteReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_) {}

CsvByteReader& CsvByteReader::operator=(CsvByteReader&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
        begin_ = other.begin_;
        end_ = other.end_;
    }
    return *this;
}

CsvByteReader::~CsvByteReader() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

std::expected<std::size_t, int> read_some(int fd, char* out, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, out, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        // The writer of a pipe went away: what it wrote is the whole file.
        if (errno == EPIPE) return 0;
        return std::unexpected(errno);
    }
}

}  // namespace

std::expected<std::size_t, int> CsvByteReader::read(char* out, std::size_t size) {
    if (begin_ == end_) {
        if (size >= buffer_.size()) return read_some(fd_, out, size);
        auto got = read_some(fd_, buffer_.data(), buffer_.size());
        if (!got) return got;
        begin_ = 0;
        end_ = *got;
    }
    const std::size_t n = std::min(size, end_ - begin_);
    std::copy_n(buffer_.data() + begin_, n, out);
    begin_ += n;
    return n;
}

std::optional<char32_t> next_decoded_char(DecodingCharSource& source) {
    for (;;) {
        if (source.position < source.decoded.size()) {
            const auto b = static_cast<unsigned char>(source.decoded[source.position]);
            if (b < 0x80) {
                ++source.position;
                return b;
            }
            return text::next_code_point(source.decoded, source.position);
        }
        if (source.finished) return std::nullopt;
        std::size_t got = 0;
        if (auto read = source.reader.read(source.chunk.data(), source.chunk.size())) {
            got = *read;
        } else {
            source.read_error = read.error();
        }
        source.decoded.clear();
        source.position = 0;
        source.decoded.reserve(CsvStreamDecoder::max_output(got));
        source.decoder.decode(std::string_view(source.chunk.data(), got), got == 0, source.decoded);
        if (got == 0) source.finished = true;
    }
}

}  // namespace ondrel::sheets
