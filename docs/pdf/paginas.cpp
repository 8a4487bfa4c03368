// Object resolution, the stream data access and the page tree: the lookups through which later
// steps read entries that may be indirect (a reference that cannot be loaded reads as Null), the
// decoded data of a stream with its filter entries resolved, and the walk of the page tree into
// pages with inherited boxes, rotation and resources. The walk is bounded by depth, by a visited
// set against shared and cyclic kids, by the page cap and by the deadline at every node.
#include "docs/pdf/tipos.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::docs::pdf {

namespace {

inline constexpr PdfRect kDefaultMediaBox{0, 0, 612, 792};

// A dictionary that lives inside a shared object, sharing its ownership.
SharedDict dict_of(const SharedObject& object) {
    const PdfDict* dict = object->dict_or_stream_dict();
    if (!dict) return shared_empty_dict();
    return SharedDict(object, dict);
}

struct InheritedPageAttrs {
    SharedDict resources;  // null when absent
    std::optional<PdfRect> media_box;
    std::optional<PdfRect> crop_box;
    std::int64_t rotate = 0;
};

struct PageWalk {
    PdfFile& file;
    std::unordered_set<std::uint32_t> visited;
    std::vector<PdfPage> pages;
};

PdfRect page_box(const InheritedPageAttrs& attrs) {
    const PdfRect media = attrs.media_box.value_or(kDefaultMediaBox);
    if (!attrs.crop_box) return media;
    const PdfRect& crop = *attrs.crop_box;
    // std::fmax/std::fmin take the media coordinate where the crop one is NaN.
    const PdfRect cut{std::fmax(media.x0, crop.x0), std::fmax(media.y0, crop.y0), std::fmin(media.x1, crop.x1),
                      std::fmin(media.y1, crop.y1)};
    if (cut.x1 - cut.x0 < 1 || cut.y1 - cut.y0 < 1) return media;
    return cut;
}

PdfResult<void> walk_page_tree(PageWalk& walk, const SharedObject& node, const InheritedPageAttrs& inherited,
                               int depth) {
    if (depth > MAX_PAGE_TREE_DEPTH || walk.pages.size() >= MAX_PAGES) return {};
    if (auto ok = walk.file.budget.check_deadline(); !ok) return ok;
    // Lookups drop load errors (a kid that cannot load reads as Null), so a spent budget surfaces here.
    if (walk.file.budget.exhausted) return std::unexpected(PdfError::grande_demais());
    if (!node->dict_or_stream_dict()) return {};
    const SharedDict dict = dict_of(node);
    InheritedPageAttrs own = inherited;
    PdfFile& file = walk.file;

    const SharedObject resources = dict_get_resolved(file, dict, "Resources");
    if (resources->dict_or_stream_dict()) own.resources = dict_of(resources);
    if (auto rect = read_rect(*dict_get_resolved(file, dict, "MediaBox"))) own.media_box = rect;
    if (auto rect = read_rect(*dict_get_resolved(file, dict, "CropBox"))) own.crop_box = rect;
    if (auto rotate = as_integer(*dict_get_resolved(file, dict, "Rotate"))) own.rotate = *rotate;

    const PdfObject* type = dict->get("Type");
    const std::string* type_name = type ? type->as_name() : nullptr;
    SharedObject kids;
    if (!type_name || *type_name == "Pages") {
        kids = dict_get_resolved(file, dict, "Kids");
        if (!kids->as_array()) {
            if (type_name) return {};  // a Pages node without kids contributes nothing
            kids.reset();
        }
    }

    if (kids) {
        for (const PdfObject& kid : *kids->as_array()) {
            if (const auto* ref = kid.as_ref(); ref && !walk.visited.insert(ref->number).second) continue;
            if (auto ok = walk_page_tree(walk, resolve_object(file, kid), own, depth + 1); !ok) return ok;
        }
        return {};
    }

    PdfPage page;
    page.page_box = page_box(own);
    page.dict = dict;
    page.resources = own.resources ? own.resources : shared_empty_dict();
    page.rotate = own.rotate % 360;
    if (page.rotate < 0) page.rotate += 360;
    walk.pages.push_back(std::move(page));
    return {};
}

}  // namespace

SharedObject resolve_object(PdfFile& file, const PdfObject& object) {
    if (const auto* ref = object.as_ref()) {
        auto loaded = get_object(file, ref->number);
        return loaded ? *loaded : shared_null();
    }
    return std::make_shared<const PdfObject>(object);
}

