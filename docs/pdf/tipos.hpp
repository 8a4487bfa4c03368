#pragma once
// The PDF reader of PDF import: its value model, error, tokenizer and parser (objeto.cpp), stream
// filters (filtros.cpp), standard security handler (cripto.cpp), cross-reference data and object
// loading (arquivo.cpp), the page tree with the stream data access (paginas.cpp), fonts with their
// encodings, CMaps and shown-string decoding (fonte/), and the page content: the content-stream
// interpreter, text showing, images and the page's runs, rules and images (conteudo/).
//
// Everything here runs on the one thread of an import. Objects loaded from a file are shared and
// immutable: `get_object` hands out the cached value, and the lookups and `PdfPage` share it
// instead of copying. The reader is lenient inside (damaged syntax gives some value, damaged
// cross-reference data a rebuild by scanning) and fails only at limits, missing essentials and
// security; every limit below bounds time or memory against a hostile file.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace ondrel::docs::pdf {

// ---- Errors -------------------------------------------------------------------------------

class PdfError {
public:
    enum class Kind : std::uint8_t { NaoEPdf, Malformado, Senha, SenhaErrada, SemTexto, GrandeDemais, TempoEsgotado };

    static PdfError nao_e_pdf() { return PdfError(Kind::NaoEPdf); }
    static PdfError malformado(std::string message) { return PdfError(Kind::Malformado, std::move(message)); }
    static PdfError senha() { return PdfError(Kind::Senha); }
    static PdfError senha_errada() { return PdfError(Kind::SenhaErrada); }
    static PdfError sem_texto() { return PdfError(Kind::SemTexto); }
    static PdfError grande_demais() { return PdfError(Kind::GrandeDemais); }
    static PdfError tempo_esgotado() { return PdfError(Kind::TempoEsgotado); }

    Kind kind() const { return kind_; }
    // The inner message of `Malformado` (empty for the other kinds).
    const std::string& detail() const { return detail_; }
    // The Portuguese text the user sees.
    std::string message() const;
    bool operator==(const PdfError&) const = default;

private:
    explicit PdfError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}
    Kind kind_;
    std::string detail_;
};

template <class T>
using PdfResult = std::expected<T, PdfError>;

// ---- Values -------------------------------------------------------------------------------

struct PdfObject;
struct PdfDictEntry;

// An ordered map from key bytes (the name without its slash) to values, in unsigned byte order
// (std::string compares through char_traits<char>, which orders as unsigned char). Inserting a
// present key replaces its value, so a repeated key in a file keeps its last value.
class PdfDict {
public:
    // From entries in file order; of repeated keys the last wins.
    static PdfDict from_entries(std::vector<PdfDictEntry> entries);
    const PdfObject* get(std::string_view key) const;
    void set(std::string key, PdfObject value);
    bool contains(std::string_view key) const { return get(key) != nullptr; }
    bool empty() const;
    std::size_t size() const;
    const std::vector<PdfDictEntry>& entries() const { return entries_; }
    std::vector<PdfDictEntry>& entries() { return entries_; }
    bool operator==(const PdfDict&) const;

private:
    std::vector<PdfDictEntry> entries_;
};

struct ObjRef {
    std::uint32_t number = 0;
    std::uint16_t generation = 0;
    bool operator==(const ObjRef&) const = default;
};

struct PdfStream {
    PdfDict dict;
    std::string data;  // as stored (decrypted once loaded from an encrypted file), still filtered
    bool operator==(const PdfStream&) const = default;
};

struct PdfName {
    std::string bytes;
    bool operator==(const PdfName&) const = default;
};
struct PdfString {
    std::string bytes;
    bool operator==(const PdfString&) const = default;
};

struct PdfObject {
    using Array = std::vector<PdfObject>;
    // In this order: Null, Bool, Integer, Real, Name, String, Array, Dictionary, Reference, Stream.
    using Value = std::variant<std::monostate, bool, std::int64_t, double, PdfName, PdfString, Array, PdfDict,
                               ObjRef, PdfStream>;
    Value value;

