// The JSON form of blocks: the envelope {"type": tag, "value": content} and every variant's
// content (paragraphs, headings, lists, tables nested to any depth, pictures, raw XML, breaks and
// tables of contents or figures), with the bookmark markers of paragraphs and list items.
#include "docs/model/enum_serde.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/detail/messages.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

#include <vector>

namespace ondrel::docs {

using namespace serde::dsl;

namespace {

constexpr std::string_view kMarkerExpected = "struct BookmarkMarker";

// A bookmark marker holds its boundary's fields beside `run_index` in one object, the boundary
// tagged by "kind". Only the object form is read.
class BookmarkMarkerCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        auto& marker = *static_cast<BookmarkMarker*>(out);
        serde::ValueKind kind{};
        if (!source.peek(kind)) return false;
        if (kind != serde::ValueKind::Map) return source.reject_value(kMarkerExpected);
        if (!source.open_map(kMarkerExpected)) return false;
        std::vector<serde::BufEntry> rest;
        bool have_index = false;
        for (;;) {
            bool has = false;
            if (!source.next_entry(has)) return false;
            if (!has) break;
            serde::FieldKey key;
            if (!source.read_field_key(key)) return false;
            const bool named = key.form == serde::FieldKey::Form::Text || key.form == serde::FieldKey::Form::Bytes;
            if (named && key.text == "run_index") {
                if (have_index) return source.fail(serde::detail::duplicate_field("run_index"));
                if (!serde::read_value(source, serde::usize_codec(), &marker.run_index)) return false;
                have_index = true;
                continue;
            }
            serde::BufEntry entry{};
            if (!source.buffer_key(key, entry.key) || !source.buffer_value(entry.value)) return false;
            rest.push_back(entry);
        }
        source.close_map();
        if (!have_index) return source.fail(serde::detail::missing_field("run_index"));
        serde::Source& buffered = source.buffered();
        buffered.push_map(rest);
        const bool ok = serde::read_value(buffered, serde::codec_of<BookmarkBoundary>(), &marker.boundary);
        buffered.pop_view();
        return ok;
    }

    void write(serde::Sink& sink, const void* value) const override {
        const auto& marker = *static_cast<const BookmarkMarker*>(value);
        const auto* start = std::get_if<BookmarkStart>(&marker.boundary);
        sink.begin_map(start != nullptr ? 4 : 3);
        sink.write_key("kind");
        sink.write_string(start != nullptr ? "start" : "end");
        sink.write_key("id");
        sink.write_u64(start != nullptr ? start->id : std::get<BookmarkEnd>(marker.boundary).id);
        if (start != nullptr) {
            sink.write_key("name");
            sink.write_string(start->name);
        }
        sink.write_key("run_index");
        sink.write_u64(marker.run_index);
        sink.end_map();
    }
};

// A cell's column span: read as an optional u32; spans of 0 and 1 mean no span and are not
// written.
class GridSpanCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        return serde::read_value(source, serde::codec_of<std::optional<std::uint32_t>>(), out);
    }
    void write(serde::Sink& sink, const void* value) const override {
        serde::write_value(sink, serde::codec_of<std::optional<std::uint32_t>>(), value);
    }
    bool is_empty(const void* value) const override {
        const auto& span = *static_cast<const std::optional<std::uint32_t>*>(value);
        return !span || *span <= 1;
    }
};

const serde::Codec& grid_span_codec() {
    static const GridSpanCodec codec;
    return codec;
}

// The blocks inside a content control: a list that is empty when absent (null is refused) and
// left out when empty. The model keeps an empty list as none.
class ContentBlocksCodec final : public serde::CustomCodec {
    using Blocks = std::vector<Block>;

public:
    bool read(serde::Source& source, void* out) const override {
        auto& blocks = *static_cast<std::optional<Blocks>*>(out);
        if (!serde::read_value(source, serde::codec_of<Blocks>(), &blocks.emplace())) return false;
        if (blocks->empty()) blocks.reset();
        return true;
    }
    void write(serde::Sink& sink, const void* value) const override {
        static const Blocks kNone;
        const auto& blocks = *static_cast<const std::optional<Blocks>*>(value);
        serde::write_value(sink, serde::codec_of<Blocks>(), blocks ? &*blocks : &kNone);
    }
    bool is_empty(const void* value) const override {
        const auto& blocks = *static_cast<const std::optional<Blocks>*>(value);
        return !blocks || blocks->empty();
    }
};

const serde::Codec& content_blocks_codec() {
    static const ContentBlocksCodec codec;
    return codec;
}

