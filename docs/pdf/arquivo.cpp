// Opening a PDF file: the header, the cross-reference chain from "startxref" (classic tables,
// cross-reference streams, hybrid files), the merged trailer, the rebuild by scanning when that
// data is missing or broken, the catalogue, and the encryption setup. Then loading objects by
// number through the caches, object streams and the scan index.
//
// Faults in the cross-reference data never fail the open: they lead to the rebuild. Every walk is
// bounded: 512 sections, MAX_XREF_ENTRIES entries, MAX_LOAD_DEPTH nested loads, and the import's
// deadline and budgets (checked while objects load and while streams decode).
#include "docs/pdf/tipos.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ondrel::docs::pdf {

std::vector<std::uint8_t> collect_xref_widths(const PdfObject::Array& elements) {
    std::vector<std::uint8_t> widths;
    widths.reserve(elements.size());
    for (const auto& element : elements) {
        const std::int64_t w = as_integer(element).value_or(0);
        widths.push_back(static_cast<std::uint8_t>(w < 1 ? 0 : w > 7 ? 8 : w));
    }
    return widths;
}

std::vector<std::int64_t> collect_index_numbers(const PdfObject::Array& elements) {
    std::vector<std::int64_t> numbers;
    for (const auto& element : elements) {
        if (auto n = as_integer(element)) numbers.push_back(*n);
    }
    return numbers;
}

namespace {

constexpr std::size_t kMaxSections = 512;

bool is_pdf_white(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

PdfLexer lexer_at(PdfFile& file, std::uint64_t offset) {
    return PdfLexer{file.data, static_cast<std::size_t>(std::min<std::uint64_t>(offset, file.data.size())), &file.budget};
}

std::optional<std::int64_t> dict_number(const PdfDict& dict, std::string_view key) {
    const PdfObject* value = dict.get(key);
    return value ? as_integer(*value) : std::nullopt;
}

void add_entry(PdfFile& file, std::uint32_t number, XrefEntry entry) { file.xref.try_emplace(number, entry); }

// Classic table after the keyword "xref".
PdfResult<std::optional<PdfDict>> read_classic_table(PdfFile& file, PdfLexer& lx) {
    using K = PdfToken::Kind;
    for (;;) {
        PdfToken t = next_token(lx);
        if (t.kind == K::Integer) {
            const PdfToken count = next_token(lx);
            if (count.kind != K::Integer) return std::nullopt;
            if (t.integer < 0 || count.integer < 0 || static_cast<std::uint64_t>(count.integer) > MAX_XREF_ENTRIES) {
                return std::nullopt;
            }
            for (std::int64_t i = 0; i < count.integer; ++i) {
                const PdfToken a = next_token(lx);
                const PdfToken b = next_token(lx);
                const PdfToken kw = next_token(lx);
                auto is_number = [](const PdfToken& x) { return x.kind == K::Integer || x.kind == K::Real; };
                if (!is_number(a) || !is_number(b) || kw.kind != K::Keyword) return std::nullopt;
                if (kw.bytes != "n") continue;
                const std::int64_t offset =
                    a.kind == K::Integer ? a.integer : as_integer(PdfObject{a.real}).value_or(0);
                if (offset <= 0) continue;
                const auto number = static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.integer) + static_cast<std::uint64_t>(i));
                add_entry(file, number, XrefEntry{XrefEntry::Kind::Offset, static_cast<std::uint64_t>(offset), 0, 0});
            }
            if (file.xref.size() > MAX_XREF_ENTRIES) return std::unexpected(PdfError::grande_demais());
            continue;
        }
        if (t.is_keyword("trailer")) {
            if (next_token(lx).kind != K::DictOpen) return std::nullopt;
            auto dict = parse_pdf_dictionary(lx, 1);
            if (!dict) return std::unexpected(dict.error());
            return std::optional<PdfDict>(std::move(*dict));
        }
        return std::nullopt;
    }
}

std::uint64_t read_be(const unsigned char* p, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
}

