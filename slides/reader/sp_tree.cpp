// The shape-tree walk. One state machine over the pull reader's events: each event goes first to
// the open raw captures (which consume everything inside the element they cut out), then to the
// start, empty and end dispatch by local name. The p:sp being read collects into a PendingShape
// and, in parallel, into its re-serialised text, so that at </p:sp> the shape can still become a
// raw custom-geometry shape when it uses what the model does not hold.
#include "slides/reader/sp_tree.hpp"

#include <array>
#include <utility>

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "slides/reader/attribute_readers.hpp"
#include "slides/reader/fill_reader.hpp"
#include "slides/reader/hyperlink_reader.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/reader/raw_fragments.hpp"
#include "slides/reader/tag_writer.hpp"
#include "slides/theme/raw_capture.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

// Capture kinds in the order an event is offered to them.
enum class Capture : std::uint8_t {
    Transition,
    Timing,
    Background,
    ClrMapOvr,
    SlideExtLst,
    CsldExtLst,
    Sp3d,
    Line,
    ShapeFill,
    Style,
    EffectLst,
    RprChild,
    PprChild,
    EndParaRPr,
    Count,
};

struct PendingShape {
    Position position;
    bool has_own_xfrm = false;
    std::optional<TextInsets> text_insets;
    std::optional<TextBodyProperties> text_body_props;
    std::optional<std::string> text_warp;
    std::optional<Fill> fill;
    std::vector<Paragraph> paragraphs;
    std::optional<std::string> blip_rid;
    std::optional<std::string> sp3d_xml;
    std::optional<std::string> effect_list_xml;
    std::optional<std::string> line_xml;
    std::optional<std::string> fill_xml;
    std::optional<std::string> style_xml;
    std::optional<Placeholder> placeholder;
    std::optional<std::uint32_t> source_id;
    std::optional<Hyperlink> hyperlink;
};

// The re-serialised p:sp and the four facts that decide whether the model can hold it.
struct SpText {
    std::string text;
    bool fill = false;            // noFill or solidFill directly under spPr
    bool has_text = false;        // an r or t anywhere
    bool custom_geometry = false;
    bool raw_only = false;        // spPr content only raw XML carries
    std::uint32_t sppr_nesting = 0;
    std::uint32_t sppr_depth = 0;
    bool direct_sppr_child = false;  // the last start tag was a direct child of spPr
};

enum class SpacingTarget : std::uint8_t { None, Line, Before, After };

struct RunFill {
    std::optional<std::string> color;
    std::optional<std::int64_t> lum_mod;
    std::optional<std::int64_t> lum_off;
};

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool false_flag(const std::optional<std::string>& value) { return value == "0" || value == "false"; }

std::optional<std::string> valid_utf8(std::string text) {
    if (!text::is_valid_utf8(text)) return std::nullopt;
    return text;
}

class Walk {
public:
    Walk(std::string_view part, const SpTreeContext& context)
        : reader_(part, xml::ReaderOptions{.validate_utf8 = false}), context_(context) {}

    Result<SpTreeRead, std::string> run() {
        for (;;) {
            auto event = reader_.next();
            if (!event) return fail_event(event);
            if (event->kind == xml::EventKind::EndOfInput) break;
            if (sp_text_) note_sp_text(*event);
            if (auto consumed = offer_to_capture(event); !consumed) {
                return std::unexpected(std::move(consumed.error()));
            } else if (*consumed) {
                continue;
            }
            if (auto handled = dispatch(*event); !handled) return std::unexpected(std::move(handled.error()));
        }
        finish_run();
        finish_paragraph();
        finish_pending_shape();
        return std::move(result_);
    }

private:
    using Step = Result<void, std::string>;

    Result<SpTreeRead, std::string> fail_event(const Result<xml::Event, xml::XmlError>& event) {
        for (auto& capture : captures_) {
            if (capture) return std::unexpected(feed_raw_capture(*capture, event).error());
        }
        return std::unexpected(std::string(xml_reader_prefix) + ": " + event.error().message());
    }