    bool is_null() const { return std::holds_alternative<std::monostate>(value); }
    const bool* as_bool() const { return std::get_if<bool>(&value); }
    const std::int64_t* as_int() const { return std::get_if<std::int64_t>(&value); }
    const double* as_real() const { return std::get_if<double>(&value); }
    const std::string* as_name() const;
    const std::string* as_string() const;
    const Array* as_array() const { return std::get_if<Array>(&value); }
    const PdfDict* as_dict() const { return std::get_if<PdfDict>(&value); }
    const ObjRef* as_ref() const { return std::get_if<ObjRef>(&value); }
    const PdfStream* as_stream() const { return std::get_if<PdfStream>(&value); }
    // The dictionary of a Dictionary, or a Stream's dictionary; null for any other kind.
    const PdfDict* dict_or_stream_dict() const;
    bool is_name(std::string_view name) const;
    bool operator==(const PdfObject&) const = default;
};

struct PdfDictEntry {
    std::string key;
    PdfObject value;
    bool operator==(const PdfDictEntry&) const = default;
};

inline bool PdfDict::empty() const { return entries_.empty(); }
inline std::size_t PdfDict::size() const { return entries_.size(); }

using SharedObject = std::shared_ptr<const PdfObject>;
// A dictionary shared with the object that holds it (an aliasing pointer), never a copy.
using SharedDict = std::shared_ptr<const PdfDict>;

SharedObject shared_null();
SharedDict shared_empty_dict();

// ---- Budgets of one import ------------------------------------------------------------------

inline constexpr int MAX_OBJECT_DEPTH = 64;
inline constexpr std::uint64_t MAX_DECODED_BYTES = 268'435'456;
// All decoded bytes of one import: many references to one large stream would otherwise decode it
// again and again.
inline constexpr std::uint64_t MAX_IMPORT_DECODED_BYTES = 1ull << 30;
// Parsed objects of one import: a file of `[0 0 0 ...]` would otherwise take memory many times its
// size. An object takes some 64 bytes however short its text, so the count alone still lets a
// 100 MB file of zeros take gigabytes; the estimated memory of the parsed objects is capped too.
inline constexpr std::uint64_t MAX_IMPORT_OBJECTS = 50'000'000;
inline constexpr std::uint64_t MAX_IMPORT_OBJECT_BYTES = 256ull << 20;

using Clock = std::chrono::steady_clock;

struct PdfBudget {
    Clock::time_point deadline = Clock::time_point::max();
    std::uint64_t decoded_bytes = 0;
    std::uint64_t parsed_objects = 0;
    std::uint64_t object_bytes = 0;  // estimated memory of the parsed objects
    bool exhausted = false;  // a total above was passed: every later decode or parse fails at once

    PdfResult<void> check_deadline() const;
    PdfResult<void> add_decoded(std::uint64_t bytes);
    PdfResult<void> add_object(std::uint64_t payload_bytes);
};

// ---- Tokenizer and parser -------------------------------------------------------------------

struct PdfToken {
    enum class Kind : std::uint8_t { Integer, Real, Name, String, ArrayOpen, ArrayClose, DictOpen, DictClose, Keyword, End };
    Kind kind = Kind::End;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // Name, String, Keyword

    bool is_keyword(std::string_view word) const { return kind == Kind::Keyword && bytes == word; }
};

struct PdfLexer {
    std::string_view data;
    std::size_t pos = 0;
    PdfBudget* budget = nullptr;  // counts parsed objects when set
};

PdfToken next_token(PdfLexer& lexer);
PdfResult<PdfObject> parse_object(PdfLexer& lexer, PdfToken first, int depth);
PdfResult<PdfDict> parse_pdf_dictionary(PdfLexer& lexer, int depth);

const PdfObject* dict_get(const PdfDict& dict, std::string_view key);
std::optional<std::int64_t> as_integer(const PdfObject& object);
std::optional<std::size_t> find_endstream(std::string_view data, std::size_t start);

struct PdfRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PdfRect&) const = default;
};
std::optional<PdfRect> read_rect(const PdfObject& object);

// Hexadecimal digits from `pos` up to the first '>' (consumed) or the end; other bytes are
// skipped and a lone last digit is completed with a zero. Hex strings and ASCIIHexDecode alike.
std::string decode_hex_digits(std::string_view data, std::size_t& pos);

// ---- Stream filters -------------------------------------------------------------------------

struct DecodedStream {
    std::string data;
    std::optional<std::string> pending_filter;  // the image filter before which decoding stopped
};

// `budget` (optional) receives every decoded byte and is checked for the deadline with every piece.
PdfResult<DecodedStream> decode_stream_filters(const PdfDict& dict, std::string_view raw, PdfBudget* budget = nullptr);
PdfResult<std::string> apply_decode_predictor(std::string data, const PdfDict* params, PdfBudget* budget = nullptr);

