#include "src/commands/fonts/font_database.hpp"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <span>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "src/commands/fonts/face_names.hpp"
#include "src/commands/fonts/font_substitution.hpp"
#include "src/commands/fonts/standalone_face.hpp"

namespace ondrel::app::fonts {
namespace {

// A whole file behind a read-only memory map (font files are large and mostly read once).
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
            length_ = static_cast<std::size_t>(st.st_size);
            if (length_ == 0) {
                ok_ = true;
            } else if (void* map = ::mmap(nullptr, length_, PROT_READ, MAP_PRIVATE, fd, 0); map != MAP_FAILED) {
                map_ = map;
                ok_ = true;
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (map_ != nullptr) ::munmap(map_, length_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool ok() const { return ok_; }
    std::span<const std::uint8_t> bytes() const {
        if (map_ == nullptr) return {};
        return {static_cast<const std::uint8_t*>(map_), length_};
    }

private:
    void* map_ = nullptr;
    std::size_t length_ = 0;
    bool ok_ = false;
};

std::vector<std::string> strings_of(FcPattern* pattern, const char* object) {
    std::vector<std::string> out;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        out.emplace_back(reinterpret_cast<const char*>(value));
    }
    return out;
}

std::vector<InstalledFace> installed_faces() {
    std::vector<InstalledFace> faces;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return faces;
    FcPattern* query = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, FC_WEIGHT,
                                            FC_SLANT, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(config, query, objects);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        InstalledFace face;
        face.families = strings_of(p, FC_FAMILY);
        const auto ps = strings_of(p, FC_POSTSCRIPT_NAME);
        if (!ps.empty()) face.postscript_name = ps.front();
        const auto file = strings_of(p, FC_FILE);
        if (file.empty()) continue;
        face.file = file.front();
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
        // Variable instances carry the instance in the high bits; the file's face is the low 16.
        if (index >> 16 != 0) continue;
        face.index = static_cast<std::uint32_t>(index & 0xFFFF);
        face.weight = static_cast<std::uint16_t>(std::clamp(FcWeightToOpenType(weight), 1, 1000));
        face.style = slant == FC_SLANT_ITALIC ? FaceStyle::Italic : slant == FC_SLANT_OBLIQUE ? FaceStyle::Oblique : FaceStyle::Normal;
        face.monospaced = spacing == FC_MONO;
        // Full names as the face's own name table lists them; a file that cannot be mapped
        // contributes none.
        if (const MappedFile mapped(face.file); mapped.ok()) face.full_names = face_full_names(mapped.bytes(), face.index);
        faces.push_back(std::move(face));
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(query);
    FcConfigDestroy(config);
    return faces;
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// CSS font matching inside one family: style first (italic prefers italic, then oblique; normal
// prefers normal, then oblique), then the nearest weight in the CSS direction.
int style_rank(FaceStyle style, bool italic) {
    if (italic) return style == FaceStyle::Italic ? 0 : style == FaceStyle::Oblique ? 1 : 2;
    return style == FaceStyle::Normal ? 0 : style == FaceStyle::Oblique ? 1 : 2;
}

int weight_rank(int weight, int wanted) {
    if (weight == wanted) return 0;
    if (wanted == 400 && weight > 400 && weight <= 500) return weight - 400;
    if (wanted <= 500) return weight < wanted ? 1000 + (wanted - weight) : 2000 + (weight - wanted);
    return weight > wanted ? 1000 + (weight - wanted) : 2000 + (wanted - weight);
}

constexpr const char* fixed_fallbacks[] = {"Arial", "Liberation Sans", "Arimo", "Helvetica", "Segoe UI", "DejaVu Sans",
                                           "Noto Sans", "Ubuntu", "Cantarell", "Open Sans", "Roboto", "Verdana"};
constexpr const char* generic_sans_serif = "Arial";

}  // namespace

std::string normalize_font_name(std::string_view name) {
    std::string out;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    icu::UnicodeString kept;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if (u_isalpha(c) || u_isdigit(c) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getNumericValue(c) != U_NO_NUMERIC_VALUE) {
            kept.append(c);
        }
        i += U16_LENGTH(c);
    }
    kept.toLower(icu::Locale::getRoot());
    kept.toUTF8String(out);
    return out;
}

FontDatabase::FontDatabase(std::vector<InstalledFace> faces) : faces_(std::move(faces)) {
    std::stable_sort(faces_.begin(), faces_.end(), [](const InstalledFace& a, const InstalledFace& b) {
        return a.file != b.file ? a.file < b.file : a.index < b.index;
    });
    full_names_.reserve(faces_.size());
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        for (const std::string& name : faces_[i].full_names) {
            std::string key = normalize_font_name(name);
            if (!key.empty()) full_names_.emplace(std::move(key), i);
        }
    }
}

const FontDatabase& FontDatabase::system() {
    static const FontDatabase database(installed_faces());
    return database;
}

