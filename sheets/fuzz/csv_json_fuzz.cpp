// Any bytes through the CSV and JSON readers of the spreadsheet: decoding in both encodings, the
// record reader under every delimiter, the sheet import, the streaming decoder in small chunks
// against the whole-text decoder, and the JSON import. A sheet the CSV import made must export
// and import back to the same values; nothing may crash, overrun or loop.
#include "core/text/utf8.hpp"
#include "sheets/csv_import.hpp"
#include "sheets/json_import.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ondrel::sheets;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

const CellValue& value_at(const Sheet& sheet, std::size_t r, std::size_t c) {
    static const CellValue kEmpty;
    const Cell* cell = cell_at(sheet, r, c);
    return cell != nullptr ? cell->value : kEmpty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool legacy : {false, true}) {
        const std::string text = decode_csv_text(bytes, legacy);
        // Chunks of 7 bytes decode to the text of one piece (no mark sniffing on either side but
        // the UTF-8 one, which both honour).
        if (!bytes.starts_with("\xFE\xFF") && !bytes.starts_with("\xFF\xFE")) {
            CsvStreamDecoder decoder(legacy ? CsvStreamDecoder::Encoding::windows_1252 : CsvStreamDecoder::Encoding::utf_8, true);
            std::string streamed;
            for (std::size_t at = 0; at < bytes.size(); at += 7) decoder.decode(bytes.substr(at, 7), false, streamed);
            decoder.decode({}, true, streamed);
            check(streamed == text);
        }
        for (const char32_t delimiter : {U',', U';', U'\t', U'|'}) {
            CsvImportOptions options;
            options.delimiter = delimiter;
            auto sheet = import_csv(text, options);
            if (!sheet) continue;
            // The export writes numbers with a full stop: only sheets read that way must come back.
            if (csv_decimal_separator(options) != U'.') continue;
            const std::string csv = sheet_to_csv(*sheet, delimiter);
            auto back = import_csv(csv, options);
            // A sheet of one blank row writes the empty text, which reads as no CSV at all.
            check(back.has_value() || csv.empty());
            if (!back) continue;
            const std::size_t rows = sheet->rows.size();
            for (std::size_t r = 0; r < rows; ++r) {
                for (std::size_t c = 0; c < sheet->max_col; ++c) check(value_at(*sheet, r, c) == value_at(*back, r, c));
            }
        }
    }
    (void)json_to_sheet(ondrel::text::to_utf8_lossy(bytes), "", 1000);
    return 0;
}