// ---- Standard security handler --------------------------------------------------------------

enum class CryptMethod : std::uint8_t { Rc4, AesV2, AesV3, Identity };

struct StandardSecurity {
    std::string key;
    CryptMethod string_method = CryptMethod::Rc4;
    CryptMethod stream_method = CryptMethod::Rc4;
};

PdfResult<StandardSecurity> setup_standard_decryption(const PdfDict& encrypt, std::string_view file_id,
                                                      const std::optional<std::string>& password);
PdfObject decrypt_object(PdfObject object, const StandardSecurity& security, std::uint32_t number,
                         std::uint16_t generation, int depth);
std::string decrypt_bytes(std::string_view key, std::string_view data, std::uint32_t number,
                          std::uint16_t generation, CryptMethod method);
std::string object_key(std::string_view key, std::uint32_t number, std::uint16_t generation, CryptMethod method);
std::string compute_file_key(std::string_view password, std::string_view o, std::int64_t p, std::string_view file_id,
                             std::int64_t revision, std::size_t length, bool encrypt_metadata);
CryptMethod crypt_filter_method(const PdfDict& encrypt, const std::string* name);
std::string hash_password_aes256(std::string_view password, std::string_view salt, std::string_view user_key,
                                 std::int64_t revision);
std::string md5(std::string_view bytes);
std::string rc4(std::string_view key, std::string_view data);
bool user_key_matches(std::string_view key, std::string_view u, std::string_view file_id, std::int64_t revision);
std::optional<std::string> unwrap_file_key(std::string_view hash, std::string_view entry);

// The widths of a cross-reference stream's "W" elements, each in 0..8.
std::vector<std::uint8_t> collect_xref_widths(const PdfObject::Array& elements);
// The numbers among a cross-reference stream's "Index" elements.
std::vector<std::int64_t> collect_index_numbers(const PdfObject::Array& elements);

// ---- The opened file -------------------------------------------------------------------------

inline constexpr std::size_t MAX_XREF_ENTRIES = 5'000'000;
// Nested loads (stream lengths, object streams) deeper than this give Null: `loading` stops
// cycles but not a long chain of streams each taking its length from the next.
inline constexpr int MAX_LOAD_DEPTH = 64;

struct XrefEntry {
    enum class Kind : std::uint8_t { Offset, Compressed };
    Kind kind = Kind::Offset;
    std::uint64_t offset = 0;   // Offset
    std::uint32_t stream = 0;   // Compressed
    std::uint32_t index = 0;    // Compressed
    bool operator==(const XrefEntry&) const = default;
};

struct ObjectStream {
    std::vector<std::pair<std::uint32_t, PdfObject>> objects;
};
using SharedObjectStream = std::shared_ptr<const ObjectStream>;

// An image XObject converted for the document: a PNG made from its samples, or its own JPEG data.
struct ConvertedImage {
    std::string bytes;
    std::string mime;  // "image/png" or "image/jpeg"
    std::uint32_t width_px = 0;
    std::uint32_t height_px = 0;
};
using SharedImage = std::shared_ptr<const ConvertedImage>;

// Decoded form content kept for the whole file (a form drawn on every page decodes once), or the
// error its decoding gave.
using FormContent = PdfResult<std::shared_ptr<const std::string>>;
// Decoded form content held for the whole import at most; past it forms decode at each use.
inline constexpr std::uint64_t MAX_CACHED_FORM_BYTES = 64ull << 20;

struct PdfFile {
    std::optional<StandardSecurity> security;
    std::string_view data;  // the caller's buffer, which must outlive the file
    std::unordered_map<std::uint32_t, XrefEntry> xref;
    PdfDict trailer;
    std::unordered_map<std::uint32_t, SharedObject> object_cache;
    std::unordered_map<std::uint32_t, SharedObjectStream> object_stream_cache;
    std::unordered_set<std::uint32_t> loading;
    std::optional<std::unordered_map<std::uint32_t, std::uint64_t>> scan_index;
    int load_depth = 0;
    PdfBudget budget;  // holds the deadline of the import
    // Image XObjects and form content by object number, for every page of the file: an image
    // given by reference converts once (null: it gave no image), a form's content decodes once.
    std::unordered_map<std::uint32_t, SharedImage> image_cache;
    std::unordered_map<std::uint32_t, FormContent> form_cache;
    std::uint64_t cached_form_bytes = 0;