    // --- captures ---

    Result<bool, std::string> offer_to_capture(const Result<xml::Event, xml::XmlError>& event) {
        for (std::size_t kind = 0; kind < captures_.size(); ++kind) {
            auto& capture = captures_[kind];
            if (!capture) continue;
            auto fed = feed_raw_capture(*capture, event);
            if (!fed) return std::unexpected(std::move(fed.error()));
            if (*fed) {
                const std::string name = std::move(capture->name);
                capture.reset();
                if (auto text = valid_utf8(std::move(**fed))) capture_done(static_cast<Capture>(kind), name, std::move(*text));
            }
            return true;
        }
        return false;
    }

    void open_capture(Capture kind, const xml::Event& tag, std::string_view local) {
        std::string written;
        write_start_tag(written, tag);
        captures_[static_cast<std::size_t>(kind)] = start_raw_capture(local, true, std::move(written));
    }

    void capture_done(Capture kind, std::string_view name, std::string text) {
        switch (kind) {
            case Capture::Transition: result_.transition_xml = std::move(text); break;
            case Capture::Timing: result_.timing_xml = std::move(text); break;
            case Capture::Background: result_.background_xml = std::move(text); break;
            case Capture::ClrMapOvr: result_.clr_map_ovr_xml = std::move(text); break;
            case Capture::SlideExtLst: result_.ext_lst_xml = std::move(text); break;
            case Capture::CsldExtLst: result_.csld_ext_lst_xml = std::move(text); break;
            case Capture::Sp3d: if (pending_) pending_->sp3d_xml = std::move(text); break;
            case Capture::Line: if (pending_) pending_->line_xml = std::move(text); break;
            case Capture::ShapeFill: if (pending_) pending_->fill_xml = std::move(text); break;
            case Capture::Style: if (pending_) pending_->style_xml = std::move(text); break;
            case Capture::EffectLst: if (pending_) pending_->effect_list_xml = std::move(text); break;
            case Capture::RprChild: rpr_extras_.append(text); break;
            case Capture::PprChild: (is_bullet_ppr_child(name) ? bullet_extras_ : ppr_extras_).append(text); break;
            case Capture::EndParaRPr:
                if (paragraph_) paragraph_->end_para_rpr_xml = end_para_rpr_text(text);
                break;
            case Capture::Count: break;
        }
    }

    // --- the p:sp text and its flags ---

    void note_sp_text(const xml::Event& event) {
        auto& sp = *sp_text_;
        const std::string_view local = xml_local_name(event.name);
        const bool start = event.kind == xml::EventKind::StartTag;
        const bool empty = event.kind == xml::EventKind::EmptyTag;
        sp.direct_sppr_child = false;
        if (start || empty) {
            if (local == "custGeom") sp.custom_geometry = true;
            if (sp.sppr_nesting == 1 && spPr_child_needs_raw(local, event)) sp.raw_only = true;
            if (sp.sppr_nesting >= 1) {
                if (local == "headEnd" || local == "tailEnd" || local == "prstDash") sp.raw_only = true;
                if (sp.sppr_depth == 0) {
                    sp.direct_sppr_child = true;
                    if (local == "noFill" || local == "solidFill") sp.fill = true;
                }
                if (start) ++sp.sppr_depth;
            }
            if (local == "r" || local == "t") sp.has_text = true;
            if (start && local == "spPr") {
                ++sp.sppr_nesting;
                sp.sppr_depth = 0;
            }
            if (start) {
                write_start_tag(sp.text, event);
            } else {
                write_empty_tag(sp.text, event);
            }
        } else if (event.kind == xml::EventKind::EndTag) {
            if (local == "spPr" && sp.sppr_nesting >= 1) {
                --sp.sppr_nesting;
                sp.sppr_depth = 0;
            } else if (sp.sppr_nesting >= 1 && sp.sppr_depth > 0) {
                --sp.sppr_depth;
            }
            write_end_tag(sp.text, event.name);
        } else if (event.kind == xml::EventKind::Text) {
            sp.text.append(event.body);
        }
    }

