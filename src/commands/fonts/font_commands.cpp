// The font commands: resolve_font_meta answers which installed face draws a family in a style,
// resolve_font_bytes that face's font file (the whole collection for a face inside one).
#include "serde/json.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/fonts/font_commands.hpp"
#include "src/commands/fonts/font_database.hpp"

namespace ondrel::app::commands {
namespace {

using serde::Json;

struct FontRequest {
    std::string family;
    bool bold = false;
    bool italic = false;
};

std::expected<FontRequest, std::string> request_of(CommandCall& call) {
    auto family = call.arg<std::string>("family");
    if (!family) return std::unexpected(family.error());
    auto bold = call.arg<bool>("bold");
    if (!bold) return std::unexpected(bold.error());
    auto italic = call.arg<bool>("italic");
    if (!italic) return std::unexpected(italic.error());
    return FontRequest{std::move(*family), *bold, *italic};
}

struct Resolution {
    FontRequest request;
    fonts::ResolvedFace face;
};

// The face the call's family, bold and italic resolve to.
std::expected<Resolution, std::string> resolve(CommandCall& call) {
    auto request = request_of(call);
    if (!request) return std::unexpected(request.error());
    const auto face = fonts::FontDatabase::system().resolve_font_face(request->family, request->bold, request->italic);
    if (!face) return std::unexpected(face.error());
    return Resolution{std::move(*request), *face};
}

Answer resolve_font_meta(CommandCall& call) {
    const auto r = resolve(call);
    if (!r) return std::unexpected(r.error());
    const auto meta = fonts::FontDatabase::system().face_meta(r->face, r->request.bold, r->request.italic);
    if (!meta) return std::unexpected(meta.error());
    Json out = Json::object_as_written();
    out.push_member("familyUsed", meta->family_used);
    out.push_member("fallbackUsed", meta->fallback_used);
    out.push_member("faceIndex", meta->face_index);
    out.push_member("syntheticBold", meta->synthetic_bold);
    out.push_member("syntheticItalic", meta->synthetic_italic);
    out.push_member("postScriptName", meta->postscript_name);
    out.push_member("weight", meta->weight);
    out.push_member("faceItalic", meta->face_italic);
    return out;
}

Answer resolve_font_bytes(CommandCall& call) {
    const auto r = resolve(call);
    if (!r) return std::unexpected(r.error());
    auto bytes = fonts::FontDatabase::system().read_face_bytes(r->face.face);
    if (!bytes) return std::unexpected(bytes.error());
    return Output::bytes(std::vector<unsigned char>(bytes->begin(), bytes->end()));
}

}  // namespace

void register_font_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "resolve_font_meta", resolve_font_meta);
    slots.fill(CommandArea::App, "resolve_font_bytes", resolve_font_bytes);
}

}  // namespace ondrel::app::commands