    Clock::time_point deadline() const { return budget.deadline; }
};

struct IndirectObject {
    std::uint32_t number = 0;
    std::int64_t generation = 0;
    PdfObject value;
};

PdfResult<PdfFile> read_xref_and_trailer(std::string_view data, const std::optional<std::string>& password,
                                         Clock::time_point deadline);
// Nothing (no valid section there), the section's trailer dictionary, or an error.
PdfResult<std::optional<PdfDict>> read_xref_section(PdfFile& file, std::int64_t offset);
std::unordered_map<std::uint32_t, std::uint64_t> scan_object_offsets(PdfFile& file);

PdfResult<SharedObject> get_object(PdfFile& file, std::uint32_t number);
PdfResult<SharedObject> load_object_raw(PdfFile& file, std::uint32_t number);
PdfResult<SharedObject> load_object_by_scan(PdfFile& file, std::uint32_t number, bool decrypt);
PdfResult<std::optional<IndirectObject>> read_indirect_object(PdfFile& file, std::uint64_t offset);
bool stream_length_fits(const PdfFile& file, std::uint64_t start, std::int64_t length);
PdfResult<SharedObjectStream> load_object_stream(PdfFile& file, std::uint32_t number);

// ---- Resolution and the page tree -------------------------------------------------------------

inline constexpr int MAX_PAGE_TREE_DEPTH = 64;
inline constexpr std::size_t MAX_PAGES = 5000;

struct PdfPage {
    PdfRect page_box;
    SharedDict dict;       // the leaf page object's own dictionary
    SharedDict resources;  // own or inherited; empty when none
    std::int64_t rotate = 0;
};

// A reference becomes the object it names (Null when it cannot load); any other value a shared copy.
SharedObject resolve_object(PdfFile& file, const PdfObject& object);
// A missing key or an unloadable reference gives Null. With a shared dictionary a direct value is
// shared with it; with a plain one it is copied.
SharedObject dict_get_resolved(PdfFile& file, const PdfDict& dict, std::string_view key);
SharedObject dict_get_resolved(PdfFile& file, const SharedDict& dict, std::string_view key);
// The dictionary of a Dictionary or Stream value, else an empty one.
SharedDict dict_get_dict(PdfFile& file, const PdfDict& dict, std::string_view key);
SharedDict dict_get_dict(PdfFile& file, const SharedDict& dict, std::string_view key);
std::int64_t declared_page_count(PdfFile& file);
PdfResult<std::vector<PdfPage>> collect_pages(PdfFile& file);
PdfResult<std::string> page_content_bytes(PdfFile& file, const PdfPage& page);
PdfResult<DecodedStream> stream_data(PdfFile& file, const PdfObject& object);

// ---- Simple-font encodings and glyph names (fonte/codificacoes.cpp) ----------------------------

// The text of one byte under a built-in encoding; nothing for an unassigned code.
using ByteDecoder = std::optional<std::string_view> (*)(std::uint8_t);
std::optional<std::string_view> decode_standard_byte(std::uint8_t byte);
std::optional<std::string_view> decode_win_ansi_byte(std::uint8_t byte);
std::optional<std::string_view> decode_mac_roman_byte(std::uint8_t byte);
std::optional<std::string_view> decode_pdf_doc_byte(std::uint8_t byte);
// The decoder of an encoding name, matched exactly; null for any other name.
ByteDecoder builtin_encoding_decoder(std::string_view name);

std::optional<std::string> glyph_name_to_unicode(std::string_view name);
std::optional<std::string> compose_accented_glyph_name(std::string_view name);
// Each group of four hexadecimal digits as one 16-bit unit.
std::vector<std::uint16_t> uni_hex_code_units(std::string_view digits);
// UTF-16 units as UTF-8, an unpaired surrogate giving U+FFFD.
std::string utf16_to_utf8(const std::vector<std::uint16_t>& units);

// ---- CMaps (fonte/cmap.cpp) ------------------------------------------------------------------

struct CodespaceRange {
    std::uint64_t byte_count = 0;  // code length in bytes, 1 to 4
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    bool operator==(const CodespaceRange&) const = default;
};

struct CMapTables {
    std::vector<CodespaceRange> codespace_ranges;
    std::unordered_map<std::uint32_t, std::uint32_t> cid_by_code;
    std::unordered_map<std::uint32_t, std::string> text_by_code;
};

