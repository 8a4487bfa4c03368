#pragma once
// Which installed face draws a family name in a style, and that face's file: one process-wide
// database of the installed fonts (read through fontconfig once, in a stable order: file path,
// then face index) with an index of full font names. A missing family is replaced step by step by
// a substitute of similar metrics, the generic sans-serif family, a fixed list of common families
// and finally any face; the answer says when that happened.
#include <cstdint>
#include <expected>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::app::fonts {

enum class FaceStyle : std::uint8_t { Normal, Italic, Oblique };

struct InstalledFace {
    std::vector<std::string> families;  // in fontconfig's order (English first)
    std::vector<std::string> full_names;
    std::string postscript_name;
    std::string file;
    std::uint32_t index = 0;
    std::uint16_t weight = 400;
    FaceStyle style = FaceStyle::Normal;
    bool monospaced = false;
};

struct ResolvedFace {
    std::size_t face = 0;  // position in the database
    bool fallback_used = false;
};

struct FontMeta {
    std::string family_used;
    bool fallback_used = false;
    std::uint32_t face_index = 0;
    bool synthetic_bold = false;
    bool synthetic_italic = false;
    std::string postscript_name;
    std::uint16_t weight = 400;
    bool face_italic = false;
};

class FontDatabase {
public:
    // The installed fonts, read on first use.
    static const FontDatabase& system();
    // A database over given faces (sorted into the database order), for tests.
    explicit FontDatabase(std::vector<InstalledFace> faces);

    const std::vector<InstalledFace>& faces() const { return faces_; }
    std::size_t full_name_count() const { return full_names_.size(); }

    std::expected<ResolvedFace, std::string> resolve_font_face(std::string_view family, bool bold, bool italic) const;
    std::optional<ResolvedFace> find_family_face(std::string_view family, bool bold, bool italic) const;
    std::expected<FontMeta, std::string> face_meta(const ResolvedFace& face, bool bold, bool italic) const;
    std::expected<std::vector<std::uint8_t>, std::string> read_face_bytes(std::size_t face) const;
    // The file of a face of exactly the requested family and style, as a single font; nothing for
    // a substitute, a synthetic style or an unreadable file.
    std::optional<std::vector<std::uint8_t>> embeddable_font_bytes(std::string_view family, bool bold, bool italic) const;

private:
    std::optional<std::size_t> match_in_family(std::string_view family, bool bold, bool italic) const;
    ResolvedFace resolved(std::size_t face, bool bold, bool italic) const;

    std::vector<InstalledFace> faces_;
    std::unordered_map<std::string, std::size_t> full_names_;
};

// What building the installed fonts' database ahead of first use found, and how long it took.
struct WarmUp {
    std::size_t faces = 0;
    std::size_t full_names = 0;
    std::uint64_t ms = 0;
};

// Body of the start-up thread that builds the installed fonts' database before a document needs
// it, so the first lookup does not wait for every font file to be read; logs what it found.
WarmUp warm_font_database();

// Letters and digits of the name, lower-cased by Unicode rules; everything else dropped.
std::string normalize_font_name(std::string_view name);

}  // namespace ondrel::app::fonts