WarmUp warm_font_database() {
    const auto started = std::chrono::steady_clock::now();
    const FontDatabase& database = FontDatabase::system();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const WarmUp done{database.faces().size(), database.full_name_count(),
                      static_cast<std::uint64_t>(std::max<std::int64_t>(0, elapsed.count()))};
    log::info("ondrel_lib::commands::fonts", "banco de fontes aquecido em background",
              {{"faces", done.faces}, {"nomes_completos", done.full_names}, {"ms", done.ms}});
    return done;
}

std::optional<std::size_t> FontDatabase::match_in_family(std::string_view family, bool bold, bool italic) const {
    const int wanted = bold ? 700 : 400;
    std::optional<std::size_t> best;
    std::pair<int, int> best_rank{};
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const auto& names = faces_[i].families;
        if (std::find(names.begin(), names.end(), family) == names.end()) continue;
        const std::pair<int, int> rank{style_rank(faces_[i].style, italic), weight_rank(faces_[i].weight, wanted)};
        if (!best || rank < best_rank) {
            best = i;
            best_rank = rank;
        }
    }
    return best;
}

ResolvedFace FontDatabase::resolved(std::size_t face, bool bold, bool italic) const {
    const InstalledFace& f = faces_[face];
    return {face, (bold && f.weight < 700) || (italic && f.style == FaceStyle::Normal)};
}

std::optional<ResolvedFace> FontDatabase::find_family_face(std::string_view family, bool bold, bool italic) const {
    const std::string_view wanted = text::trim(family);
    if (wanted.empty()) return std::nullopt;
    for (const InstalledFace& face : faces_) {
        for (const std::string& name : face.families) {
            if (!same_ignoring_ascii_case(name, wanted)) continue;
            const auto match = match_in_family(name, bold, italic);
            if (!match) return std::nullopt;
            return resolved(*match, bold, italic);
        }
    }
    return std::nullopt;
}

std::expected<ResolvedFace, std::string> FontDatabase::resolve_font_face(std::string_view family, bool bold,
                                                                         bool italic) const {
    if (auto found = find_family_face(family, bold, italic)) return *found;
    if (const std::string key = normalize_font_name(family); !key.empty()) {
        const char* suffix = bold && italic ? "bolditalic" : bold ? "bold" : italic ? "italic" : "";
        auto hit = full_names_.find(key + suffix);
        if (hit == full_names_.end() && *suffix != 0) hit = full_names_.find(key);
        if (hit != full_names_.end()) return resolved(hit->second, bold, italic);
    }
    for (const std::string& candidate : metric_fallbacks(family)) {
        if (auto found = find_family_face(candidate, bold, italic)) return ResolvedFace{found->face, true};
    }
    if (auto generic = match_in_family(generic_sans_serif, bold, italic)) return ResolvedFace{*generic, true};
    for (const char* name : fixed_fallbacks) {
        if (auto found = find_family_face(name, bold, italic)) return ResolvedFace{found->face, true};
    }
    if (faces_.empty()) return std::unexpected("nenhuma fonte disponível no sistema para resolver '" + std::string(family) + "'");
    const auto proportional = std::find_if(faces_.begin(), faces_.end(), [](const InstalledFace& f) { return !f.monospaced; });
    return ResolvedFace{proportional == faces_.end() ? 0 : static_cast<std::size_t>(proportional - faces_.begin()), true};
}

std::expected<FontMeta, std::string> FontDatabase::face_meta(const ResolvedFace& resolved, bool bold, bool italic) const {
    if (resolved.face >= faces_.size()) return std::unexpected("face resolvida sumiu do banco");
    const InstalledFace& f = faces_[resolved.face];
    FontMeta meta;
    meta.family_used = f.families.empty() ? f.postscript_name : f.families.front();
    meta.fallback_used = resolved.fallback_used;
    meta.face_index = f.index;
    meta.synthetic_bold = bold && f.weight < 700;
    meta.synthetic_italic = italic && f.style == FaceStyle::Normal;
    meta.postscript_name = f.postscript_name;
    meta.weight = f.weight;
    meta.face_italic = f.style != FaceStyle::Normal;
    return meta;
}

std::expected<std::vector<std::uint8_t>, std::string> FontDatabase::read_face_bytes(std::size_t face) const {
    if (face >= faces_.size()) return std::unexpected("não foi possível ler os bytes da fonte '?'");
    if (const MappedFile file(faces_[face].file); file.ok()) {
        return std::vector<std::uint8_t>(file.bytes().begin(), file.bytes().end());
    }
    return std::unexpected("não foi possível ler os bytes da fonte '" + faces_[face].postscript_name + "'");
}

std::optional<std::vector<std::uint8_t>> FontDatabase::embeddable_font_bytes(std::string_view family, bool bold,
                                                                             bool italic) const {
    const auto face = resolve_font_face(family, bold, italic);
    if (!face || face->fallback_used) return std::nullopt;
    const auto bytes = read_face_bytes(face->face);
    if (!bytes) return std::nullopt;
    return standalone_face_bytes(*bytes, faces_[face->face].index);
}

}  // namespace ondrel::app::fonts
