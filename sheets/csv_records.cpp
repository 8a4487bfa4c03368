// Splitting text into CSV records: one set of rules for text in memory and for files decoded as
// they are read. Quotation marks open and close quoted runs anywhere in a field and are never
// stored, a doubled one inside quotes is one literal mark, and CR LF, a lone LF and a lone CR all
// end a record. Nothing fails: an unclosed quote runs to the end of the input.
#include "sheets/csv_import.hpp"

#include "core/text/utf8.hpp"

namespace ondrel::sheets {

namespace {

constexpr char32_t kEnd = CsvLookahead::kEnd;
constexpr char32_t kNothing = CsvLookahead::kNothing;

inline void append_char(std::string& field, char32_t c) {
    if (c < 0x80) {
        field += static_cast<char>(c);
    } else {
        text::append_utf8(field, c);
    }
}

// Reads one record into the first strings of `fields` and returns how many it filled; none at the
// end of the input. `next` gives the next character or kEnd.
template <class Next>
std::optional<std::size_t> read_record(CsvLookahead& lookahead, bool& finished, char32_t delimiter, Next&& next,
                                       CsvRecord& fields) {
    if (finished) return std::nullopt;
    std::size_t count = 0;
    const auto current = [&]() -> std::string& {
        if (fields.size() <= count) fields.emplace_back();
        return fields[count];
    };
    current().clear();
    const auto push = [&] {
        ++count;
        current().clear();
    };
    const auto take = [&]() -> char32_t {
        if (lookahead.value != kNothing) {
            const char32_t c = lookahead.value;
            lookahead.value = kNothing;
            return c;
        }
        return next();
    };
    bool in_quotes = false;
    bool seen = false;
    for (;;) {
        char32_t c = take();
        if (c == kEnd) break;
        if (in_quotes) {
            if (c != U'"') {
                append_char(fields[count], c);
                continue;
            }
            c = take();
            if (c == U'"') {
                fields[count] += '"';
                continue;
            }
            in_quotes = false;
            if (c == kEnd) break;
            // Any other character closes the quotes and is read as outside them.
        }
        if (c == U'"') {
            in_quotes = true;
            seen = true;
        } else if (c == delimiter) {
            push();
            seen = true;
        } else if (c == U'\n' || c == U'\r') {
            if (c == U'\r') {
                const char32_t after = take();
                if (after != U'\n') lookahead.value = after;
            }
            if (!seen && fields[count].empty()) return 0;
            return count + 1;
        } else {
            append_char(fields[count], c);
            seen = true;
        }
    }
    finished = true;
    // A last line break is not followed by a record of its own.
    if (!seen && fields[count].empty()) return std::nullopt;
    return count + 1;
}

std::optional<CsvRecord> whole_record(std::optional<std::size_t> count, CsvRecord& fields) {
    if (!count) return std::nullopt;
    fields.resize(*count);
    return std::move(fields);
}

}  // namespace

std::optional<std::size_t> next_csv_record_into(CsvRecordReader& reader, CsvRecord& fields) {
    const auto next = [&]() -> char32_t {
        if (reader.position >= reader.text.size()) return kEnd;
        const auto b = static_cast<unsigned char>(reader.text[reader.position]);
        if (b < 0x80) {
            ++reader.position;
            return b;
        }
        return text::next_code_point(reader.text, reader.position);
    };
    return read_record(reader.lookahead, reader.finished, reader.delimiter, next, fields);
}

std::optional<CsvRecord> next_csv_record(CsvRecordReader& reader) {
    CsvRecord fields;
    return whole_record(next_csv_record_into(reader, fields), fields);
}

std::optional<std::size_t> next_csv_record_streamed_into(CsvStreamedRecordReader& reader, CsvRecord& fields) {
    const auto next = [&]() -> char32_t {
        // The common case, an ASCII character of the current chunk, without a call.
        DecodingCharSource& s = reader.source;
        if (s.position < s.decoded.size()) {
            const auto b = static_cast<unsigned char>(s.decoded[s.position]);
            if (b < 0x80) {
                ++s.position;
                return b;
            }
        }
        const auto c = next_decoded_char(s);
        return c ? *c : kEnd;
    };
    return read_record(reader.lookahead, reader.finished, reader.delimiter, next, fields);
}

std::optional<CsvRecord> next_csv_record_streamed(CsvStreamedRecordReader& reader) {
    CsvRecord fields;
    return whole_record(next_csv_record_streamed_into(reader, fields), fields);
}

}  // namespace ondrel::sheets
