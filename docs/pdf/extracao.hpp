#pragma once
// Page extraction, the first step of a PDF import: the file opened under the import's limits,
// every page interpreted into positioned text, rules and images, the refusal of files without real
// text, and the notes the user is shown afterwards. The parsed file structure lives only inside the
// call; the pages keep their converted images until the document is assembled (their bytes were
// counted against the import's budget while the pages were read).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/pdf/tipos.hpp"

namespace ondrel::docs::pdf {

// The import stops converting beyond this size, before parsing anything.
inline constexpr std::size_t MAX_IMPORT_FILE_BYTES = 314'572'800;
// Fewer meaningful characters than this in all pages: the file is taken for a scanned image.
inline constexpr std::size_t MIN_MEANINGFUL_CHARACTERS = 8;

struct ImportNote {
    enum class Kind : std::uint8_t { FonteSemUnicode, ImagensIgnoradas, PaginasSemTexto, PaginasCortadas };
    Kind kind = Kind::FonteSemUnicode;
    std::uint64_t quantidade = 0;   // ImagensIgnoradas, PaginasSemTexto
    std::uint64_t convertidas = 0;  // PaginasCortadas
    std::uint64_t total = 0;        // PaginasCortadas

    // The tag the import command writes for the front end ("fonte_sem_unicode", ...).
    std::string_view tipo() const;
    bool operator==(const ImportNote&) const = default;
};

struct ImportedPages {
    std::vector<PdfPageContent> pages;  // one per page of the page list, in document order
    std::vector<ImportNote> notes;      // at most one of each kind, in the order of `Kind`
};

// Called with (pages done, total pages) after each page is stored.
using ProgressReporter = std::function<void(std::size_t, std::size_t)>;

PdfResult<ImportedPages> open_pdf_document(std::string_view data, const std::optional<std::string>& password,
                                           Clock::time_point deadline, const ProgressReporter& progress);

// Characters of the fragments that are neither white space nor U+FFFD, counted up to `enough`.
std::size_t count_meaningful_characters(const std::vector<PdfPageContent>& pages, std::size_t enough);

// Whether so many glyphs lacked a Unicode mapping that the user should be told: more than 19, or
// at least one in fifty.
bool notable_unmapped_glyphs(std::uint64_t unmapped, std::uint64_t glyphs);

}  // namespace ondrel::docs::pdf