    // --- dispatch ---

    Step dispatch(const xml::Event& event) {
        switch (event.kind) {
            case xml::EventKind::StartTag: return start_tag(event);
            case xml::EventKind::EmptyTag: empty_tag(event); return {};
            case xml::EventKind::EndTag: end_tag(event); return {};
            case xml::EventKind::Text: return text(event.body, true);
            case xml::EventKind::CData: return text(event.body, false);
            default: return {};
        }
    }

    Step text(std::string_view body, bool escaped) {
        if (!inside_text_ || !run_) return {};
        if (!escaped) {
            // A CDATA section inside a:t is text like any other; dropping it would lose words.
            run_->text.append(text::to_utf8_lossy(body));
            return {};
        }
        auto unescaped = xml::unescape_strict(body);
        if (!unescaped) return std::unexpected("unescape texto: " + unescaped.error().message());
        run_->text.append(text::to_utf8_lossy(*unescaped));
        return {};
    }

    Step start_tag(const xml::Event& tag) {
        const std::string_view local = xml_local_name(tag.name);
        if (tree_closed_ && !csld_closed_) {
            if (local == "extLst" && after_tree_depth_ == 0 && !result_.csld_ext_lst_xml) {
                open_capture(Capture::CsldExtLst, tag, local);
                return {};
            }
            ++after_tree_depth_;
        }
        if (line_break_mode_) {
            apply_break_rpr(local, tag);
            return {};
        }
        bool direct_rpr_child = false;
        if (inside_rpr_) {
            if (rpr_child_depth_ == 0) {
                if (rpr_child_is_unmodelled(local)) {
                    open_capture(Capture::RprChild, tag, local);
                    return {};
                }
                direct_rpr_child = true;
            }
            ++rpr_child_depth_;
        } else if (inside_ppr_) {
            if (ppr_child_depth_ == 0 && ppr_child_is_unmodelled(local)) {
                open_capture(Capture::PprChild, tag, local);
                return {};
            }
            ++ppr_child_depth_;
        }
        if (local == "br") {
            append_line_break_run();
            line_break_mode_ = true;
            return {};
        }
        return start_dispatch(local, tag, direct_rpr_child);
    }

    Step start_dispatch(std::string_view local, const xml::Event& tag, bool direct_rpr_child) {
        if (text_element(local, tag, direct_rpr_child, true)) return {};
        if (local == "sp") {
            finish_pending_shape();
            pending_.emplace();
            sp_text_.emplace();
            write_start_tag(sp_text_->text, tag);
        } else if (local == "nvPr") {
            inside_nvpr_ = true;
        } else if (local == "cNvPr") {
            read_cnvpr_id(tag);
            inside_cnvpr_ = true;
        } else if (local == "xfrm") {
            inside_xfrm_ = true;
            if (pending_) {
                pending_->position.rot_60k = read_xfrm_rotation(tag);
                std::tie(pending_->position.flip_h, pending_->position.flip_v) = read_xfrm_flips(tag);
                pending_->has_own_xfrm = true;
            }
        } else if (local == "ln") {
            if (sp_text_ && sp_text_->sppr_nesting >= 1) open_capture(Capture::Line, tag, local);
        } else if (local == "sp3d") {
            open_capture(Capture::Sp3d, tag, local);
        } else if (local == "style") {
            if (pending_ && !(sp_text_ && sp_text_->sppr_nesting >= 1)) open_capture(Capture::Style, tag, local);
        } else if (local == "effectLst") {
            if (pending_) open_capture(Capture::EffectLst, tag, local);
        } else if (local == "grpSp") {
            finish_pending_shape();
            if (context_.nesting_used + open_groups_ >= max_group_depth) {
                return std::unexpected(std::string(group_depth_marker));
            }
            ++open_groups_;
        } else if (local == "pic" || local == "cxnSp" || local == "graphicFrame") {
            finish_pending_shape();
        } else if (local == "sld") {
            read_root_flags(tag);
        } else if (local == "spTree") {
            ++sp_tree_depth_;
        } else if (local == "bg") {
            open_capture(Capture::Background, tag, local);
        } else if (local == "transition") {
            open_capture(Capture::Transition, tag, local);
        } else if (local == "timing") {
            open_capture(Capture::Timing, tag, local);
        } else if (local == "clrMapOvr") {
            open_capture(Capture::ClrMapOvr, tag, local);
        } else if (local == "extLst") {
            if (csld_closed_ && !result_.ext_lst_xml) open_capture(Capture::SlideExtLst, tag, local);
        } else {
            position_element(local, tag);
        }
        return {};
    }

