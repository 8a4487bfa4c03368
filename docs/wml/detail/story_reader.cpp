// Story-part reading of the package reader. Every function that receives a start tag consumes
// the element through its end tag; unknown children are skipped whole, so that a property change
// record (w:pPrChange, w:rPrChange, w:tcPrChange) never overrides the current properties.
#include "docs/wml/detail/story_reader.hpp"

#include <utility>

namespace ondrel::docs::wml::detail {
namespace {

using xml::Event;
using xml::EventKind;
using xml::XmlError;

// Calls on_tag for each child element of the element whose start tag was read last, until its
// end tag. on_tag consumes the child (through its end tag when it is a start tag).
template <class OnTag>
Result<void, XmlError> for_each_child(NsReader& r, OnTag on_tag) {
    const std::size_t depth = r.depth();
    for (;;) {
        auto event = r.next();
        if (!event) return std::unexpected(event.error());
        switch (event->kind) {
            case EventKind::EndOfInput: return {};
            case EventKind::EndTag:
                if (r.depth() < depth) return {};
                break;
            case EventKind::StartTag:
            case EventKind::EmptyTag:
                if (auto handled = on_tag(*event); !handled) return handled;
                break;
            default: break;
        }
    }
}

// Children of an element that may be empty (<x/>): nothing to read then.
template <class OnTag>
Result<void, XmlError> children_of(NsReader& r, const Event& start, OnTag on_tag) {
    if (start.kind == EventKind::EmptyTag) return {};
    return for_each_child(r, on_tag);
}

std::optional<std::int64_t> integer_attribute(const NsReader& r, const Event& tag, Ns ns,
                                              std::string_view name) {
    const auto value = r.attribute(tag, ns, name);
    return value ? parse_integer(*value) : std::nullopt;
}

std::optional<std::string> w_val(const NsReader& r, const Event& tag) { return r.attribute(tag, Ns::W, "val"); }

Toggle toggle(const NsReader& r, const Event& tag) { return on_off(w_val(r, tag)); }

Border border(const NsReader& r, const Event& tag) {
    return Border{w_val(r, tag), integer_attribute(r, tag, Ns::W, "sz"), r.attribute(tag, Ns::W, "color"),
                  integer_attribute(r, tag, Ns::W, "space")};
}

std::optional<HeaderFooterType> header_footer_type(const std::optional<std::string>& type) {
    if (!type || *type == "default") return HeaderFooterType::Default;
    if (*type == "first") return HeaderFooterType::First;
    if (*type == "even") return HeaderFooterType::Even;
    return std::nullopt;
}

std::uint32_t bookmark_id(const NsReader& r, const Event& tag) {
    const auto id = integer_attribute(r, tag, Ns::W, "id");
    if (!id || *id < 0 || *id > 0xFFFFFFFFll) return 0;
    return static_cast<std::uint32_t>(*id);
}

Indentation indentation(const NsReader& r, const Event& tag) {
    Indentation ind;
    ind.start = integer_attribute(r, tag, Ns::W, "start");
    if (!ind.start) ind.start = integer_attribute(r, tag, Ns::W, "left");
    ind.end = integer_attribute(r, tag, Ns::W, "end");
    if (!ind.end) ind.end = integer_attribute(r, tag, Ns::W, "right");
    ind.hanging = integer_attribute(r, tag, Ns::W, "hanging");
    // One special indentation: hanging wins, as it does in Word.
    if (!ind.hanging) ind.first_line = integer_attribute(r, tag, Ns::W, "firstLine");
    return ind;
}

}  // namespace

StoryReader::StoryReader(NsReader& reader, std::function<std::string(std::string_view)> hyperlink_target)
    : r_(reader), hyperlink_target_(std::move(hyperlink_target)) {}

Result<std::vector<BlockChild>, XmlError> StoryReader::blocks(std::optional<SectionProperties>* section) {
    std::vector<BlockChild> out;
    if (auto read = block_children(out, 0, section); !read) return std::unexpected(read.error());
    return out;
}

Result<void, XmlError> StoryReader::block_children(std::vector<BlockChild>& out, std::size_t nesting,
                                                   std::optional<SectionProperties>* section) {
    return for_each_child(r_, [&](const Event& tag) { return block_child(tag, out, nesting, section); });
}

Result<void, XmlError> StoryReader::block_child(const Event& tag, std::vector<BlockChild>& out,
                                                std::size_t nesting, std::optional<SectionProperties>* section) {
    const Name name = r_.name(tag);
    if (name.is(Ns::W, "p")) {
        auto p = paragraph(tag);
        if (!p) return std::unexpected(p.error());
        out.push_back(BlockChild{std::move(*p)});
        return {};
    }
    if (name.is(Ns::W, "tbl") || name.is(Ns::W, "sdt")) {
        if (nesting >= kMaxBlockNesting) {
            ++skipped_;
            return r_.skip(tag);
        }
        if (name.local == "tbl") {
            auto t = table(tag, nesting + 1);
            if (!t) return std::unexpected(t.error());
            out.push_back(BlockChild{std::move(*t)});
        } else {
            auto s = sdt(tag, nesting + 1);
            if (!s) return std::unexpected(s.error());
            out.push_back(BlockChild{std::move(*s)});
        }
        return {};
    }
    if (section != nullptr && name.is(Ns::W, "sectPr")) {
        auto s = section_properties(tag);
        if (!s) return std::unexpected(s.error());
        *section = std::move(*s);
        return {};
    }
    out.push_back(BlockChild{OtherBlock{r_.display_name(tag)}});
    return r_.skip(tag);
}

Result<Paragraph, XmlError> StoryReader::paragraph(const Event& start) {
    Paragraph p;
    if (start.kind == EventKind::EmptyTag) return p;
    auto read = for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        if (r_.name(tag).is(Ns::W, "pPr")) {
            if (tag.kind == EventKind::EmptyTag) return {};
            return paragraph_properties(p.properties);
        }
        auto child = inline_child(tag, 0);
        if (!child) return std::unexpected(child.error());
        if (*child) p.children.push_back(std::move(**child));
        return {};
    });
    if (!read) return std::unexpected(read.error());
    return p;
}

