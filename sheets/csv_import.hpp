#pragma once
// Delimited text in and out of the spreadsheet: the bytes of a CSV or TSV file decoded to text
// (whole or streamed in chunks), text split into records by the quoting rules every importer
// shares, fields recognised as numbers under a decimal separator or guarded as texts, a whole CSV
// imported into a new sheet, and a sheet written back as CSV.
//
// Nothing on the reading side fails: bad bytes become U+FFFD, odd quoting is read as text and a
// field that is no number stays text. Only `import_csv` refuses options.
#include "sheets/errors.hpp"
#include "sheets/model/edit_records.hpp"
#include "sheets/model/sheet.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets {

// ---- Decoding ----

// UTF-8 (a leading UTF-8 byte-order mark dropped, even with `legacy`), or every byte through the
// windows-1252 table when `legacy` is set. Invalid UTF-8 becomes U+FFFD; valid UTF-8 comes back
// as it is.
std::string decode_csv_text(std::string_view bytes, bool legacy);

// The character windows-1252 gives a byte (the WHATWG index: 0x80 is the euro sign, the five
// unassigned bytes map to the C1 control of the same value).
char32_t windows_1252_char(unsigned char byte);

// A decoder for text arriving in chunks: a multi-byte sequence cut at a chunk's end is carried
// into the next chunk. With `sniff_marks`, a UTF-8, UTF-16LE or UTF-16BE byte-order mark at the
// very start is dropped and selects that encoding instead of the one asked for.
class CsvStreamDecoder {
public:
    enum class Encoding : std::uint8_t { utf_8, windows_1252, utf_16le, utf_16be };

    CsvStreamDecoder(Encoding encoding, bool sniff_marks) : encoding_(encoding), sniffing_(sniff_marks) {}

    // Appends the UTF-8 text of `bytes` to `out`. With `last`, a sequence still cut at the end
    // is flushed as U+FFFD.
    void decode(std::string_view bytes, bool last, std::string& out);
    // The most output bytes `decode` can append for `input` bytes.
    static std::size_t max_output(std::size_t input) { return input * 3 + 16; }
    Encoding encoding() const { return encoding_; }

private:
    void decode_utf8(std::string_view bytes, bool last, std::string& out);
    void decode_utf16(std::string_view bytes, bool last, std::string& out);

    Encoding encoding_;
    bool sniffing_;
    std::string carry_;  // bytes of a cut sequence, or of a mark not yet decided
    char16_t high_surrogate_ = 0;
};

// A file read through a buffer of a chosen size: one system read per refill, so a pipe hands
// over what it has; a broken pipe reads as the end of the file.
class CsvByteReader {
public:
    // The errno of a failed open.
    static std::expected<CsvByteReader, int> open(const std::filesystem::path& path, std::size_t buffer_size);
    CsvByteReader(CsvByteReader&& other) noexcept;
    CsvByteReader& operator=(CsvByteReader&& other) noexcept;
    CsvByteReader(const CsvByteReader&) = delete;
    CsvByteReader& operator=(const CsvByteReader&) = delete;
    ~CsvByteReader();

    // Up to `size` bytes into `out`; 0 at the end. The errno of a failed read.
    std::expected<std::size_t, int> read(char* out, std::size_t size);

private:
    CsvByteReader(int fd, std::size_t buffer_size) : fd_(fd), buffer_(buffer_size) {}
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Characters decoded from a file chunk by chunk. A read failure ends the characters quietly and
// stays in `read_error` (the errno, the latest one) for the caller to look at after parsing.
struct DecodingCharSource {
    DecodingCharSource(CsvByteReader reader, std::size_t chunk_size, CsvStreamDecoder decoder)
        : reader(std::move(reader)), chunk(chunk_size), decoder(decoder) {}