    void empty_tag(const xml::Event& tag) {
        const std::string_view local = xml_local_name(tag.name);
        if (line_break_mode_) {
            apply_break_rpr(local, tag);
            return;
        }
        bool direct_rpr_child = false;
        if (inside_rpr_ && rpr_child_depth_ == 0) {
            if (rpr_child_is_unmodelled(local)) {
                write_empty_tag(rpr_extras_, tag);
                return;
            }
            direct_rpr_child = true;
        } else if (!inside_rpr_ && inside_ppr_ && ppr_child_depth_ == 0 && ppr_child_is_unmodelled(local)) {
            write_empty_tag(is_bullet_ppr_child(local) ? bullet_extras_ : ppr_extras_, tag);
            return;
        }
        if (local == "br") {
            append_line_break_run();
        } else if (local == "rPr") {
            if (run_) read_rpr_attrs(tag, *run_);
        } else if (local == "pPr") {
            if (paragraph_) read_ppr_attrs(tag, *paragraph_);
        } else if (local == "endParaRPr") {
            if (!paragraph_) return;
            std::string written;
            write_empty_tag(written, tag);
            paragraph_->end_para_rpr_xml = end_para_rpr_text(written);
        } else if (text_element(local, tag, direct_rpr_child, false)) {
            return;
        } else if (local == "cNvPr") {
            read_cnvpr_id(tag);
        } else if (local == "sp3d" || local == "effectLst") {
            if (!pending_) return;
            std::string written;
            write_empty_tag(written, tag);
            (local == "sp3d" ? pending_->sp3d_xml : pending_->effect_list_xml) = std::move(written);
        } else if (local == "timing" || local == "transition") {
            std::string written;
            write_empty_tag(written, tag);
            (local == "timing" ? result_.timing_xml : result_.transition_xml) = std::move(written);
        } else {
            position_element(local, tag);
        }
    }

    // ph, off and ext, in either form: a legal <a:off x="1" y="2"></a:off> holds the same position.
    void position_element(std::string_view local, const xml::Event& tag) {
        if (local == "ph") {
            if (inside_nvpr_ && pending_) pending_->placeholder = read_placeholder_attrs(tag);
        } else if (local == "off") {
            if (inside_xfrm_ && pending_) std::tie(pending_->position.x_emu, pending_->position.y_emu) = read_off(tag);
        } else if (local == "ext") {
            if (inside_xfrm_ && pending_) {
                std::tie(pending_->position.width_emu, pending_->position.height_emu) = read_ext(tag);
            }
        }
    }