Result<void, XmlError> StoryReader::paragraph_properties(ParagraphProperties& out) {
    return for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.ns != Ns::W) return r_.skip(tag);
        if (name.local == "pStyle") {
            out.style = w_val(r_, tag);
        } else if (name.local == "jc") {
            out.justification = w_val(r_, tag);
        } else if (name.local == "ind") {
            out.indentation = indentation(r_, tag);
        } else if (name.local == "spacing") {
            out.spacing = Spacing{integer_attribute(r_, tag, Ns::W, "before"),
                                  integer_attribute(r_, tag, Ns::W, "after"),
                                  integer_attribute(r_, tag, Ns::W, "line"), r_.attribute(tag, Ns::W, "lineRule")};
        } else if (name.local == "numPr") {
            NumberingReference numbering;
            auto read = children_of(r_, tag, [&](const Event& child) -> Result<void, XmlError> {
                const Name n = r_.name(child);
                if (n.is(Ns::W, "numId")) numbering.num_id = parse_integer(w_val(r_, child).value_or(""));
                if (n.is(Ns::W, "ilvl")) numbering.level = parse_integer(w_val(r_, child).value_or(""));
                return r_.skip(child);
            });
            if (!read) return read;
            out.numbering = numbering;
            return {};
        } else if (name.local == "sectPr") {
            auto section = section_properties(tag);
            if (!section) return std::unexpected(section.error());
            out.section = std::move(*section);
            return {};
        }
        return r_.skip(tag);
    });
}