// The block envelope, tagged beside its content. A page break carries no content: it is written
// without "value" and reads with "value" absent or null.
class BlockCodec final : public serde::EnumCodec {
public:
    BlockCodec() {
        repr = serde::EnumRepr::Adjacent;
        tag = "type";
        content_key = "value";
        internal::name_enum(*this, "Block");
        internal::add_variant(*this, kBlockTags[0], "Paragraph", false, &serde::CodecOf<Paragraph>::get);
        internal::add_variant(*this, kBlockTags[1], "Heading", false, &serde::CodecOf<Heading>::get);
        internal::add_variant(*this, kBlockTags[2], "List", false, &serde::CodecOf<List>::get);
        internal::add_variant(*this, kBlockTags[3], "Table", false, &serde::CodecOf<Table>::get);
        internal::add_variant(*this, kBlockTags[4], "Image", false, &serde::CodecOf<Image>::get);
        internal::add_variant(*this, kBlockTags[5], "RawXml", false, &serde::CodecOf<RawXml>::get);
        internal::add_variant(*this, kBlockTags[6], "PageBreak", true, nullptr);
        internal::add_variant(*this, kBlockTags[7], "SectionBreak", false, &serde::CodecOf<SectionBreak>::get);
        internal::add_variant(*this, kBlockTags[8], "TableOfContents", false, &serde::CodecOf<TableOfContents>::get);
        internal::add_variant(*this, kBlockTags[9], "TableOfFigures", false, &serde::CodecOf<TableOfFigures>::get);
    }

    std::size_t index(const void* value) const override { return static_cast<const Block*>(value)->value.index(); }
    const void* content(const void* value) const override {
        return std::visit([](const auto& alternative) -> const void* { return &alternative; },
                          static_cast<const Block*>(value)->value);
    }
    void* emplace(void* value, std::size_t index) const override {
        return emplace_at(static_cast<Block*>(value)->value, index,
                          std::make_index_sequence<std::variant_size_v<Block::Value>>{});
    }

private:
    template <std::size_t... I>
    static void* emplace_at(Block::Value& v, std::size_t index, std::index_sequence<I...>) {
        void* out = nullptr;
        ((index == I ? (out = &v.template emplace<I>(), 0) : 0), ...);
        return out;
    }
};

}  // namespace

const serde::Codec& serde_codec(const RawXmlKind*) {
    return named_enum_codec<RawXmlKind>("RawXmlKind");
}

const serde::Codec& serde_codec(const ListKind*) {
    return named_enum_codec<ListKind>("ListKind");
}

const serde::Codec& serde_codec(const VMerge*) {
    return named_enum_codec<VMerge>("VerticalMerge");
}

const serde::Codec& serde_codec(const DropCapConfig*) {
    static const auto codec = record<DropCapConfig>("DropCapConfig").field("lines", &DropCapConfig::lines);
    return codec;
}

const serde::Codec& serde_codec(const BookmarkStart*) {
    static const auto codec = record<BookmarkStart>("BookmarkBoundary", "Start")
                                  .field("id", &BookmarkStart::id)
                                  .field("name", &BookmarkStart::name);
    return codec;
}

const serde::Codec& serde_codec(const BookmarkEnd*) {
    static const auto codec = record<BookmarkEnd>("BookmarkBoundary", "End").field("id", &BookmarkEnd::id);
    return codec;
}

const serde::Codec& serde_codec(const BookmarkBoundary*) {
    static const auto codec = enum_of<BookmarkBoundary>("BookmarkBoundary", internally_tagged("kind"))
                                  .variant("start", "Start")
                                  .variant("end", "End");
    return codec;
}

const serde::Codec& serde_codec(const BookmarkMarker*) {
    static const BookmarkMarkerCodec codec;
    return codec;
}