    // Elements of text bodies that read the same whether written as start or empty tags.
    // Returns whether the name was one of them.
    bool text_element(std::string_view local, const xml::Event& tag, bool direct_rpr_child, bool start) {
        if (local == "p") {
            paragraph_.emplace();
            // An empty <a:p/> is a blank line of the text, not nothing.
            if (!start) finish_paragraph();
        } else if (local == "r") {
            if (start) run_.emplace();
        } else if (local == "fld") {
            if (start && paragraph_) {
                run_.emplace();
                run_->field = TextField{find_attr(tag, "id").value_or(""), find_attr(tag, "type")};
            }
        } else if (local == "t") {
            if (start) inside_text_ = true;
        } else if (local == "pPr") {
            inside_ppr_ = true;
            bullet_extras_.clear();
            ppr_extras_.clear();
            ppr_child_depth_ = 0;
            if (paragraph_) read_ppr_attrs(tag, *paragraph_);
        } else if (local == "rPr") {
            inside_rpr_ = true;
            rpr_extras_.clear();
            rpr_child_depth_ = 0;
            if (run_) read_rpr_attrs(tag, *run_);
        } else if (local == "lnSpc" || local == "spcBef" || local == "spcAft") {
            if (start && inside_ppr_) {
                spacing_ = local == "lnSpc" ? SpacingTarget::Line
                           : local == "spcBef" ? SpacingTarget::Before : SpacingTarget::After;
            }
        } else if (local == "spcPct" || local == "spcPts") {
            read_spacing(local, tag);
        } else if (local == "buChar" || local == "buNone" || local == "buAutoNum") {
            if (!inside_ppr_ || !paragraph_) return true;
            if (local == "buChar") paragraph_->bullet_style = BulletStyle{BulletStyle::Char{find_attr(tag, "char").value_or("")}};
            if (local == "buNone") paragraph_->bullet_style = BulletStyle{BulletStyle::None{}};
            if (local == "buAutoNum") {
                paragraph_->bullet_style = BulletStyle{BulletStyle::AutoNum{find_attr(tag, "type").value_or("")}};
            }
        } else if (local == "solidFill") {
            if (start && inside_rpr_ && !(sp_text_ && sp_text_->direct_sppr_child)) run_fill_.emplace();
            if (start && sp_text_ && sp_text_->direct_sppr_child) open_capture(Capture::ShapeFill, tag, local);
        } else if (local == "srgbClr" || local == "schemeClr") {
            if (!run_fill_) return true;
            if (local == "srgbClr") {
                run_fill_->color = find_attr(tag, "val");
            } else if (const auto name = find_attr(tag, "val")) {
                if (auto color = resolve_scheme_color(context_.colors, *name)) run_fill_->color = std::move(color);
            }
        } else if (local == "lumMod" || local == "lumOff") {
            if (!run_fill_) return true;
            const auto value = find_attr(tag, "val");
            const auto parsed = value ? parse_owned_i64(*value) : std::nullopt;
            if (parsed) (local == "lumMod" ? run_fill_->lum_mod : run_fill_->lum_off) = parsed;
        } else if (local == "hlinkClick" || local == "hlinkMouseOver") {
            read_link(local, tag);
        } else if (local == "latin") {
            if (direct_rpr_child && run_) {
                if (auto face = find_attr(tag, "typeface"); face && !face->empty()) run_->font_face = std::move(face);
            }
        } else if (local == "endParaRPr") {
            if (paragraph_) open_capture(Capture::EndParaRPr, tag, local);
        } else if (local == "bodyPr") {
            if (start) inside_bodypr_ = true;
            if (pending_) {
                pending_->text_insets = read_body_insets(tag);
                pending_->text_body_props = read_body_props(tag);
            }
        } else if (local == "normAutofit" || local == "noAutofit" || local == "spAutoFit") {
            if (inside_bodypr_ && pending_) read_autofit(pending_->text_body_props, local, tag);
        } else if (local == "prstTxWarp") {
            if (!inside_bodypr_ || !pending_) return true;
            if (auto warp = find_attr(tag, "prst"); warp && !warp->empty()) pending_->text_warp = std::move(warp);
        } else {
            return false;
        }
        return true;
    }

    void read_spacing(std::string_view local, const xml::Event& tag) {
        if (spacing_ == SpacingTarget::None || !paragraph_) return;
        const auto value = find_attr(tag, "val");
        const auto parsed = value ? parse_i32(*value) : std::nullopt;
        if (!parsed) return;
        SpacingValue spacing = local == "spcPct" ? SpacingValue{SpacingValue::Percent{*parsed}}
                                                 : SpacingValue{SpacingValue::Points{*parsed}};
        auto& target = spacing_ == SpacingTarget::Line     ? paragraph_->line_spacing
                       : spacing_ == SpacingTarget::Before ? paragraph_->space_before
                                                           : paragraph_->space_after;
        target = std::move(spacing);
    }