Result<std::optional<ParagraphChild>, XmlError> StoryReader::inline_child(const Event& tag, std::size_t nesting) {
    const Name name = r_.name(tag);
    if (name.ns == Ns::W) {
        if (name.local == "r") {
            auto run_read = run(tag);
            if (!run_read) return std::unexpected(run_read.error());
            return ParagraphChild{std::move(*run_read)};
        }
        if (name.local == "ins" || name.local == "del" || name.local == "hyperlink") {
            if (nesting >= kMaxInlineNesting) {
                ++skipped_;
                if (auto skipped = r_.skip(tag); !skipped) return std::unexpected(skipped.error());
                return std::nullopt;
            }
            std::vector<ParagraphChild> children;
            if (tag.kind == EventKind::StartTag) {
                if (auto read = inline_children(children, nesting + 1); !read) return std::unexpected(read.error());
            }
            if (name.local == "hyperlink") {
                Hyperlink link{r_.attribute(tag, Ns::R, "id"), r_.attribute(tag, Ns::W, "anchor"), {}, std::move(children)};
                if (link.rel_id) link.target = hyperlink_target_(*link.rel_id);
                return ParagraphChild{std::move(link)};
            }
            std::string id = r_.attribute(tag, Ns::W, "id").value_or("");
            std::string author = r_.attribute(tag, Ns::W, "author").value_or("");
            std::optional<std::string> date = r_.attribute(tag, Ns::W, "date");
            if (name.local == "ins") {
                return ParagraphChild{Insertion{std::move(id), std::move(author), std::move(date), std::move(children)}};
            }
            return ParagraphChild{Deletion{std::move(id), std::move(author), std::move(date), std::move(children)}};
        }
        if (name.local == "bookmarkStart") {
            ParagraphChild child{BookmarkStart{bookmark_id(r_, tag), r_.attribute(tag, Ns::W, "name").value_or("")}};
            if (auto skipped = r_.skip(tag); !skipped) return std::unexpected(skipped.error());
            return child;
        }
        if (name.local == "bookmarkEnd") {
            ParagraphChild child{BookmarkEnd{bookmark_id(r_, tag)}};
            if (auto skipped = r_.skip(tag); !skipped) return std::unexpected(skipped.error());
            return child;
        }
        if (name.local == "commentRangeStart" || name.local == "commentRangeEnd") {
            std::string id = r_.attribute(tag, Ns::W, "id").value_or("");
            if (auto skipped = r_.skip(tag); !skipped) return std::unexpected(skipped.error());
            if (name.local == "commentRangeStart") return ParagraphChild{CommentRangeStart{std::move(id)}};
            return ParagraphChild{CommentRangeEnd{std::move(id)}};
        }
    }
    ParagraphChild other{OtherInline{r_.display_name(tag)}};
    if (auto skipped = r_.skip(tag); !skipped) return std::unexpected(skipped.error());
    return other;
}

Result<void, XmlError> StoryReader::inline_children(std::vector<ParagraphChild>& out, std::size_t nesting) {
    return for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        auto child = inline_child(tag, nesting);
        if (!child) return std::unexpected(child.error());
        if (*child) out.push_back(std::move(**child));
        return {};
    });
}

Result<Run, XmlError> StoryReader::run(const Event& start) {
    Run run;
    auto read = children_of(r_, start, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.ns == Ns::W) {
            if (name.local == "rPr") {
                if (tag.kind == EventKind::EmptyTag) return {};
                return run_properties(run.properties);
            }
            if (name.local == "t" || name.local == "delText") {
                auto text = r_.text(tag);
                if (!text) return std::unexpected(text.error());
                if (name.local == "t") {
                    run.children.push_back(Text{std::move(*text)});
                } else {
                    run.children.push_back(DeletedText{std::move(*text)});
                }
                return {};
            }
            if (name.local == "tab") {
                run.children.push_back(Tab{});
                return r_.skip(tag);
            }
            if (name.local == "br") {
                const auto type = r_.attribute(tag, Ns::W, "type");
                run.children.push_back(Break{type == "page"     ? BreakType::Page
                                             : type == "column" ? BreakType::Column
                                                                : BreakType::TextWrapping});
                return r_.skip(tag);
            }
            if (name.local == "sym") {
                run.children.push_back(Symbol{r_.attribute(tag, Ns::W, "font").value_or(""),
                                              r_.attribute(tag, Ns::W, "char").value_or("")});
                return r_.skip(tag);
            }
            if (name.local == "drawing") {
                auto d = drawing(tag);
                if (!d) return std::unexpected(d.error());
                run.children.push_back(std::move(*d));
                return {};
            }
        }
        run.children.push_back(OtherRunChild{r_.display_name(tag)});
        return r_.skip(tag);
    });
    if (!read) return std::unexpected(read.error());
    return run;
}