PdfResult<std::optional<PdfDict>> read_xref_stream(PdfFile& file, std::uint64_t offset) {
    auto read = read_indirect_object(file, offset);
    if (!read) return std::unexpected(read.error());
    if (!*read) return std::nullopt;
    const PdfStream* stream = (*read)->value.as_stream();
    if (!stream) return std::nullopt;
    const PdfObject* type = stream->dict.get("Type");
    if (!type || !type->is_name("XRef")) return std::nullopt;
    auto decoded = decode_stream_filters(stream->dict, stream->data, &file.budget);
    if (!decoded) return std::unexpected(decoded.error());

    const PdfObject* w_value = stream->dict.get("W");
    const auto* w_array = w_value ? w_value->as_array() : nullptr;
    const auto widths = w_array ? collect_xref_widths(*w_array) : std::vector<std::uint8_t>{};
    if (widths.size() < 3) return std::nullopt;
    const std::size_t entry_width = std::size_t{widths[0]} + widths[1] + widths[2];
    if (entry_width == 0) return std::nullopt;
    const std::int64_t size = std::max<std::int64_t>(dict_number(stream->dict, "Size").value_or(0), 0);

    std::vector<std::int64_t> index;
    const PdfObject* index_value = stream->dict.get("Index");
    if (const auto* index_array = index_value ? index_value->as_array() : nullptr) {
        index = collect_index_numbers(*index_array);
    } else {
        index = {0, size};
    }
    if (index.size() % 2 == 1) index.push_back(0);

    const std::string& data = decoded->data;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t pos = 0;
    for (std::size_t k = 0; k < index.size(); k += 2) {
        const std::int64_t first = std::max<std::int64_t>(index[k], 0);
        const std::int64_t count = std::max<std::int64_t>(index[k + 1], 0);
        if (static_cast<std::uint64_t>(count) > MAX_XREF_ENTRIES) return std::unexpected(PdfError::grande_demais());
        for (std::int64_t i = 0; i < count; ++i) {
            if (data.size() - pos < entry_width) return std::optional<PdfDict>(stream->dict);
            const std::uint64_t type_field = widths[0] ? read_be(bytes + pos, widths[0]) : 1;
            const std::uint64_t second = read_be(bytes + pos + widths[0], widths[1]);
            const std::uint64_t third = read_be(bytes + pos + widths[0] + widths[1], widths[2]);
            pos += entry_width;
            const auto number = static_cast<std::uint32_t>(static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(i));
            if (type_field == 1 && second != 0) {
                add_entry(file, number, XrefEntry{XrefEntry::Kind::Offset, second, 0, 0});
            } else if (type_field == 2) {
                add_entry(file, number,
                          XrefEntry{XrefEntry::Kind::Compressed, 0, static_cast<std::uint32_t>(second),
                                    static_cast<std::uint32_t>(third)});
            }
            // Checked inside the loop so that a huge stream never builds a huge map first.
            if (file.xref.size() > MAX_XREF_ENTRIES) return std::unexpected(PdfError::grande_demais());
        }
    }
    return std::optional<PdfDict>(stream->dict);
}

// The union of dictionaries given oldest first: of a key in several, the newest value. Built in
// one sort, since a hostile chain of 512 trailers with many keys each would make key-by-key
// insertion quadratic.
PdfDict merge_newest_last(std::vector<PdfDict> dicts) {
    std::vector<PdfDictEntry> entries;
    for (auto& dict : dicts) {
        for (auto& entry : dict.entries()) entries.push_back(std::move(entry));
    }
    return PdfDict::from_entries(std::move(entries));
}

// The cross-reference chain from "startxref", with each section's trailer dictionary, newest
// first. False when the file needs the rebuild.
bool walk_xref_chain(PdfFile& file, std::vector<PdfDict>& trailers) {
    const std::string_view data = file.data;
    const std::size_t window_start = data.size() > 2048 ? data.size() - 2048 : 0;
    const std::size_t at = data.substr(window_start).rfind("startxref");
    if (at == std::string_view::npos) return false;
    PdfLexer lx = lexer_at(file, window_start + at + 9);
    const PdfToken start = next_token(lx);
    if (start.kind != PdfToken::Kind::Integer) return false;

    std::unordered_set<std::int64_t> visited;
    std::int64_t offset = start.integer;
    bool first = true;
    const auto length = static_cast<std::int64_t>(data.size());
    for (;;) {
        if (offset < 0 || offset >= length || !visited.insert(offset).second || visited.size() > kMaxSections) {
            if (first) return false;
            break;
        }
        auto section = read_xref_section(file, offset);
        if (!section) return false;
        if (!*section) {
            if (first) return false;
            break;
        }
        const PdfDict& dict = **section;
        if (auto stm = dict_number(dict, "XRefStm"); stm && *stm >= 0 && *stm < length && visited.insert(*stm).second) {
            if (!read_xref_section(file, *stm)) return false;
        }
        const auto prev = dict_number(dict, "Prev");
        trailers.push_back(std::move(**section));
        if (!prev) break;
        offset = *prev;
        first = false;
    }
    return true;
}