    void read_link(std::string_view local, const xml::Event& tag) {
        if (inside_rpr_) {
            if (!run_) return;
            if (auto link = read_hyperlink(tag)) (local == "hlinkClick" ? run_->hyperlink : run_->hyperlink_mouse_over) = std::move(link);
            return;
        }
        // A shape's own click link lives in its cNvPr; outside a shape (groups and frames come
        // with their own readers) it has no owner here.
        if (local == "hlinkClick" && inside_cnvpr_ && pending_) {
            if (auto link = read_hyperlink(tag)) pending_->hyperlink = std::move(link);
        }
    }

    void end_tag(const xml::Event& tag) {
        const std::string_view local = xml_local_name(tag.name);
        if (line_break_mode_) {
            if (local == "br") line_break_mode_ = false;
            return;
        }
        if (tree_closed_ && !csld_closed_ && after_tree_depth_ > 0) --after_tree_depth_;
        if (inside_rpr_ && local != "rPr" && rpr_child_depth_ > 0) --rpr_child_depth_;
        if (!inside_rpr_ && inside_ppr_ && local != "pPr" && ppr_child_depth_ > 0) --ppr_child_depth_;
        if (local == "r" || local == "fld") {
            finish_run();
        } else if (local == "t") {
            inside_text_ = false;
        } else if (local == "p") {
            finish_run();
            finish_paragraph();
        } else if (local == "rPr") {
            end_rpr();
        } else if (local == "pPr") {
            end_ppr();
        } else if (local == "lnSpc" || local == "spcBef" || local == "spcAft") {
            spacing_ = SpacingTarget::None;
        } else if (local == "solidFill") {
            end_run_fill();
        } else if (local == "bodyPr") {
            inside_bodypr_ = false;
        } else if (local == "sp") {
            end_sp();
        } else if (local == "nvPr") {
            inside_nvpr_ = false;
        } else if (local == "cNvPr") {
            inside_cnvpr_ = false;
        } else if (local == "xfrm") {
            inside_xfrm_ = false;
        } else if (local == "grpSp") {
            if (open_groups_ > 0) --open_groups_;
        } else if (local == "spTree") {
            if (sp_tree_depth_ <= 1 && !csld_closed_) {
                tree_closed_ = true;
                sp_tree_depth_ = 0;
            } else if (sp_tree_depth_ > 0) {
                --sp_tree_depth_;
            }
        } else if (local == "cSld") {
            csld_closed_ = true;
        }
    }

    void end_rpr() {
        if (!rpr_extras_.empty() && run_) {
            if (auto extras = valid_utf8(std::move(rpr_extras_))) {
                auto split = split_highlight(*extras);
                run_->rpr_extra_children_xml =
                    split.rest.empty() ? std::nullopt : std::optional<std::string>(std::move(split.rest));
                run_->highlight = std::move(split.highlight);
            }
        }
        rpr_extras_.clear();
        inside_rpr_ = false;
        rpr_child_depth_ = 0;
    }

    void end_ppr() {
        if (paragraph_) {
            if (!bullet_extras_.empty()) {
                if (auto extras = valid_utf8(std::move(bullet_extras_))) paragraph_->ppr_bu_extras_xml = std::move(extras);
            }
            if (!ppr_extras_.empty()) {
                if (auto extras = valid_utf8(std::move(ppr_extras_))) paragraph_->ppr_extra_children_xml = std::move(extras);
            }
        }
        bullet_extras_.clear();
        ppr_extras_.clear();
        spacing_ = SpacingTarget::None;
        inside_ppr_ = false;
        ppr_child_depth_ = 0;
    }

    void end_run_fill() {
        if (!run_fill_) return;
        if (run_fill_->color) {
            std::string color = std::move(*run_fill_->color);
            if (run_fill_->lum_mod || run_fill_->lum_off) {
                if (auto adjusted = apply_luminance(color, run_fill_->lum_mod, run_fill_->lum_off)) color = std::move(*adjusted);
            }
            if (run_) run_->color = std::move(color);
        }
        run_fill_.reset();
    }

