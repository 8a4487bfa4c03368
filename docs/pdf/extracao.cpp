// Page extraction for import: the import's limits (file size, deadline before and after every
// page, the 5000-page cut), one interpreted page per page entry even when a page fails, so that
// page numbers stay aligned with the file, the refusal of files without real text, and the notes.
#include "docs/pdf/extracao.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"

namespace ondrel::docs::pdf {

std::string_view ImportNote::tipo() const {
    switch (kind) {
        case Kind::FonteSemUnicode: return "fonte_sem_unicode";
        case Kind::ImagensIgnoradas: return "imagens_ignoradas";
        case Kind::PaginasSemTexto: return "paginas_sem_texto";
        case Kind::PaginasCortadas: return "paginas_cortadas";
    }
    return {};
}

std::size_t count_meaningful_characters(const std::vector<PdfPageContent>& pages, std::size_t enough) {
    std::size_t count = 0;
    for (const PdfPageContent& page : pages) {
        for (const PdfTextRun& run : page.runs) {
            for (std::size_t at = 0; at < run.text.size();) {
                const char32_t c = text::next_code_point(run.text, at);
                if (text::is_white_space(c) || c == 0xFFFD) continue;
                if (++count >= enough) return count;
            }
        }
    }
    return count;
}

bool notable_unmapped_glyphs(std::uint64_t unmapped, std::uint64_t glyphs) {
    if (unmapped == 0) return false;
    // 50 × unmapped cannot overflow: no import shows 2^58 glyphs.
    return unmapped > 19 || unmapped * 50 >= std::max<std::uint64_t>(glyphs, 1);
}

PdfResult<ImportedPages> open_pdf_document(std::string_view data, const std::optional<std::string>& password,
                                           Clock::time_point deadline, const ProgressReporter& progress) {
    if (data.size() > MAX_IMPORT_FILE_BYTES) return std::unexpected(PdfError::grande_demais());
    auto file = read_xref_and_trailer(data, password, deadline);
    if (!file) return std::unexpected(file.error());
    auto entries = collect_pages(*file);
    if (!entries) return std::unexpected(entries.error());
    if (entries->empty()) return std::unexpected(PdfError::malformado("o PDF não tem páginas"));

    std::optional<ImportNote> cut;
    if (entries->size() >= MAX_PAGES) {
        const auto declared = static_cast<std::uint64_t>(std::max<std::int64_t>(declared_page_count(*file), 0));
        if (declared > entries->size()) {
            cut = ImportNote{
                .kind = ImportNote::Kind::PaginasCortadas, .convertidas = entries->size(), .total = declared};
        }
    }

    ImportedPages imported;
    imported.pages.reserve(entries->size());
    PageCounters totals;
    std::uint64_t pages_without_text = 0;
    for (const PdfPage& entry : *entries) {
        if (auto ok = file->budget.check_deadline(); !ok) return std::unexpected(ok.error());
        auto built = build_page_content(*file, entry);
        if (!built) {
            // The import's own memory budget is spent: every later page would come out empty, and the
            // document would silently lose the rest of the file. That ends the import instead.
            if (file->budget.exhausted) return std::unexpected(PdfError::grande_demais());
            BuiltPage empty;
            if (built.error().kind() != PdfError::Kind::TempoEsgotado) {
                const PdfRect& box = entry.page_box;
                empty.content.page_size = {static_cast<float>(box.x1 - box.x0), static_cast<float>(box.y1 - box.y0)};
            }
            built = std::move(empty);
        }
        if (auto ok = file->budget.check_deadline(); !ok) return std::unexpected(ok.error());
        totals.glyph_count += built->counters.glyph_count;
        totals.unmapped_glyph_count += built->counters.unmapped_glyph_count;
        totals.skipped_image_count += built->counters.skipped_image_count;
        if (built->content.runs.empty()) ++pages_without_text;
        imported.pages.push_back(std::move(built->content));
        if (progress) progress(imported.pages.size(), entries->size());
    }

    if (count_meaningful_characters(imported.pages, MIN_MEANINGFUL_CHARACTERS) < MIN_MEANINGFUL_CHARACTERS) {
        return std::unexpected(PdfError::sem_texto());
    }
    if (notable_unmapped_glyphs(totals.unmapped_glyph_count, totals.glyph_count)) {
        imported.notes.push_back({.kind = ImportNote::Kind::FonteSemUnicode});
    }
    if (totals.skipped_image_count > 0) {
        imported.notes.push_back(
            {.kind = ImportNote::Kind::ImagensIgnoradas, .quantidade = totals.skipped_image_count});
    }
    if (pages_without_text > 0) {
        imported.notes.push_back({.kind = ImportNote::Kind::PaginasSemTexto, .quantidade = pages_without_text});
    }
    if (cut) imported.notes.push_back(*cut);
    return imported;
}

}  // namespace ondrel::docs::pdf