Result<void, XmlError> StoryReader::run_properties(RunProperties& out) {
    return for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.ns == Ns::W) {
            const std::string_view l = name.local;
            if (l == "rStyle") out.style = w_val(r_, tag);
            else if (l == "rFonts") {
                out.font_ascii = r_.attribute(tag, Ns::W, "ascii");
                out.font_h_ansi = r_.attribute(tag, Ns::W, "hAnsi");
            } else if (l == "b") out.bold = toggle(r_, tag);
            else if (l == "bCs") out.bold_cs = toggle(r_, tag);
            else if (l == "i") out.italic = toggle(r_, tag);
            else if (l == "iCs") out.italic_cs = toggle(r_, tag);
            else if (l == "strike") out.strike = toggle(r_, tag);
            else if (l == "color") out.color = w_val(r_, tag);
            else if (l == "sz") out.size = parse_integer(w_val(r_, tag).value_or(""));
            else if (l == "szCs") out.size_cs = parse_integer(w_val(r_, tag).value_or(""));
            else if (l == "highlight") out.highlight = w_val(r_, tag);
            else if (l == "u") out.underline = w_val(r_, tag).value_or("");
            else if (l == "vertAlign") out.vert_align = w_val(r_, tag);
        }
        return r_.skip(tag);
    });
}

Result<Drawing, XmlError> StoryReader::drawing(const Event& start) {
    Drawing d;
    if (start.kind == EventKind::EmptyTag) return d;
    // The drawing's elements are found by name wherever they stand in its subtree; only a blip
    // inside pic:pic names the picture.
    std::size_t pic_depth = 0;  // depth of the pic:pic being read, 0 outside one
    AnchorAxis* axis = nullptr;
    std::size_t axis_depth = 0;
    const std::size_t depth = r_.depth();
    for (;;) {
        auto event = r_.next();
        if (!event) return std::unexpected(event.error());
        if (event->kind == EventKind::EndOfInput) return d;
        if (event->kind == EventKind::EndTag) {
            if (r_.depth() < depth) return d;
            if (pic_depth != 0 && r_.depth() < pic_depth) pic_depth = 0;
            if (axis != nullptr && r_.depth() < axis_depth) axis = nullptr;
            continue;
        }
        if (event->kind != EventKind::StartTag && event->kind != EventKind::EmptyTag) continue;
        const Event& tag = *event;
        const Name name = r_.name(tag);
        const auto unsigned_attribute = [&](std::string_view a) -> std::uint64_t {
            const auto v = integer_attribute(r_, tag, Ns::None, a);
            return v && *v > 0 ? static_cast<std::uint64_t>(*v) : 0;
        };
        if (name.ns == Ns::WP) {
            if (name.local == "anchor") {
                Anchor anchor;
                anchor.behind_doc = on_off(r_.attribute(tag, Ns::None, "behindDoc").value_or("0"));
                anchor.dist_t = integer_attribute(r_, tag, Ns::None, "distT").value_or(0);
                anchor.dist_b = integer_attribute(r_, tag, Ns::None, "distB").value_or(0);
                anchor.dist_l = integer_attribute(r_, tag, Ns::None, "distL").value_or(0);
                anchor.dist_r = integer_attribute(r_, tag, Ns::None, "distR").value_or(0);
                d.anchor = anchor;
            } else if (name.local == "extent" && d.width_emu == 0 && d.height_emu == 0) {
                d.width_emu = unsigned_attribute("cx");
                d.height_emu = unsigned_attribute("cy");
            } else if (name.local == "docPr") {
                const auto id = integer_attribute(r_, tag, Ns::None, "id");
                d.id = id && *id > 0 && *id <= 0xFFFFFFFFll ? static_cast<std::uint32_t>(*id) : 0;
                d.name = r_.attribute(tag, Ns::None, "name").value_or("");
                d.description = r_.attribute(tag, Ns::None, "descr");
                d.title = r_.attribute(tag, Ns::None, "title");
            } else if (d.anchor && (name.local == "positionH" || name.local == "positionV")) {
                axis = name.local == "positionH" ? &d.anchor->horizontal : &d.anchor->vertical;
                axis->relative_from = r_.attribute(tag, Ns::None, "relativeFrom").value_or("");
                axis_depth = r_.depth();
            } else if (axis != nullptr && (name.local == "posOffset" || name.local == "align")) {
                auto text = r_.text(tag);
                if (!text) return std::unexpected(text.error());
                if (name.local == "posOffset") {
                    axis->offset = parse_integer(*text);
                } else {
                    axis->align = std::move(*text);
                }
            } else if (d.anchor) {
                const std::string_view l = name.local;
                if (l == "wrapNone") d.anchor->wrap = AnchorWrapType::None;
                else if (l == "wrapSquare") d.anchor->wrap = AnchorWrapType::Square;
                else if (l == "wrapTight") d.anchor->wrap = AnchorWrapType::Tight;
                else if (l == "wrapThrough") d.anchor->wrap = AnchorWrapType::Through;
                else if (l == "wrapTopAndBottom") d.anchor->wrap = AnchorWrapType::TopAndBottom;
            }
        } else if (name.is(Ns::PIC, "pic") && tag.kind == EventKind::StartTag && pic_depth == 0) {
            pic_depth = r_.depth();
        } else if (name.is(Ns::A, "blip") && pic_depth != 0 && !d.picture_rel_id) {
            d.picture_rel_id = r_.attribute(tag, Ns::R, "embed");
        }
    }
}