    void end_sp() {
        if (!sp_text_) return;
        SpText sp = std::move(*sp_text_);
        sp_text_.reset();
        const bool raw_features = sp.custom_geometry || sp.raw_only;
        if (!pending_) {
            if (raw_features || (sp.fill && !sp.has_text)) {
                Shape::CustomGeometry raw;
                raw.fill = shape_fill_from_raw(sp.text, context_.colors);
                raw.raw_xml = valid_utf8(std::move(sp.text)).value_or("");
                result_.shapes.push_back(Shape{std::move(raw)});
            }
            return;
        }
        if (raw_features || (sp.fill && !sp.has_text && !pending_->hyperlink)) {
            Shape::CustomGeometry raw;
            raw.position = pending_->position;
            raw.fill = shape_fill_from_raw(sp.text, context_.colors);
            raw.raw_xml = valid_utf8(std::move(sp.text)).value_or("");
            if (pending_->blip_rid) raw.blip_image_id = rid_placeholder(*pending_->blip_rid);
            raw.source_id = pending_->source_id;
            raw.hyperlink = std::move(pending_->hyperlink);
            pending_.reset();
            result_.shapes.push_back(Shape{std::move(raw)});
            return;
        }
        auto fill = shape_fill_from_raw(sp.text, context_.colors);
        const bool modelled = fill && (std::holds_alternative<Fill::None>(fill->value) ||
                                       std::holds_alternative<Fill::Solid>(fill->value));
        pending_->fill = modelled ? std::move(fill) : std::nullopt;
        finish_pending_shape();
    }

    // --- shapes, paragraphs and runs ---

    void read_cnvpr_id(const xml::Event& tag) {
        if (!pending_ || pending_->source_id) return;
        const auto id = find_attr(tag, "id");
        if (id) pending_->source_id = parse_owned_u32(trim_blanks(*id));
    }

    void read_root_flags(const xml::Event& tag) {
        if (false_flag(find_attr(tag, "show"))) result_.hidden = true;
        if (false_flag(find_attr(tag, "showMasterSp"))) result_.show_master_shapes = false;
        if (false_flag(find_attr(tag, "showMasterPhAnim"))) result_.show_master_placeholder_anim = false;
        result_.root_ns_decls = read_root_namespaces(tag);
    }

    void apply_break_rpr(std::string_view local, const xml::Event& tag) {
        if (local != "rPr" || !paragraph_ || paragraph_->runs.empty()) return;
        Run& last = paragraph_->runs.back();
        if (last.line_break) read_rpr_attrs(tag, last);
    }

    void append_line_break_run() {
        std::optional<Run> open = std::exchange(run_, std::nullopt);
        if (!paragraph_) return;
        if (open) paragraph_->runs.push_back(std::move(*open));
        Run line_break;
        line_break.line_break = true;
        paragraph_->runs.push_back(std::move(line_break));
    }

    void finish_run() {
        std::optional<Run> open = std::exchange(run_, std::nullopt);
        if (open && paragraph_) paragraph_->runs.push_back(std::move(*open));
    }

    void finish_paragraph() {
        std::optional<Paragraph> open = std::exchange(paragraph_, std::nullopt);
        if (open && pending_) pending_->paragraphs.push_back(std::move(*open));
    }

    void finish_pending_shape() {
        std::optional<PendingShape> pending = std::exchange(pending_, std::nullopt);
        if (!pending) return;
        if (!pending->has_own_xfrm) {
            const Position& p = pending->position;
            pending->position.inherited_box = InheritedBox{p.x_emu, p.y_emu, p.width_emu, p.height_emu};
        }
        Shape::Text text;
        text.position = std::move(pending->position);
        text.text_insets = pending->text_insets;
        text.text_body_props = std::move(pending->text_body_props);
        text.fill = std::move(pending->fill);
        text.paragraphs = std::move(pending->paragraphs);
        text.text_warp = std::move(pending->text_warp);
        text.sp3d_xml = std::move(pending->sp3d_xml);
        text.effect_list_xml = std::move(pending->effect_list_xml);
        text.placeholder = std::move(pending->placeholder);
        text.source_id = pending->source_id;
        text.hyperlink = std::move(pending->hyperlink);
        text.raw = TextShapeRaw{std::move(pending->line_xml), std::move(pending->fill_xml), std::move(pending->style_xml)};
        result_.shapes.push_back(Shape{std::move(text)});
    }