inline constexpr std::size_t MAX_CMAP_TOKENS = 2'000'000;
inline constexpr std::uint64_t MAX_CMAP_RANGE = 65'536;  // high - low of one range entry
// Codes one CMap maps in all: the token budget alone still lets ranges insert billions of codes.
inline constexpr std::uint64_t MAX_CMAP_CODES = 1'048'576;

CMapTables parse_cmap(std::string_view data);
std::string decode_cmap_string(std::string_view bytes);
std::vector<std::uint16_t> utf16be_units(std::string_view bytes);

// ---- Fonts (fonte/fonte.cpp, fonte/texto_mostrado.cpp) -------------------------------------------

struct PdfFont {
    std::optional<double> font_matrix_scale;  // Type3 fonts only
    std::string family;
    std::vector<CodespaceRange> codespace_ranges;  // composite fonts only
    std::array<std::optional<std::string>, 256> code_table;
    std::unordered_map<std::uint32_t, std::uint32_t> cid_by_code;
    std::unordered_map<std::uint32_t, std::string> text_by_code;
    std::unordered_map<std::uint32_t, double> widths;  // by code (simple) or CID (composite), thousandths
    double default_width = 0;
    double ascent = 0.75;
    double descent = -0.25;
    bool bold = false;
    bool italic = false;
    bool is_composite = false;
};
using SharedFont = std::shared_ptr<const PdfFont>;

struct BaseFontName {
    std::string family;
    bool bold = false;
    bool italic = false;
};
BaseFontName parse_base_font_name(std::string_view name);
bool is_symbolic_font_name(std::string_view name);
PdfFont standard_pdf_font(std::string_view name);
// Reads a font dictionary; never fails (what it cannot use falls back to defaults). Font programs
// are never read.
PdfFont load_pdf_font(PdfFile& file, const PdfDict& dict);

struct ShownGlyph {
    std::optional<std::string> text;
    double advance = 0;  // text-space advance for a font size of 1
    std::uint32_t code = 0;
    bool is_word_space = false;
};
std::vector<ShownGlyph> decode_pdf_text(const PdfFont& font, std::string_view bytes);
// Helvetica (or Times-Roman) width of an ASCII code 32..126; nothing for other codes.
std::optional<double> standard_ascii_width(std::uint32_t code, bool times);

// ---- Content streams (conteudo/) ----------------------------------------------------------------

// [a b c d e f]: (x, y) maps to (a x + c y + e, b x + d y + f).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    bool operator==(const Matrix&) const = default;
};
// m first, then n.
Matrix multiply_matrices(const Matrix& m, const Matrix& n);

struct PdfPoint {
    double x = 0, y = 0;
};
inline PdfPoint apply_matrix(const Matrix& m, double x, double y) {
    return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

struct GraphicsState {
    std::optional<std::string> fill_color;  // "RRGGBB"; none is the default text colour
    Matrix ctm;
    SharedFont font;
    double font_size = 12;
    double char_spacing = 0;
    double word_spacing = 0;
    double horizontal_scaling = 1;
    double leading = 0;
    double rise = 0;
};

// One shown glyph or one drawn bullet, in page space (y upwards).
struct TextItem {
    std::string text;
    std::optional<std::string> color;
    SharedFont font;
    double x = 0;
    double x_end = 0;
    double y = 0;  // baseline
    double size = 0;
    double ascent = 0.75;
    double descent = -0.25;
};

struct RuleSegment {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const RuleSegment&) const = default;
};

struct PageImage {
    SharedImage image;
    float left = 0, right = 0, top = 0, bottom = 0;
};

inline constexpr std::size_t MAX_SAVED_STATES = 256;
inline constexpr std::size_t MAX_OPERANDS = 4096;
inline constexpr std::size_t MAX_BULLETS = 5000;
inline constexpr std::size_t MAX_RULES = 200'000;
inline constexpr std::uint64_t MAX_OPERATORS_PER_PAGE = 5'000'000;
inline constexpr unsigned MAX_FORM_DEPTH = 11;
inline constexpr std::size_t MAX_TEXT_ITEMS = 20'000'000;

struct PageCounters {
    std::uint64_t glyph_count = 0;
    std::uint64_t unmapped_glyph_count = 0;
    std::uint64_t rotated_glyph_count = 0;
    std::uint64_t skipped_image_count = 0;
};