PdfResult<void> rebuild(PdfFile& file) {
    const auto index = scan_object_offsets(file);
    file.xref.clear();
    for (const auto& [number, offset] : index) {
        file.xref[number] = XrefEntry{XrefEntry::Kind::Offset, offset, 0, 0};
    }

    // Trailers anywhere in the file, over what the chain gathered; the last one wins key by key.
    const std::string_view data = file.data;
    std::vector<PdfDict> trailers{std::move(file.trailer)};
    for (std::size_t at = data.find("trailer"); at != std::string_view::npos; at = data.find("trailer", at + 7)) {
        PdfLexer lx = lexer_at(file, at + 7);
        if (next_token(lx).kind != PdfToken::Kind::DictOpen) continue;
        auto dict = parse_pdf_dictionary(lx, 1);
        if (dict) trailers.push_back(std::move(*dict));
    }
    file.trailer = merge_newest_last(std::move(trailers));

    for (const auto& [number, offset] : index) {
        if (auto ok = file.budget.check_deadline(); !ok) return ok;
        auto object = load_object_raw(file, number);
        if (!object) {
            if (file.budget.exhausted) return std::unexpected(object.error());
            continue;
        }
        const PdfStream* stream = (*object)->as_stream();
        if (!stream) continue;
        const PdfObject* type = stream->dict.get("Type");
        if (type && type->is_name("ObjStm")) {
            auto objects = load_object_stream(file, number);
            if (!objects) {
                if (file.budget.exhausted) return std::unexpected(objects.error());
                continue;
            }
            for (std::size_t i = 0; i < (*objects)->objects.size(); ++i) {
                add_entry(file, (*objects)->objects[i].first,
                          XrefEntry{XrefEntry::Kind::Compressed, 0, number, static_cast<std::uint32_t>(i)});
            }
        } else if (type && type->is_name("XRef")) {
            for (std::string_view key : {"Root", "Encrypt", "ID", "Info"}) {
                const PdfObject* value = stream->dict.get(key);
                if (value && !file.trailer.contains(key)) file.trailer.set(std::string(key), *value);
            }
        }
    }
    return {};
}

PdfResult<void> find_catalogue(PdfFile& file) {
    if (!file.trailer.contains("Root")) {
        std::vector<std::uint32_t> numbers;
        numbers.reserve(file.xref.size());
        for (const auto& [number, entry] : file.xref) numbers.push_back(number);
        for (const std::uint32_t number : numbers) {
            auto object = get_object(file, number);
            if (!object) {
                if (object.error().kind() == PdfError::Kind::TempoEsgotado || file.budget.exhausted) {
                    return std::unexpected(object.error());
                }
                continue;
            }
            const PdfDict* dict = (*object)->dict_or_stream_dict();
            const PdfObject* type = dict ? dict->get("Type") : nullptr;
            if (type && type->is_name("Catalog")) {
                file.trailer.set("Root", PdfObject{ObjRef{number, 0}});
                break;
            }
        }
    }
    if (!file.trailer.contains("Root")) {
        return std::unexpected(PdfError::malformado("o catálogo do documento não foi encontrado"));
    }
    file.object_cache.clear();
    return {};
}

PdfResult<void> setup_encryption(PdfFile& file, const std::optional<std::string>& password) {
    const PdfObject* encrypt = file.trailer.get("Encrypt");
    if (!encrypt) return {};
    PdfDict dict;
    if (const auto* direct = encrypt->as_dict()) {
        dict = *direct;
    } else if (const auto* ref = encrypt->as_ref()) {
        auto loaded = load_object_raw(file, ref->number);
        if (!loaded) return std::unexpected(loaded.error());
        if (const PdfDict* d = (*loaded)->dict_or_stream_dict()) dict = *d;
    }
    std::string id;
    if (const PdfObject* id_value = file.trailer.get("ID")) {
        if (const auto* array = id_value->as_array(); array && !array->empty()) {
            if (const auto* bytes = array->front().as_string()) id = *bytes;
        }
    }
    auto security = setup_standard_decryption(dict, id, password);
    if (!security) return std::unexpected(security.error());
    file.security = std::move(*security);
    file.object_cache.clear();
    file.object_stream_cache.clear();
    return {};
}

