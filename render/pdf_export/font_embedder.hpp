#pragma once
// Shaped text as real PDF text: each face a document's glyph runs were shaped with is embedded
// once per file as a subset (Type0, Identity-H, CIDFontType2 over FontFile2, or CIDFontType0 over
// an OpenType FontFile3 for CFF faces), with widths and a ToUnicode map built from the texts of the
// glyph table, so the text can be found and copied in any script. Glyphs keep their ids in the
// subset, so the content writes them as they were shaped, at exactly the layout's positions.
// Faces whose licence forbids embedding, CFF2 faces and faces the subsetter refuses are drawn as
// outlines instead (the run writer falls back).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/pdf_export/page_content_writer.hpp"
#include "render/pdf_export/pdf_file_writer.hpp"
#include "render/pdf_export/pdf_primitives.hpp"

namespace ondrel::render::pdf {

class FontEmbedder final : public GlyphRunSink {
public:
    FontEmbedder();
    ~FontEmbedder() override;
    FontEmbedder(const FontEmbedder&) = delete;
    FontEmbedder& operator=(const FontEmbedder&) = delete;

    // The faces the next display list's glyphs refer to by position.
    void begin_list(const std::vector<FaceBytes>& faces);

    bool write_run(PageContentWriter& writer, const item::GlyphRun& run, const DisplayTables& tables,
                   PdfNotes& notes) override;

    // The Type0 font object of an embedded font (reserved now, written by write_fonts).
    std::uint32_t reserve_object(ObjectTable& objects, std::uint32_t font_id);

    // Writes every reserved font with its subset.
    void write_fonts(ObjectTable& objects, PdfNotes& notes);

private:
    struct Font;
    std::optional<std::uint32_t> font_of(std::uint32_t list_face);
    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<std::optional<std::uint32_t>> list_fonts_;  // list face index to font id
    std::vector<FaceBytes> list_faces_;
};

}  // namespace ondrel::render::pdf