    CsvByteReader reader;
    std::vector<char> chunk;
    CsvStreamDecoder decoder;
    std::string decoded;
    std::size_t position = 0;
    bool finished = false;
    std::optional<int> read_error;
};

// The next character, or none at the end of the input (a read failure included).
std::optional<char32_t> next_decoded_char(DecodingCharSource& source);

// ---- Records ----

using CsvRecord = std::vector<std::string>;

// One character looked ahead: none yet, the end of the input, or a character.
struct CsvLookahead {
    static constexpr char32_t kNothing = 0xFFFFFFFE;
    static constexpr char32_t kEnd = 0xFFFFFFFF;
    char32_t value = kNothing;
};

// Records of a UTF-8 text the caller keeps alive.
struct CsvRecordReader {
    CsvRecordReader(std::string_view text, char32_t delimiter) : text(text), delimiter(delimiter) {}
    std::string_view text;
    std::size_t position = 0;
    CsvLookahead lookahead;
    char32_t delimiter;
    bool finished = false;
};

// Records of a file decoded as it is read.
struct CsvStreamedRecordReader {
    CsvStreamedRecordReader(DecodingCharSource source, char32_t delimiter)
        : source(std::move(source)), delimiter(delimiter) {}
    DecodingCharSource source;
    CsvLookahead lookahead;
    char32_t delimiter;
    bool finished = false;
};

// The next record; none only at the end of the text. A blank line is a record of no fields, and
// a last line break adds no record.
std::optional<CsvRecord> next_csv_record(CsvRecordReader& reader);
std::optional<CsvRecord> next_csv_record_streamed(CsvStreamedRecordReader& reader);
// The same for callers that read millions of records: the fields land in the first N strings of
// `fields` (whose later strings are scratch kept for their capacity) and N is returned.
std::optional<std::size_t> next_csv_record_into(CsvRecordReader& reader, CsvRecord& fields);
std::optional<std::size_t> next_csv_record_streamed_into(CsvStreamedRecordReader& reader, CsvRecord& fields);

// ---- Fields ----

// The number a field spells under the decimal separator `decimal` (the thousands separator is the
// full stop when `decimal` is the comma, else the comma); none for text and for non-finite
// results. Leading zeros ("007"), blanks, percent and currency signs keep a field text.
std::optional<double> parse_csv_number(std::string_view field, char32_t decimal);
// "1.234.567" with separator '.' gives "1234567"; none unless the groups are a correct thousands
// grouping (a first group of 1 to 3 digits without a leading 0, then groups of exactly 3).
std::optional<std::string> ungroup_thousands(std::string_view text, char32_t separator);
// The text stored for a text field: an apostrophe before one that a spreadsheet could take for a
// formula (starting with TAB, CR, "+", "=", "@", or a "-" that is no number).
std::string sanitize_csv_text(std::string_view field, char32_t decimal);

// ---- Import and export ----

// A new sheet of the CSV: one row per record, numbers recognised, other fields sanitised texts,
// the header record (with `has_header`) all texts. Refuses a delimiter other than TAB, comma,
// semicolon and vertical bar, a decimal separator other than comma and full stop, and the empty
// text.
std::expected<Sheet, CsvImportInputError> import_csv(std::string_view text, const CsvImportOptions& options);

// The absent decimal separator: the comma after a semicolon delimiter, else the full stop.
char32_t csv_decimal_separator(const CsvImportOptions& options);
bool is_csv_delimiter(char32_t c);

// The values of a sheet as delimited text: records joined by CR LF, each `max_col` fields wide at
// least, a field quoted only when it holds the delimiter, a quotation mark, CR or LF.
std::string sheet_to_csv(const Sheet& sheet, char32_t delimiter);

// ---- Files ----

// The whole file, or "falha ao ler o arquivo <path>: " with the system's reason.
std::expected<std::string, std::string> read_data_file(const std::filesystem::path& path);
// The largest CSV file read whole into memory (256 MiB); a file of exactly this size is read.
inline constexpr std::uint64_t kMaiorCsvInteiro = 268435456;

// The file decoded as `decode_csv_text` does, windows-1252 when the front end names it. A file
// above kMaiorCsvInteiro is refused from its metadata, before anything is read. Failures read
// "falha ao ler o CSV <path>: <reason>" or "o CSV <path> tem N bytes — acima do limite de M para
// importar".
std::expected<std::string, std::string> read_csv_file(const std::filesystem::path& path, CsvEncoding encoding);
// The beginning of a CSV file for a preview: at most `max_bytes` bytes (kMaiorCsvInteiro when more
// is asked), cut back after the last line feed when the limit was reached, then decoded.
std::expected<std::string, std::string> read_csv_head(const std::filesystem::path& path, CsvEncoding encoding,
                                                      std::uint64_t max_bytes);
// The sheet name of a recovery copy from its document name: without * / : ? [ ] and \, at most 31
// characters, "Plan1" when nothing but white space is left.
std::string autosave_sheet_name(std::string_view document_name);
// Reopens a CSV copy written by the autosave (comma, full stop, no header) as a sheet named
// `sheet_name`; refuses any file whose extension is not csv. Failures come as the text the front
// end shows.
std::expected<Sheet, std::string> open_autosave_csv(const std::filesystem::path& path, std::string sheet_name);
// TAB for a file name whose extension is tsv (any letter case; a name whose only dot leads has
// none), else comma.
char32_t csv_delimiter_for(const std::filesystem::path& out_path);
// The refusal to write a sheet whose rows are not all in memory; none for a whole sheet.
std::optional<std::string> partial_sheet_refusal(const Sheet& sheet);

}  // namespace ondrel::sheets