// Counts one level of nested loading for as long as it lives.
class LoadDepth {
public:
    explicit LoadDepth(PdfFile& file) : file_(file) { ++file_.load_depth; }
    ~LoadDepth() { --file_.load_depth; }
    LoadDepth(const LoadDepth&) = delete;
    LoadDepth& operator=(const LoadDepth&) = delete;

private:
    PdfFile& file_;
};

SharedObject decrypted(const PdfFile& file, IndirectObject object) {
    if (file.security) {
        object.value = decrypt_object(std::move(object.value), *file.security, object.number,
                                      static_cast<std::uint16_t>(object.generation), 0);
    }
    return std::make_shared<const PdfObject>(std::move(object.value));
}

}  // namespace

PdfResult<std::optional<PdfDict>> read_xref_section(PdfFile& file, std::int64_t offset) {
    if (offset < 0) return std::nullopt;
    PdfLexer lx = lexer_at(file, static_cast<std::uint64_t>(offset));
    const PdfToken t = next_token(lx);
    if (t.is_keyword("xref")) return read_classic_table(file, lx);
    return read_xref_stream(file, static_cast<std::uint64_t>(offset));
}

std::unordered_map<std::uint32_t, std::uint64_t> scan_object_offsets(PdfFile& file) {
    if (file.scan_index) return *file.scan_index;
    std::unordered_map<std::uint32_t, std::uint64_t> index;
    const std::string_view d = file.data;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(d[i]); };
    for (std::size_t p = d.find("obj"); p != std::string_view::npos; p = d.find("obj", p + 3)) {
        if (p == 0) continue;
        std::size_t i = p;
        while (i > 0 && is_pdf_white(byte(i - 1))) --i;
        const std::size_t gen_end = i;
        while (i > 0 && is_ascii_digit(byte(i - 1))) --i;
        if (i == gen_end) continue;
        while (i > 0 && is_pdf_white(byte(i - 1))) --i;
        const std::size_t num_end = i;
        while (i > 0 && is_ascii_digit(byte(i - 1))) --i;
        if (i == num_end) continue;
        if (i > 0) {
            const unsigned char before = byte(i - 1);
            if (!(is_pdf_white(before) || before == ')' || before == '>' || before == ']')) continue;
        }
        std::uint64_t number = 0;
        bool fits = true;
        for (std::size_t k = i; k < num_end && fits; ++k) {
            number = number * 10 + (byte(k) - '0');
            fits = number <= std::numeric_limits<std::uint32_t>::max();
        }
        if (!fits) continue;
        index[static_cast<std::uint32_t>(number)] = i;
        if (index.size() > MAX_XREF_ENTRIES) break;
    }
    file.scan_index = index;
    return index;
}

bool stream_length_fits(const PdfFile& file, std::uint64_t start, std::int64_t length) {
    if (length < 0 || start > file.data.size() || static_cast<std::uint64_t>(length) > file.data.size() - start) {
        return false;
    }
    std::size_t i = static_cast<std::size_t>(start + static_cast<std::uint64_t>(length));
    while (i < file.data.size() && is_pdf_white(static_cast<unsigned char>(file.data[i]))) ++i;
    return file.data.substr(i, 9) == "endstream";
}