const serde::Codec& serde_codec(const Paragraph*) {
    using P = Paragraph;
    static const auto codec = record<P>("Paragraph")
                                  .field("runs", &P::runs)
                                  .field("alignment", &P::alignment, if_set)
                                  .field("caption_label", &P::caption_label, if_set)
                                  .field("drop_cap", &P::drop_cap, if_set)
                                  .field("indent", &P::indent, if_set)
                                  .field("line_spacing_twips", &P::line_spacing_twips, if_set)
                                  .field("space_before_twips", &P::space_before_twips, if_set)
                                  .field("space_after_twips", &P::space_after_twips, if_set)
                                  .field("borders", &P::borders, if_set)
                                  .field("shading", &P::shading, if_set)
                                  .field("tab_stops", &P::tab_stops, if_not_empty)
                                  .field("style_id", &P::style_id, if_set)
                                  .field("bookmarks", &P::bookmarks, if_not_empty)
                                  .field("ppr_extras_xml", &P::ppr_extras_xml, if_set)
                                  .field("rtl", &P::rtl, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Heading*) {
    using H = Heading;
    static const auto codec = record<H>("Heading")
                                  .field("level", &H::level)
                                  .field("runs", &H::runs)
                                  .field("alignment", &H::alignment, if_set)
                                  .field("style_id", &H::style_id, if_set)
                                  .field("ppr_extras_xml", &H::ppr_extras_xml, if_set)
                                  .field("bookmarks", &H::bookmarks, if_not_empty)
                                  .field("rtl", &H::rtl, if_set);
    return codec;
}

const serde::Codec& serde_codec(const ListItem*) {
    using I = ListItem;
    static const auto codec = record<I>("ListItem")
                                  .field("runs", &I::runs)
                                  .field("level", &I::level, defaulted)
                                  .field("ppr_extras_xml", &I::ppr_extras_xml, if_set)
                                  .field("bookmarks", &I::bookmarks, if_not_empty)
                                  .field("space_before_twips", &I::space_before_twips, if_set)
                                  .field("space_after_twips", &I::space_after_twips, if_set)
                                  .field("line_spacing_twips", &I::line_spacing_twips, if_set)
                                  .field("style_id", &I::style_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const List*) {
    static const auto codec = record<List>("List")
                                  .field("kind", &List::kind)
                                  .field("items", &List::items)
                                  .field("num_id", &List::num_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const CellMarginsTwips*) {
    using M = CellMarginsTwips;
    static const auto codec = record<M>("CellMarginsTwips")
                                  .field("top", &M::top, if_set)
                                  .field("bottom", &M::bottom, if_set)
                                  .field("left", &M::left, if_set)
                                  .field("right", &M::right, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TableBorders*) {
    using B = TableBorders;
    static const auto codec = record<B>("TableBorders")
                                  .field("top", &B::top, if_set)
                                  .field("bottom", &B::bottom, if_set)
                                  .field("left", &B::left, if_set)
                                  .field("right", &B::right, if_set)
                                  .field("inside_h", &B::inside_h, if_set)
                                  .field("inside_v", &B::inside_v, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TableCellBorders*) {
    using B = TableCellBorders;
    static const auto codec = record<B>("TableCellBorders")
                                  .field("top", &B::top, if_set)
                                  .field("bottom", &B::bottom, if_set)
                                  .field("left", &B::left, if_set)
                                  .field("right", &B::right, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TableCell*) {
    using C = TableCell;
    static const auto codec = record<C>("TableCell")
                                  .field("blocks", &C::blocks)
                                  .field("grid_span", &C::grid_span, &grid_span_codec, if_not_empty)
                                  .field("v_merge", &C::v_merge, if_set)
                                  .field("width_twips", &C::width_twips, if_set)
                                  .field("borders", &C::borders, if_set)
                                  .field("shading", &C::shading, if_set)
                                  .field("raw_tc_pr_extras_xml", &C::raw_tc_pr_extras_xml, if_set)
                                  .field("raw_sdt_wrapper_xml", &C::raw_sdt_wrapper_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TableRow*) {
    using R = TableRow;
    static const auto codec = record<R>("TableRow")
                                  .field("cells", &R::cells)
                                  .field("raw_tr_pr_xml", &R::raw_tr_pr_xml, if_set)
                                  .field("raw_sdt_wrapper_xml", &R::raw_sdt_wrapper_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Table*) {
    using T = Table;
    static const auto codec = record<T>("Table")
                                  .field("rows", &T::rows)
                                  .field("raw_tbl_pr_xml", &T::raw_tbl_pr_xml, if_set)
                                  .field("raw_tbl_grid_xml", &T::raw_tbl_grid_xml, if_set)
                                  .field("cell_margins_twips", &T::cell_margins_twips, if_set)
                                  .field("borders", &T::borders, if_set);
    return codec;
}

const serde::Codec& serde_codec(const RawXml*) {
    static const auto codec = record<RawXml>("Block", "RawXml")
                                  .field("content", &RawXml::content)
                                  .field("kind", &RawXml::kind)
                                  .field("image_ref", &RawXml::image_ref, if_set)
                                  .field("wrap", &RawXml::wrap, if_set)
                                  .field("content_blocks", &RawXml::content_blocks, &content_blocks_codec, if_not_empty)
                                  .no_array_form();
    return codec;
}

const serde::Codec& serde_codec(const SectionBreak*) {
    static const auto codec = record<SectionBreak>("Block", "SectionBreak")
                                  .field("sect_pr_xml", &SectionBreak::sect_pr_xml, if_set)
                                  .no_array_form();
    return codec;
}

const serde::Codec& serde_codec(const TocEntry*) {
    static const auto codec = record<TocEntry>("TocEntry")
                                  .field("text", &TocEntry::text)
                                  .field("level", &TocEntry::level, defaulted)
                                  .field("anchor", &TocEntry::anchor, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TofEntry*) {
    static const auto codec = record<TofEntry>("TofEntry")
                                  .field("text", &TofEntry::text)
                                  .field("anchor", &TofEntry::anchor, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TableOfContents*) {
    static const auto codec = record<TableOfContents>("Block", "TableOfContents")
                                  .field("entries", &TableOfContents::entries)
                                  .no_array_form();
    return codec;
}

const serde::Codec& serde_codec(const TableOfFigures*) {
    static const auto codec = record<TableOfFigures>("Block", "TableOfFigures")
                                  .field("label", &TableOfFigures::label)
                                  .field("entries", &TableOfFigures::entries)
                                  .no_array_form();
    return codec;
}

const serde::Codec& serde_codec(const Block*) {
    static const BlockCodec codec;
    return codec;
}

std::expected<std::vector<Block>, serde::Error> deserialize_blocks(const serde::Json& value) {
    return serde::from_json<std::vector<Block>>(value);
}

std::expected<Block, serde::Error> deserialize_block(const serde::Json& value) { return serde::from_json<Block>(value); }

void serialize_blocks(std::string& out, const std::vector<Block>& blocks) { serde::append_json(out, blocks); }

}  // namespace ondrel::docs