SharedObject dict_get_resolved(PdfFile& file, const PdfDict& dict, std::string_view key) {
    const PdfObject* value = dict.get(key);
    return value ? resolve_object(file, *value) : shared_null();
}

SharedObject dict_get_resolved(PdfFile& file, const SharedDict& dict, std::string_view key) {
    const PdfObject* value = dict->get(key);
    if (!value) return shared_null();
    if (!value->as_ref()) return SharedObject(dict, value);
    return resolve_object(file, *value);
}

SharedDict dict_get_dict(PdfFile& file, const PdfDict& dict, std::string_view key) {
    return dict_of(dict_get_resolved(file, dict, key));
}

SharedDict dict_get_dict(PdfFile& file, const SharedDict& dict, std::string_view key) {
    return dict_of(dict_get_resolved(file, dict, key));
}

std::int64_t declared_page_count(PdfFile& file) {
    const SharedDict root = dict_get_dict(file, file.trailer, "Root");
    const SharedObject pages = dict_get_resolved(file, root, "Pages");
    const PdfDict* dict = pages->dict_or_stream_dict();
    const PdfObject* count = dict ? dict->get("Count") : nullptr;
    return std::max<std::int64_t>(count ? as_integer(*count).value_or(0) : 0, 0);
}

PdfResult<std::vector<PdfPage>> collect_pages(PdfFile& file) {
    const SharedDict root = dict_get_dict(file, file.trailer, "Root");
    const SharedObject pages = dict_get_resolved(file, root, "Pages");
    PageWalk walk{file, {}, {}};
    if (const PdfObject* stored = root->get("Pages")) {
        if (const auto* ref = stored->as_ref()) walk.visited.insert(ref->number);
    }
    if (auto ok = walk_page_tree(walk, pages, InheritedPageAttrs{}, 0); !ok) return std::unexpected(ok.error());
    if (file.budget.exhausted) return std::unexpected(PdfError::grande_demais());
    return std::move(walk.pages);
}

PdfResult<DecodedStream> stream_data(PdfFile& file, const PdfObject& object) {
    const PdfStream* stream = object.as_stream();
    if (!stream) return DecodedStream{};
    const PdfDict* dict = &stream->dict;
    PdfDict resolved;
    const bool indirect_filters = std::any_of(dict->entries().begin(), dict->entries().end(), [](const PdfDictEntry& e) {
        return (e.key == "Filter" || e.key == "DecodeParms" || e.key == "F" || e.key == "DP") && e.value.as_ref();
    });
    if (indirect_filters) {
        resolved = *dict;
        for (std::string_view key : {"Filter", "DecodeParms", "F", "DP"}) {
            const PdfObject* value = resolved.get(key);
            if (value && value->as_ref()) resolved.set(std::string(key), *resolve_object(file, *value));
        }
        dict = &resolved;
    }
    return decode_stream_filters(*dict, stream->data, &file.budget);
}

PdfResult<std::string> page_content_bytes(PdfFile& file, const PdfPage& page) {
    const SharedObject contents = dict_get_resolved(file, page.dict, "Contents");
    if (file.budget.exhausted) return std::unexpected(PdfError::grande_demais());
    if (const auto* array = contents->as_array()) {
        std::string out;
        // Parts found to decode past the cap: a repeat of one is charged to the import's budget as
        // decoded again, without the work (100 references to one bomb would take minutes).
        std::unordered_set<std::uint32_t> oversized;
        for (const PdfObject& element : *array) {
            const ObjRef* ref = element.as_ref();
            if (ref && oversized.contains(ref->number)) {
                if (auto ok = file.budget.add_decoded(MAX_DECODED_BYTES); !ok) return std::unexpected(ok.error());
                continue;
            }
            auto decoded = stream_data(file, *resolve_object(file, element));
            if (!decoded) {
                // A part that does not decode is skipped, but a spent import budget or deadline ends
                // the page: the next parts would fail the same way, each after its own work.
                const auto kind = decoded.error().kind();
                if (file.budget.exhausted || kind == PdfError::Kind::TempoEsgotado) {
                    return std::unexpected(decoded.error());
                }
                if (ref && kind == PdfError::Kind::GrandeDemais) oversized.insert(ref->number);
                continue;
            }
            out += decoded->data;
            out.push_back('\n');
        }
        return out;
    }
    auto decoded = stream_data(file, *contents);
    if (!decoded) return std::unexpected(decoded.error());
    return std::move(decoded->data);
}

}  // namespace ondrel::docs::pdf