Result<SectionProperties, XmlError> StoryReader::section_properties(const Event& start) {
    SectionProperties s;
    auto read = children_of(r_, start, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.ns != Ns::W) return r_.skip(tag);
        const std::string_view l = name.local;
        if (l == "headerReference" || l == "footerReference") {
            const auto type = header_footer_type(r_.attribute(tag, Ns::W, "type"));
            if (type) {
                HeaderFooterReference ref{*type, r_.attribute(tag, Ns::R, "id").value_or("")};
                (l == "headerReference" ? s.headers : s.footers).push_back(std::move(ref));
            }
        } else if (l == "type") {
            s.section_type = w_val(r_, tag);
        } else if (l == "pgSz") {
            s.page_size = PageSize{integer_attribute(r_, tag, Ns::W, "w").value_or(0),
                                   integer_attribute(r_, tag, Ns::W, "h").value_or(0),
                                   r_.attribute(tag, Ns::W, "orient") == "landscape"};
        } else if (l == "pgMar") {
            const auto m = [&](std::string_view a) { return integer_attribute(r_, tag, Ns::W, a).value_or(0); };
            s.margins = PageMargins{m("top"), m("right"), m("bottom"), m("left"), m("header"), m("footer"), m("gutter")};
        } else if (l == "cols") {
            s.columns = integer_attribute(r_, tag, Ns::W, "num");
            s.column_space = integer_attribute(r_, tag, Ns::W, "space");
        } else if (l == "titlePg") {
            s.title_page = toggle(r_, tag);
        }
        return r_.skip(tag);
    });
    if (!read) return std::unexpected(read.error());
    return s;
}

Result<Table, XmlError> StoryReader::table(const Event& start, std::size_t nesting) {
    Table t;
    if (start.kind == EventKind::EmptyTag) return t;
    if (auto read = table_rows(t, nesting); !read) return std::unexpected(read.error());
    return t;
}

// The rows of a table, also those that a row-level content control (or custom XML) wraps.
Result<void, XmlError> StoryReader::table_rows(Table& t, std::size_t nesting) {
    return for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.is(Ns::W, "tr")) {
            TableRow row;
            if (tag.kind == EventKind::StartTag) {
                if (auto read = row_cells(row, nesting); !read) return read;
            }
            t.rows.push_back(std::move(row));
            return {};
        }
        if (name.is(Ns::W, "tblPr")) {
            return children_of(r_, tag, [&](const Event& child) -> Result<void, XmlError> {
                if (r_.name(child).is(Ns::W, "tblStyle")) t.style = w_val(r_, child);
                return r_.skip(child);
            });
        }
        if (name.is(Ns::W, "tblGrid")) {
            return children_of(r_, tag, [&](const Event& child) -> Result<void, XmlError> {
                if (r_.name(child).is(Ns::W, "gridCol")) {
                    t.grid.push_back(integer_attribute(r_, child, Ns::W, "w").value_or(0));
                }
                return r_.skip(child);
            });
        }
        if ((name.is(Ns::W, "sdt") || name.is(Ns::W, "sdtContent") || name.is(Ns::W, "customXml")) &&
            tag.kind == EventKind::StartTag) {
            if (nesting >= kMaxBlockNesting) {
                ++skipped_;
                return r_.skip(tag);
            }
            return table_rows(t, nesting + 1);
        }
        return r_.skip(tag);
    });
}