PdfResult<std::optional<IndirectObject>> read_indirect_object(PdfFile& file, std::uint64_t offset) {
    using K = PdfToken::Kind;
    if (offset >= file.data.size()) return std::nullopt;
    PdfLexer lx = lexer_at(file, offset);
    const PdfToken number = next_token(lx);
    const PdfToken generation = next_token(lx);
    const PdfToken obj = next_token(lx);
    if (number.kind != K::Integer || number.integer < 0 || generation.kind != K::Integer || !obj.is_keyword("obj")) {
        return std::nullopt;
    }
    IndirectObject result;
    result.number = static_cast<std::uint32_t>(number.integer);
    result.generation = generation.integer;
    auto value = parse_object(lx, next_token(lx), 0);
    if (!value) return std::unexpected(value.error());
    result.value = std::move(*value);
    const PdfDict* dict = result.value.as_dict();
    if (!dict) return result;
    if (!next_token(lx).is_keyword("stream")) return result;

    const std::string_view d = file.data;
    std::size_t start = lx.pos;
    if (start < d.size() && d[start] == '\r') ++start;
    if (start < d.size() && d[start] == '\n') ++start;

    std::optional<std::int64_t> length;
    if (const PdfObject* len = dict->get("Length")) {
        if (const auto* n = len->as_int()) {
            length = *n;
        } else if (const auto* ref = len->as_ref(); ref && ref->number != result.number) {
            if (auto loaded = get_object(file, ref->number)) {
                if ((*loaded)->as_int() || (*loaded)->as_real()) length = as_integer(**loaded);
            }
        }
    }
    std::string_view bytes;
    if (length && stream_length_fits(file, start, *length)) {
        bytes = d.substr(start, static_cast<std::size_t>(*length));
    } else {
        const std::size_t end = find_endstream(d, start).value_or(d.size());
        bytes = d.substr(std::min(start, d.size()), end > start ? end - start : 0);
        if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
        if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    }
    PdfDict stream_dict = std::move(*std::get_if<PdfDict>(&result.value.value));
    result.value = PdfObject{PdfStream{std::move(stream_dict), std::string(bytes)}};
    return result;
}

PdfResult<SharedObject> load_object_by_scan(PdfFile& file, std::uint32_t number, bool decrypt) {
    const auto index = [&]() -> std::optional<std::uint64_t> {
        if (!file.scan_index) scan_object_offsets(file);
        auto it = file.scan_index->find(number);
        if (it == file.scan_index->end()) return std::nullopt;
        return it->second;
    }();
    if (!index) return shared_null();
    auto read = read_indirect_object(file, *index);
    if (!read) return std::unexpected(read.error());
    if (!*read || (*read)->number != number) return shared_null();
    if (decrypt) return decrypted(file, std::move(**read));
    return std::make_shared<const PdfObject>(std::move((*read)->value));
}

PdfResult<SharedObject> load_object_raw(PdfFile& file, std::uint32_t number) {
    const auto it = file.xref.find(number);
    if (it == file.xref.end()) return load_object_by_scan(file, number, false);
    const XrefEntry entry = it->second;
    if (entry.kind == XrefEntry::Kind::Compressed) {
        auto objects = load_object_stream(file, entry.stream);
        if (!objects) return std::unexpected(objects.error());
        const auto& list = (*objects)->objects;
        if (entry.index < list.size() && list[entry.index].first == number) {
            return std::make_shared<const PdfObject>(list[entry.index].second);
        }
        for (const auto& [n, object] : list) {
            if (n == number) return std::make_shared<const PdfObject>(object);
        }
        return shared_null();
    }
    auto read = read_indirect_object(file, entry.offset);
    if (!read) return std::unexpected(read.error());
    if (*read && (*read)->number == number) return std::make_shared<const PdfObject>(std::move((*read)->value));
    return load_object_by_scan(file, number, false);
}

PdfResult<SharedObject> get_object(PdfFile& file, std::uint32_t number) {
    if (auto it = file.object_cache.find(number); it != file.object_cache.end()) return it->second;
    if (file.budget.exhausted) return std::unexpected(PdfError::grande_demais());
    if (auto ok = file.budget.check_deadline(); !ok) return std::unexpected(ok.error());
    if (file.load_depth >= MAX_LOAD_DEPTH) return shared_null();
    if (!file.loading.insert(number).second) return shared_null();
    const LoadDepth depth(file);
    auto loaded = [&]() -> PdfResult<SharedObject> {
        const auto it = file.xref.find(number);
        if (it == file.xref.end()) return load_object_by_scan(file, number, true);
        if (it->second.kind == XrefEntry::Kind::Compressed) return load_object_raw(file, number);
        auto read = read_indirect_object(file, it->second.offset);
        if (!read) return std::unexpected(read.error());
        if (!*read || (*read)->number != number) return load_object_by_scan(file, number, true);
        return decrypted(file, std::move(**read));
    }();
    file.loading.erase(number);
    if (!loaded) return loaded;
    file.object_cache[number] = *loaded;
    return loaded;
}