    xml::Reader reader_;
    const SpTreeContext& context_;
    SpTreeRead result_;

    std::optional<PendingShape> pending_;
    std::optional<SpText> sp_text_;
    std::optional<Paragraph> paragraph_;
    std::optional<Run> run_;
    std::array<std::optional<RawCapture>, static_cast<std::size_t>(Capture::Count)> captures_;

    std::uint32_t open_groups_ = 0;
    bool inside_nvpr_ = false;
    bool inside_cnvpr_ = false;
    bool inside_xfrm_ = false;
    bool inside_ppr_ = false;
    bool inside_rpr_ = false;
    bool inside_text_ = false;
    bool inside_bodypr_ = false;
    bool line_break_mode_ = false;
    SpacingTarget spacing_ = SpacingTarget::None;
    std::optional<RunFill> run_fill_;
    std::string bullet_extras_;
    std::string ppr_extras_;
    std::string rpr_extras_;
    std::uint32_t rpr_child_depth_ = 0;
    std::uint32_t ppr_child_depth_ = 0;

    std::uint32_t sp_tree_depth_ = 0;
    bool tree_closed_ = false;
    bool csld_closed_ = false;
    std::uint32_t after_tree_depth_ = 0;
};

}  // namespace

bool rpr_child_is_unmodelled(std::string_view local) {
    return local != "latin" && local != "solidFill" && local != "hlinkClick" && local != "hlinkMouseOver";
}

bool ppr_child_is_unmodelled(std::string_view local) {
    return local != "lnSpc" && local != "spcBef" && local != "spcAft" && local != "buNone" && local != "buChar" &&
           local != "buAutoNum";
}

bool is_bullet_ppr_child(std::string_view local) {
    return local == "buClr" || local == "buClrTx" || local == "buSzTx" || local == "buSzPct" || local == "buSzPts" ||
           local == "buFont" || local == "buFontTx";
}

Result<SpTreeRead, std::string> parse_sp_tree(std::string_view part, const SpTreeContext& context) {
    return Walk(part, context).run();
}

Result<std::vector<Shape>, std::string> parse_sp_tree_shapes(std::string_view part, const SpTreeContext& context) {
    auto read = parse_sp_tree(part, context);
    if (!read) return std::unexpected(std::move(read.error()));
    return std::move(read->shapes);
}

Result<std::vector<Paragraph>, std::string> parse_shape_fragment(std::string_view fragment,
                                                                 const SpTreeContext& context) {
    if (context.nesting_used >= max_group_depth) return std::unexpected(std::string(group_depth_marker));
    // The URIs carry no meaning: the reader goes by local names only.
    std::string text = R"(<root xmlns:p="ns-p" xmlns:a="ns-a" xmlns:r="ns-r"><p:sp>)";
    text.append(fragment);
    text.append("</p:sp></root>");
    SpTreeContext inner = context;
    inner.nesting_used += 1;
    auto shapes = parse_sp_tree_shapes(text, inner);
    if (!shapes) {
        if (shapes.error() == group_depth_marker) return std::unexpected(std::move(shapes.error()));
        return std::vector<Paragraph>{};
    }
    for (auto& shape : *shapes) {
        if (auto* text_shape = std::get_if<Shape::Text>(&shape.value)) return std::move(text_shape->paragraphs);
    }
    return std::vector<Paragraph>{};
}

PptxReadError map_shape_tree_error(std::string_view part_name, std::string message) {
    if (message == group_depth_marker) return PptxReadError{PptxReadError::GroupDepthExceeded{}};
    return PptxReadError{PptxReadError::Xml{std::string(part_name), std::move(message)}};
}

}  // namespace ondrel::slides
