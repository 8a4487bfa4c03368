// The JSON form of a section's page setup (size, margins, orientation, columns, page borders,
// line numbering, the kept fragments of the section XML), of the header and footer references of
// each section, and of the header and footer contents in their three page kinds.
//
// A value that carries its default is left out on writing wherever the reader gives that default
// back when the key is absent, so a document written and read again keeps every field.
#include "docs/model/enum_serde.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

#include <utility>

namespace ondrel::docs {

using namespace serde::dsl;

namespace {

// A number, text or enumeration that the reader takes back as the record's default when absent,
// and that the writer leaves out when it holds that default.
constexpr Opt if_not_default = defaulted | skip_if_default;

// A record read into a fresh value of its own type rather than over the enclosing record's
// default: a present "margins" takes the margins' own defaults (header, footer and gutter 0) for
// the keys it leaves out, not the page defaults (720), and a present "properties" of a section
// reads one column where an absent one gives none.
template <class T>
class FreshRecordCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        T fresh{};
        if (!serde::read_value(source, serde::codec_of<T>(), &fresh)) return false;
        *static_cast<T*>(out) = std::move(fresh);
        return true;
    }
    void write(serde::Sink& sink, const void* value) const override {
        serde::write_value(sink, serde::codec_of<T>(), value);
    }
};

template <class T>
const serde::Codec& fresh_record_codec() {
    static const FreshRecordCodec<T> codec;
    return codec;
}

}  // namespace

const serde::Codec& serde_codec(const PageOrientation*) {
    return named_enum_codec<PageOrientation>("PageOrientation");
}

const serde::Codec& serde_codec(const SectionStart*) {
    return named_enum_codec<SectionStart>("SectionStart");
}

const serde::Codec& serde_codec(const PageBorderOffset*) {
    return named_enum_codec<PageBorderOffset>("PageBorderOffset");
}

const serde::Codec& serde_codec(const LineNumberRestart*) {
    return named_enum_codec<LineNumberRestart>("LineNumberingRestart");
}

const serde::Codec& serde_codec(const HeaderFooterKind*) {
    return named_enum_codec<HeaderFooterKind>("HeaderFooterKind");
}

const serde::Codec& serde_codec(const PageSize*) {
    static const auto codec = record<PageSize>("PageSize")
                                  .field("width_twips", &PageSize::width_twips)
                                  .field("height_twips", &PageSize::height_twips);
    return codec;
}

const serde::Codec& serde_codec(const PageMargins*) {
    using M = PageMargins;
    static const auto codec = record<M>("PageMargins")
                                  .field("top_twips", &M::top_twips)
                                  .field("right_twips", &M::right_twips)
                                  .field("bottom_twips", &M::bottom_twips)
                                  .field("left_twips", &M::left_twips)
                                  .field("header_twips", &M::header_twips, if_not_default)
                                  .field("footer_twips", &M::footer_twips, if_not_default)
                                  .field("gutter_twips", &M::gutter_twips, if_not_default);
    return codec;
}