// The cells of a row, also those that a cell-level content control (or custom XML) wraps.
Result<void, XmlError> StoryReader::row_cells(TableRow& row, std::size_t nesting) {
    return for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.is(Ns::W, "tc")) {
            auto c = cell(tag, nesting);
            if (!c) return std::unexpected(c.error());
            row.cells.push_back(std::move(*c));
            return {};
        }
        if ((name.is(Ns::W, "sdt") || name.is(Ns::W, "sdtContent") || name.is(Ns::W, "customXml")) &&
            tag.kind == EventKind::StartTag) {
            if (nesting >= kMaxBlockNesting) {
                ++skipped_;
                return r_.skip(tag);
            }
            return row_cells(row, nesting + 1);
        }
        return r_.skip(tag);
    });
}

Result<TableCell, XmlError> StoryReader::cell(const Event& start, std::size_t nesting) {
    TableCell c;
    if (start.kind == EventKind::EmptyTag) return c;
    auto read = for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        if (r_.name(tag).is(Ns::W, "tcPr")) {
            if (tag.kind == EventKind::EmptyTag) return {};
            return cell_properties(c.properties);
        }
        return block_child(tag, c.content, nesting, nullptr);
    });
    if (!read) return std::unexpected(read.error());
    return c;
}

Result<void, XmlError> StoryReader::cell_properties(TableCellProperties& out) {
    return for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.ns != Ns::W) return r_.skip(tag);
        const std::string_view l = name.local;
        if (l == "tcW") {
            out.width = TableWidth{integer_attribute(r_, tag, Ns::W, "w").value_or(0),
                                   r_.attribute(tag, Ns::W, "type").value_or("")};
        } else if (l == "gridSpan") {
            out.grid_span = parse_integer(w_val(r_, tag).value_or(""));
        } else if (l == "vMerge") {
            // A w:vMerge without a value continues the merge above it.
            out.vertical_merge = w_val(r_, tag).value_or("continue");
        } else if (l == "shd") {
            out.shading = CellShading{w_val(r_, tag), r_.attribute(tag, Ns::W, "color"), r_.attribute(tag, Ns::W, "fill")};
        } else if (l == "tcBorders") {
            CellBorders borders;
            auto read = children_of(r_, tag, [&](const Event& side) -> Result<void, XmlError> {
                const Name s = r_.name(side);
                if (s.ns == Ns::W) {
                    if (s.local == "top") borders.top = border(r_, side);
                    else if (s.local == "bottom") borders.bottom = border(r_, side);
                    else if (s.local == "left" || s.local == "start") borders.left = border(r_, side);
                    else if (s.local == "right" || s.local == "end") borders.right = border(r_, side);
                }
                return r_.skip(side);
            });
            if (!read) return read;
            out.borders = borders;
            return {};
        }
        return r_.skip(tag);
    });
}

Result<StructuredDocumentTag, XmlError> StoryReader::sdt(const Event& start, std::size_t nesting) {
    StructuredDocumentTag s;
    auto read = children_of(r_, start, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.is(Ns::W, "sdtPr") && tag.kind == EventKind::StartTag) return sdt_properties(s.properties);
        if (name.is(Ns::W, "sdtContent") && tag.kind == EventKind::StartTag) {
            return block_children(s.content, nesting, nullptr);
        }
        return r_.skip(tag);
    });
    if (!read) return std::unexpected(read.error());
    return s;
}

Result<void, XmlError> StoryReader::sdt_properties(SdtProperties& out) {
    return for_each_child(r_, [&](const Event& tag) -> Result<void, XmlError> {
        const Name name = r_.name(tag);
        if (name.is(Ns::W, "tag")) out.tag = w_val(r_, tag);
        else if (name.is(Ns::W, "alias")) out.alias = w_val(r_, tag);
        else if (name.is(Ns::W, "docPartObj") || name.is(Ns::W, "docPartList")) {
            return children_of(r_, tag, [&](const Event& child) -> Result<void, XmlError> {
                if (r_.name(child).is(Ns::W, "docPartGallery")) out.doc_part_gallery = w_val(r_, child);
                return r_.skip(child);
            });
        }
        return r_.skip(tag);
    });
}

}  // namespace ondrel::docs::wml::detail