PdfResult<SharedObjectStream> load_object_stream(PdfFile& file, std::uint32_t number) {
    if (auto it = file.object_stream_cache.find(number); it != file.object_stream_cache.end()) return it->second;
    if (file.load_depth >= MAX_LOAD_DEPTH || !file.loading.insert(number).second) {
        return std::make_shared<const ObjectStream>();
    }
    const LoadDepth depth(file);
    auto loaded = [&]() -> PdfResult<SharedObjectStream> {
        auto empty = std::make_shared<const ObjectStream>();
        const auto it = file.xref.find(number);
        if (it == file.xref.end() || it->second.kind != XrefEntry::Kind::Offset) return empty;
        auto read = read_indirect_object(file, it->second.offset);
        if (!read) return std::unexpected(read.error());
        if (!*read) return empty;
        const SharedObject object = decrypted(file, std::move(**read));
        const PdfStream* stream = object->as_stream();
        if (!stream) return empty;
        auto decoded = decode_stream_filters(stream->dict, stream->data, &file.budget);
        if (!decoded) return std::unexpected(decoded.error());
        const std::int64_t n = std::clamp<std::int64_t>(dict_number(stream->dict, "N").value_or(0), 0, 1'000'000);
        const std::int64_t first = std::max<std::int64_t>(dict_number(stream->dict, "First").value_or(0), 0);

        const std::string& data = decoded->data;
        PdfLexer lx{data, 0, &file.budget};
        std::vector<std::pair<std::uint32_t, std::uint64_t>> header;
        auto header_number = [](const PdfToken& t) -> std::optional<std::uint64_t> {
            if (t.kind == PdfToken::Kind::Integer) return static_cast<std::uint64_t>(std::max<std::int64_t>(t.integer, 0));
            if (t.kind == PdfToken::Kind::Real) {
                return static_cast<std::uint64_t>(std::max<std::int64_t>(as_integer(PdfObject{t.real}).value_or(0), 0));
            }
            return std::nullopt;
        };
        for (std::int64_t i = 0; i < n; ++i) {
            const auto a = header_number(next_token(lx));
            const auto b = header_number(next_token(lx));
            if (!a || !b) break;
            header.emplace_back(static_cast<std::uint32_t>(*a), *b);
        }
        auto result = std::make_shared<ObjectStream>();
        result->objects.reserve(header.size());
        for (const auto& [object_number, offset] : header) {
            const std::uint64_t at = static_cast<std::uint64_t>(first) + offset < offset
                                         ? std::numeric_limits<std::uint64_t>::max()
                                         : static_cast<std::uint64_t>(first) + offset;
            lx.pos = static_cast<std::size_t>(std::min<std::uint64_t>(at, data.size()));
            auto value = parse_object(lx, next_token(lx), 0);
            if (!value && file.budget.exhausted) return std::unexpected(value.error());
            result->objects.emplace_back(object_number, value ? std::move(*value) : PdfObject{});
        }
        return SharedObjectStream(std::move(result));
    }();
    file.loading.erase(number);
    if (!loaded) return loaded;
    file.object_stream_cache[number] = *loaded;
    return loaded;
}

PdfResult<PdfFile> read_xref_and_trailer(std::string_view data, const std::optional<std::string>& password,
                                         Clock::time_point deadline) {
    if (data.substr(0, 1024).find("%PDF-") == std::string_view::npos) return std::unexpected(PdfError::nao_e_pdf());
    PdfFile file;
    file.data = data;
    file.budget.deadline = deadline;
    std::vector<PdfDict> trailers;
    const bool chained = walk_xref_chain(file, trailers);
    // Newer sections win: merged oldest first, so that the newest value of a key comes last. What
    // was gathered stays when the file is rebuilt.
    std::reverse(trailers.begin(), trailers.end());
    file.trailer = merge_newest_last(std::move(trailers));
    if (!chained || !file.trailer.contains("Root")) {
        if (file.budget.exhausted) return std::unexpected(PdfError::grande_demais());
        if (auto ok = rebuild(file); !ok) return std::unexpected(ok.error());
        if (auto ok = find_catalogue(file); !ok) return std::unexpected(ok.error());
    }
    if (auto ok = setup_encryption(file, password); !ok) return std::unexpected(ok.error());
    if (file.budget.exhausted) return std::unexpected(PdfError::grande_demais());
    return file;
}

}  // namespace ondrel::docs::pdf