const serde::Codec& serde_codec(const PageBorderEdge*) {
    using E = PageBorderEdge;
    static const auto codec = record<E>("PageBorderEdge")
                                  .field("style", &E::style)
                                  .field("width_eighths_pt", &E::width_eighths_pt)
                                  .field("color", &E::color)
                                  .field("space", &E::space, if_not_default)
                                  .field("extra_attrs", &E::extra_attrs, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const PageBorders*) {
    using B = PageBorders;
    static const auto codec = record<B>("PageBorders")
                                  .field("top", &B::top, if_set)
                                  .field("bottom", &B::bottom, if_set)
                                  .field("left", &B::left, if_set)
                                  .field("right", &B::right, if_set)
                                  .field("offset_from", &B::offset_from, if_not_default)
                                  .field("extra_attrs", &B::extra_attrs, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const LineNumbering*) {
    using L = LineNumbering;
    static const auto codec = record<L>("LineNumbering")
                                  .field("count_by", &L::count_by, if_not_default)
                                  .field("start", &L::start, if_not_default)
                                  .field("distance_twips", &L::distance_twips, if_set)
                                  .field("restart", &L::restart, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ColumnDef*) {
    static const auto codec = record<ColumnDef>("ColumnDef")
                                  .field("width_twips", &ColumnDef::width_twips)
                                  .field("space_twips", &ColumnDef::space_twips, if_not_default);
    return codec;
}

const serde::Codec& serde_codec(const ColumnsLayout*) {
    using C = ColumnsLayout;
    static const auto codec = record<C>("ColumnsLayout")
                                  .field("count", &C::count)
                                  .field("space_twips", &C::space_twips, if_not_default)
                                  .field("separator", &C::separator, if_true)
                                  .field("equal_width_explicit_false", &C::equal_width_explicit_false, if_true)
                                  .field("cols", &C::cols, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const SectionProperties*) {
    using P = SectionProperties;
    static const auto codec = record<P>("SectionProperties")
                                  .field("page_size", &P::page_size, defaulted)
                                  .field("margins", &P::margins, &fresh_record_codec<PageMargins>, defaulted)
                                  .field("orientation", &P::orientation, defaulted)
                                  .field("columns", &P::columns, if_not_default)
                                  .field("title_pg", &P::title_pg, if_true)
                                  .field("page_borders", &P::page_borders, if_set)
                                  .field("line_numbering", &P::line_numbering, if_set)
                                  .field("columns_layout", &P::columns_layout, if_set)
                                  .field("page_size_raw_xml", &P::page_size_raw_xml, if_set)
                                  .field("page_margin_raw_xml", &P::page_margin_raw_xml, if_set)
                                  .field("page_num_type_raw_xml", &P::page_num_type_raw_xml, if_set)
                                  .field("doc_grid_raw_xml", &P::doc_grid_raw_xml, if_set)
                                  .field("section_start", &P::section_start, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SectionHeaderFooter*) {
    using R = SectionHeaderFooter;
    static const auto codec = record<R>("SectionHeaderFooter")
                                  .field("kind", &R::kind)
                                  .field("rid", &R::rid)
                                  .field("target", &R::target, if_not_empty);
    return codec;
}

// A section without "properties" keeps the record's own default, which has no column count
// (section_properties_without_columns), while "properties": {} reads one column.
const serde::Codec& serde_codec(const Section*) {
    static const auto codec = record<Section>("Section")
                                  .field("properties", &Section::properties, &fresh_record_codec<SectionProperties>, defaulted)
                                  .field("headers", &Section::headers, if_not_empty)
                                  .field("footers", &Section::footers, if_not_empty);
    return codec;
}

// The three lists are always written together: the document leaves the whole record out when
// all three are empty.
const serde::Codec& serde_codec(const HeaderFooterVariants*) {
    using V = HeaderFooterVariants;
    static const auto codec = record<V>("HeaderFooterVariants")
                                  .field("default", &V::default_, defaulted)
                                  .field("first", &V::first, defaulted)
                                  .field("even", &V::even, defaulted);
    return codec;
}

std::expected<SectionProperties, serde::Error> deserialize_section_properties(const serde::Json& value) {
    return serde::from_json<SectionProperties>(value);
}

std::expected<PageSize, serde::Error> deserialize_page_size(const serde::Json& value) {
    return serde::from_json<PageSize>(value);
}

std::expected<PageMargins, serde::Error> deserialize_docs_page_margins(const serde::Json& value) {
    return serde::from_json<PageMargins>(value);
}

std::expected<std::optional<PageBorders>, serde::Error> deserialize_page_borders(const serde::Json& value) {
    return serde::from_json<std::optional<PageBorders>>(value);
}

std::expected<std::optional<LineNumbering>, serde::Error> deserialize_line_numbering(const serde::Json& value) {
    return serde::from_json<std::optional<LineNumbering>>(value);
}

std::expected<std::optional<ColumnsLayout>, serde::Error> deserialize_columns_layout(const serde::Json& value) {
    return serde::from_json<std::optional<ColumnsLayout>>(value);
}

std::expected<std::vector<Section>, serde::Error> deserialize_sections(const serde::Json& value) {
    return serde::from_json<std::vector<Section>>(value);
}

std::expected<HeaderFooterVariants, serde::Error> deserialize_header_footer_variants(const serde::Json& value) {
    return serde::from_json<HeaderFooterVariants>(value);
}

}  // namespace ondrel::docs