// What one page's content streams produce; one per page, shared by the nested form runs.
struct PageCollector {
    explicit PageCollector(PdfFile& f) : file(f) {}
    PdfFile& file;
    std::vector<TextItem> text_items;
    std::vector<TextItem> bullets;
    std::vector<RuleSegment> rules;
    std::vector<PageImage> images;
    std::vector<std::pair<PdfPoint, PdfPoint>> path_segments;
    std::vector<PdfRect> path_rects;
    std::optional<PdfRect> path_bbox;
    PdfPoint current_point;
    PdfPoint subpath_start;
    bool path_has_curve = false;
    std::unordered_map<std::string, SharedFont> font_cache;
    std::unordered_set<std::uint32_t> forms_in_progress;
    PageCounters counters;
    std::uint64_t operator_count = 0;
    SharedFont bullet_font;  // the standard Helvetica of drawn bullets, made at the first one
    // What the page's items charged to the import's object budget; given back when the page's
    // items are released, so that the budget measures what the import holds.
    std::uint64_t charged_items = 0;
    std::uint64_t charged_item_bytes = 0;
};

PdfResult<void> run_content_stream(PageCollector& collector, std::string_view content, const SharedDict& resources,
                                   GraphicsState state, unsigned depth);
SharedFont select_font(PageCollector& collector, const SharedDict& resources, std::string_view name);
// Fails only when the import's object budget is spent by the page's items.
PdfResult<void> show_text(PageCollector& collector, const GraphicsState& state, Matrix& text_matrix,
                          std::string_view bytes);
// The TJ operator: strings shown, numbers moving the text matrix, wide gaps becoming spaces.
PdfResult<void> show_text_array(PageCollector& collector, const GraphicsState& state, Matrix& text_matrix,
                     const PdfObject::Array& elements);

// ---- Images (conteudo/imagens.cpp) ---------------------------------------------------------------

struct ImageColorSpace {
    unsigned components = 0;       // per pixel in the data: 1, 3 or 4; 1 for an indexed space
    unsigned base_components = 0;  // indexed: size of one palette entry
    std::optional<std::string> palette;
};

inline constexpr std::uint32_t MAX_IMAGE_SIDE = 1'048'576;
inline constexpr std::uint64_t MAX_IMAGE_PIXELS = 40'000'000;
// Levels of Indexed spaces followed through their bases: two objects naming each other as base
// would otherwise recurse without end, since cached objects do not pass the loading guard.
inline constexpr int MAX_COLOR_SPACE_DEPTH = 2;

std::optional<ImageColorSpace> resolve_image_color_space(PdfFile& file, const PdfObject& color_space);
std::optional<ConvertedImage> read_image_xobject(PdfFile& file, const PdfObject& image);
std::array<std::uint8_t, 3> pixel_to_rgb(std::string_view components, std::size_t count);
// 8-bit samples of n components per pixel as RGB bytes, three per pixel.
std::string collect_rgb_samples(std::string_view samples, std::size_t n);
std::optional<std::string> encode_rgb_png(std::string_view rgb, std::uint32_t width, std::uint32_t height);

// ---- Page content (conteudo/pagina.cpp) ------------------------------------------------------------

// In points from the top-left corner of the page box, y downwards.
struct PdfTextRun {
    std::string text;
    std::string font_name;
    std::optional<std::string> color;
    float left = 0, right = 0, top = 0, baseline = 0, bottom = 0, size = 0;
    bool bold = false;
    bool italic = false;
};

struct PdfPageContent {
    std::vector<PdfTextRun> runs;
    std::vector<RuleSegment> rules;
    std::vector<PageImage> images;
    std::array<float, 2> page_size{0, 0};
};

struct BuiltPage {
    PdfPageContent content;
    PageCounters counters;
};

// The bullets that line up with a run, taking its baseline and size, in the bullets' order.
std::vector<TextItem> match_bullets(const std::vector<TextItem>& bullets, const std::vector<TextItem>& runs);
// Glyph items merged into runs (one pass, at most one open run).
std::vector<TextItem> merge_glyph_items(const std::vector<TextItem>& items);
// Runs repeated (same text, within 1.5 points) among the last eight kept ones are dropped.
std::vector<TextItem> drop_overprinted(std::vector<TextItem> runs);
PdfResult<BuiltPage> build_page_content(PdfFile& file, const PdfPage& page);

}  // namespace ondrel::docs::pdf
