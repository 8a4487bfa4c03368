// The shape-tree walk. One state machine over the pull reader's events: each event goes first to
// the open raw captures (which consume everything inside the element they cut out), then to the
// start, empty and end dispatch by local name. The p:sp being read collects into a PendingShape
// and, in parallel, into its re-serialised text, so that at </p:sp> the shape can still become a
// raw custom-geometry shape when it uses what the model does not hold.
#include "slides/reader/sp_tree.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "slides/preservation/alternate_content.hpp"
#include "slides/reader/attribute_readers.hpp"
#include "slides/reader/chart_parts.hpp"
#include "slides/reader/group_transform.hpp"
#include "slides/reader/rid_resolver.hpp"
#include "slides/reader/fill_reader.hpp"
#include "slides/reader/hyperlink_reader.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/reader/raw_fragments.hpp"
#include "slides/reader/tag_writer.hpp"
#include "slides/table/table_reader.hpp"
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
    Table,
    Sp3d,
    Line,
    ShapeFill,
    Style,
    PicScene3d,
    EffectLst,
    PicGeometry,
    PicBlip,
    RprChild,
    PprChild,
    EndParaRPr,
    Count,
};

struct PendingShape {
    Position position;
    bool has_own_xfrm = false;
    bool is_picture = false;
    std::optional<TextInsets> text_insets;
    std::optional<TextBodyProperties> text_body_props;
    std::optional<std::string> text_warp;
    std::optional<Fill> fill;
    std::vector<Paragraph> paragraphs;
    std::optional<std::string> blip_rid;
    std::optional<std::string> svg_blip_rid;
    std::optional<std::string> blip_children_xml;
    std::optional<std::string> src_rect_xml;
    std::optional<std::string> fill_mode_xml;
    std::optional<std::string> geom_xml;
    std::optional<std::string> scene3d_xml;
    std::optional<MediaKind> media_kind;
    std::optional<std::string> media_rid;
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

// The local names the walk acts on, classified once per event so that each handler switches on
// a small integer instead of comparing strings again and again.
enum class Name : std::uint8_t {
    Other,
    Tbl,
    Blip,
    Tile,
    Chart,
    ChOff,
    ChExt,
    Choice,
    SrcRect,
    Scene3d,
    GrpSpPr,
    FillRect,
    PrstGeom,
    Fallback,
    VideoFile,
    AudioFile,
    AlternateContent,
    P,
    R,
    T,
    Bg,
    Br,
    Ln,
    Ph,
    Sp,
    Ext,
    Fld,
    Off,
    PPr,
    Pic,
    RPr,
    Sld,
    CSld,
    NvPr,
    Sp3d,
    SpPr,
    Xfrm,
    CNvPr,
    CxnSp,
    GrpSp,
    Latin,
    LnSpc,
    Style,
    BodyPr,
    BuChar,
    BuNone,
    ExtLst,
    LumMod,
    LumOff,
    NoFill,
    SpTree,
    SpcAft,
    SpcBef,
    SpcPct,
    SpcPts,
    Timing,
    HeadEnd,
    SrgbClr,
    TailEnd,
    CustGeom,
    PrstDash,
    BuAutoNum,
    ClrMapOvr,
    EffectLst,
    NoAutofit,
    SchemeClr,
    SolidFill,
    SpAutoFit,
    EndParaRPr,
    HlinkClick,
    PrstTxWarp,
    Transition,
    NormAutofit,
    GraphicFrame,
    HlinkMouseOver,
};

// The caller has matched the length already, so this compares a known number of bytes, which
// the compiler turns into one or two integer comparisons.
template <std::size_t N>
bool sp_tree_name_is(std::string_view local, const char (&literal)[N]) {
    return std::memcmp(local.data(), literal, N - 1) == 0;
}

Name classify_sp_tree_name(std::string_view local) {
    switch (local.size()) {
        case 1:
            if (sp_tree_name_is(local, "p")) return Name::P;
            if (sp_tree_name_is(local, "r")) return Name::R;
            if (sp_tree_name_is(local, "t")) return Name::T;
            return Name::Other;
        case 2:
            if (sp_tree_name_is(local, "bg")) return Name::Bg;
            if (sp_tree_name_is(local, "br")) return Name::Br;
            if (sp_tree_name_is(local, "ln")) return Name::Ln;
            if (sp_tree_name_is(local, "ph")) return Name::Ph;
            if (sp_tree_name_is(local, "sp")) return Name::Sp;
            return Name::Other;
        case 3:
            if (sp_tree_name_is(local, "ext")) return Name::Ext;
            if (sp_tree_name_is(local, "fld")) return Name::Fld;
            if (sp_tree_name_is(local, "off")) return Name::Off;
            if (sp_tree_name_is(local, "pPr")) return Name::PPr;
            if (sp_tree_name_is(local, "pic")) return Name::Pic;
            if (sp_tree_name_is(local, "rPr")) return Name::RPr;
            if (sp_tree_name_is(local, "sld")) return Name::Sld;
            if (sp_tree_name_is(local, "tbl")) return Name::Tbl;
            return Name::Other;
        case 4:
            if (sp_tree_name_is(local, "cSld")) return Name::CSld;
            if (sp_tree_name_is(local, "nvPr")) return Name::NvPr;
            if (sp_tree_name_is(local, "sp3d")) return Name::Sp3d;
            if (sp_tree_name_is(local, "spPr")) return Name::SpPr;
            if (sp_tree_name_is(local, "xfrm")) return Name::Xfrm;
            if (sp_tree_name_is(local, "blip")) return Name::Blip;
            if (sp_tree_name_is(local, "tile")) return Name::Tile;
            return Name::Other;
        case 5:
            if (sp_tree_name_is(local, "cNvPr")) return Name::CNvPr;
            if (sp_tree_name_is(local, "cxnSp")) return Name::CxnSp;
            if (sp_tree_name_is(local, "grpSp")) return Name::GrpSp;
            if (sp_tree_name_is(local, "latin")) return Name::Latin;
            if (sp_tree_name_is(local, "lnSpc")) return Name::LnSpc;
            if (sp_tree_name_is(local, "style")) return Name::Style;
            if (sp_tree_name_is(local, "chart")) return Name::Chart;
            if (sp_tree_name_is(local, "chOff")) return Name::ChOff;
            if (sp_tree_name_is(local, "chExt")) return Name::ChExt;
            return Name::Other;
        case 6:
            if (sp_tree_name_is(local, "bodyPr")) return Name::BodyPr;
            if (sp_tree_name_is(local, "buChar")) return Name::BuChar;
            if (sp_tree_name_is(local, "buNone")) return Name::BuNone;
            if (sp_tree_name_is(local, "extLst")) return Name::ExtLst;
            if (sp_tree_name_is(local, "lumMod")) return Name::LumMod;
            if (sp_tree_name_is(local, "lumOff")) return Name::LumOff;
            if (sp_tree_name_is(local, "noFill")) return Name::NoFill;
            if (sp_tree_name_is(local, "spTree")) return Name::SpTree;
            if (sp_tree_name_is(local, "spcAft")) return Name::SpcAft;
            if (sp_tree_name_is(local, "spcBef")) return Name::SpcBef;
            if (sp_tree_name_is(local, "spcPct")) return Name::SpcPct;
            if (sp_tree_name_is(local, "spcPts")) return Name::SpcPts;
            if (sp_tree_name_is(local, "timing")) return Name::Timing;
            if (sp_tree_name_is(local, "Choice")) return Name::Choice;
            return Name::Other;
        case 7:
            if (sp_tree_name_is(local, "headEnd")) return Name::HeadEnd;
            if (sp_tree_name_is(local, "srgbClr")) return Name::SrgbClr;
            if (sp_tree_name_is(local, "tailEnd")) return Name::TailEnd;
            if (sp_tree_name_is(local, "srcRect")) return Name::SrcRect;
            if (sp_tree_name_is(local, "scene3d")) return Name::Scene3d;
            if (sp_tree_name_is(local, "grpSpPr")) return Name::GrpSpPr;
            return Name::Other;
        case 8:
            if (sp_tree_name_is(local, "custGeom")) return Name::CustGeom;
            if (sp_tree_name_is(local, "prstDash")) return Name::PrstDash;
            if (sp_tree_name_is(local, "fillRect")) return Name::FillRect;
            if (sp_tree_name_is(local, "prstGeom")) return Name::PrstGeom;
            if (sp_tree_name_is(local, "Fallback")) return Name::Fallback;
            return Name::Other;
        case 9:
            if (sp_tree_name_is(local, "buAutoNum")) return Name::BuAutoNum;
            if (sp_tree_name_is(local, "clrMapOvr")) return Name::ClrMapOvr;
            if (sp_tree_name_is(local, "effectLst")) return Name::EffectLst;
            if (sp_tree_name_is(local, "noAutofit")) return Name::NoAutofit;
            if (sp_tree_name_is(local, "schemeClr")) return Name::SchemeClr;
            if (sp_tree_name_is(local, "solidFill")) return Name::SolidFill;
            if (sp_tree_name_is(local, "spAutoFit")) return Name::SpAutoFit;
            if (sp_tree_name_is(local, "videoFile")) return Name::VideoFile;
            if (sp_tree_name_is(local, "audioFile")) return Name::AudioFile;
            return Name::Other;
        case 10:
            if (sp_tree_name_is(local, "endParaRPr")) return Name::EndParaRPr;
            if (sp_tree_name_is(local, "hlinkClick")) return Name::HlinkClick;
            if (sp_tree_name_is(local, "prstTxWarp")) return Name::PrstTxWarp;
            if (sp_tree_name_is(local, "transition")) return Name::Transition;
            return Name::Other;
        case 11:
            if (sp_tree_name_is(local, "normAutofit")) return Name::NormAutofit;
            return Name::Other;
        case 12:
            if (sp_tree_name_is(local, "graphicFrame")) return Name::GraphicFrame;
            return Name::Other;
        case 14:
            if (sp_tree_name_is(local, "hlinkMouseOver")) return Name::HlinkMouseOver;
            return Name::Other;
        case 16:
            if (sp_tree_name_is(local, "AlternateContent")) return Name::AlternateContent;
            return Name::Other;
        default: return Name::Other;
    }
}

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

// One open p:grpSp: its own box and child space, the children closed into it (still in child
// coordinates) and its grpSpPr without the xfrm.
struct GroupFrame {
    Position position;
    std::vector<Shape> children;
    std::string sp_pr_buffer;
    std::optional<std::string> grp_sp_pr_xml;
    std::optional<std::uint32_t> source_id;
    std::optional<Hyperlink> hyperlink;
    std::int64_t ch_off_x = 0;
    std::int64_t ch_off_y = 0;
    std::int64_t ch_ext_cx = 0;
    std::int64_t ch_ext_cy = 0;
    std::uint32_t xfrm_depth = 0;
    bool in_grp_sp_pr = false;
    bool capturing = false;
};

// The p:graphicFrame being read. Frames do not nest.
struct FrameState {
    Position position;
    bool xfrm_seen = false;
    std::optional<Placeholder> placeholder;
    std::optional<std::uint32_t> source_id;
    std::optional<std::string> chart_rid;
    // p:pic elements open inside the frame (an OLE object's preview): their non-visual data and
    // box belong to the object, not to the frame.
    std::uint32_t nested_pictures = 0;
};

// An mc:AlternateContent walked as ordinary content: only the branch a reader of this program
// shows is walked, so the same shape is not read twice.
struct AlternateWalk {
    std::size_t depth = 0;  // reader depth inside the block
    bool use_choice = false;
    bool choice_taken = false;
};

std::optional<ConnectionEnd> read_connection_end(const xml::Event& tag) {
    const auto id = find_attr(tag, "id");
    const auto shape_id = id ? parse_owned_u32(*id) : std::nullopt;
    if (!shape_id) return std::nullopt;
    const auto idx = find_attr(tag, "idx");
    const auto index = idx ? parse_owned_u32(*idx) : std::nullopt;
    if (!index) return std::nullopt;
    return ConnectionEnd{*shape_id, *index};
}

// The connector as captured, read by a second small reader; an XML error ends the reading
// quietly with what was read so far.
Shape::Connector read_connector(std::string text) {
    Shape::Connector connector;
    {
        xml::Reader reader(text, xml::ReaderOptions{.validate_utf8 = false});
        bool inside_xfrm = false;
        bool id_read = false;
        for (;;) {
            auto event = reader.next();
            if (!event || event->kind == xml::EventKind::EndOfInput) break;
            const std::string_view local = xml_local_name(event->name);
            if (event->kind == xml::EventKind::EndTag) {
                if (local == "xfrm") inside_xfrm = false;
                continue;
            }
            if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
            Position& p = connector.position;
            if (local == "xfrm") {
                p.rot_60k = read_xfrm_rotation(*event);
                std::tie(p.flip_h, p.flip_v) = read_xfrm_flips(*event);
                inside_xfrm = event->kind == xml::EventKind::StartTag;
            } else if (local == "off" && inside_xfrm) {
                std::tie(p.x_emu, p.y_emu) = read_off(*event);
            } else if (local == "ext" && inside_xfrm) {
                std::tie(p.width_emu, p.height_emu) = read_ext(*event);
            } else if (local == "stCxn") {
                connector.start_connection = read_connection_end(*event);
            } else if (local == "endCxn") {
                connector.end_connection = read_connection_end(*event);
            } else if (local == "cNvPr" && !id_read) {
                const auto id = find_attr(*event, "id");
                connector.source_id = id ? parse_owned_u32(trim_blanks(*id)) : std::nullopt;
                id_read = connector.source_id.has_value();
            } else if (local == "prstGeom") {
                if (auto prst = find_attr(*event, "prst")) connector.prst = std::move(prst);
            }
        }
    }
    connector.raw_xml = std::move(text);
    return connector;
}

class Walk {
public:
    Walk(std::string_view part, const SpTreeContext& context)
        : reader_(part, xml::ReaderOptions{.validate_utf8 = false}),
          context_(context),
          part_(part),
          part_is_utf8_(text::is_valid_utf8(part)) {}

    Result<SpTreeRead, std::string> run() {
        for (;;) {
            auto event = reader_.next();
            if (!event) return fail_event(event);
            if (event->kind == xml::EventKind::EndOfInput) break;
            local_ = xml_local_name(event->name);
            name_ = classify_sp_tree_name(local_);
            if (skip_to_depth_) {
                if (reader_.depth() <= *skip_to_depth_) skip_to_depth_.reset();
                continue;
            }
            if (connector_capture_ || alternate_capture_) {
                if (auto fed = feed_block_capture(event); !fed) return std::unexpected(std::move(fed.error()));
                continue;
            }
            if (!alternate_walks_.empty() && skip_unchosen_branch(*event)) continue;
            if (sp_text_) note_sp_text(*event);
            if (auto consumed = offer_to_capture(event); !consumed) {
                return std::unexpected(std::move(consumed.error()));
            } else if (*consumed) {
                continue;
            }
            if (!groups_.empty() && groups_.back().capturing) feed_group_capture(*event);
            if (auto handled = dispatch(*event); !handled) return std::unexpected(std::move(handled.error()));
        }
        finish_run();
        finish_paragraph();
        finish_pending_shape();
        while (!groups_.empty()) close_group();
        if (context_.pictures != nullptr) resolve_shape_blips(result_.shapes, *context_.pictures);
        if (part_is_utf8_) {
            result_.ole_frame_xmls = collect_enclosing_elements(part_, "oleObj", {"AlternateContent", "graphicFrame"});
            result_.diagram_frame_xmls = collect_enclosing_elements(part_, "relIds", {"graphicFrame"});
        }
        return std::move(result_);
    }

private:
    using Step = Result<void, std::string>;

    Result<SpTreeRead, std::string> fail_event(const Result<xml::Event, xml::XmlError>& event) {
        if (connector_capture_) return std::unexpected(feed_raw_capture(*connector_capture_, event).error());
        if (alternate_capture_) return std::unexpected(feed_raw_capture(*alternate_capture_, event).error());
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
            case Capture::Table: finish_table(text); break;
            case Capture::PicScene3d: if (pending_) pending_->scene3d_xml = std::move(text); break;
            case Capture::PicGeometry: if (pending_) pending_->geom_xml = std::move(text); break;
            case Capture::PicBlip:
                if (pending_ && !text.empty()) {
                    if (auto svg = svg_blip_rid(text)) pending_->svg_blip_rid = std::move(svg);
                    pending_->blip_children_xml = std::move(text);
                }
                break;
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

    // --- connectors, AlternateContent blocks, groups, frames ---

    Step feed_block_capture(const Result<xml::Event, xml::XmlError>& event) {
        auto& capture = connector_capture_ ? connector_capture_ : alternate_capture_;
        auto fed = feed_raw_capture(*capture, event);
        if (!fed) return std::unexpected(std::move(fed.error()));
        if (!*fed) return {};
        const bool connector = connector_capture_.has_value();
        capture.reset();
        auto text = valid_utf8(std::move(**fed));
        if (!text) return {};
        if (connector) {
            current_list().push_back(Shape{read_connector(std::move(*text))});
        } else {
            finish_alternate_content(std::move(*text));
        }
        return {};
    }

    // True when the event belongs to a branch of a walked block that is not shown.
    bool skip_unchosen_branch(const xml::Event& event) {
        AlternateWalk& walk = alternate_walks_.back();
        if (event.kind == xml::EventKind::EndTag) {
            if (reader_.depth() < walk.depth) alternate_walks_.pop_back();
            return false;
        }
        if (event.kind != xml::EventKind::StartTag || reader_.depth() != walk.depth + 1) return false;
        if (name_ != Name::Choice && name_ != Name::Fallback) return false;
        const bool take = name_ == Name::Choice ? walk.use_choice && !walk.choice_taken : !walk.use_choice;
        if (name_ == Name::Choice && take) walk.choice_taken = true;
        if (!take) skip_to_depth_ = walk.depth;
        return !take;
    }

    void start_alternate_content(const xml::Event& tag) {
        const bool may_capture = !pending_ && sp_tree_depth_ > 0 && !frame_ && !tree_closed_ && part_is_utf8_;
        // Each block looked at costs a scan to its end; deep nests of walked blocks are walked
        // whole beyond the nesting budget, so a crafted part cannot make the scans quadratic.
        if (!may_capture || alternate_walks_.size() >= max_group_depth) return;
        const std::size_t reference = std::min(tag.end, part_.size());
        const auto range = find_enclosing_element(part_, reference, "AlternateContent");
        const std::string_view block = range ? part_.substr(range->first, range->second - range->first) : std::string_view{};
        const auto kind = range ? classify_alternate_content(block) : AlternateContentClass::Walk;
        if (kind == AlternateContentClass::Walk) {
            const auto requires_value = range ? choice_requires(block) : std::nullopt;
            alternate_walks_.push_back(AlternateWalk{
                reader_.depth(), requires_value && choice_requirements_supported(*requires_value), false});
            return;
        }
        std::string written;
        write_start_tag(written, tag);
        alternate_capture_ = start_raw_capture(local_, true, std::move(written));
        alternate_class_ = kind;
    }

    void finish_alternate_content(std::string block) {
        bool use_choice = false;
        if (alternate_class_ == AlternateContentClass::KeepConsultChoice) {
            if (const auto requires_value = choice_requires(block)) use_choice = choice_requirements_supported(*requires_value);
        }
        const auto branch = alternate_content_branch(block, use_choice);
        std::vector<Shape> shown;
        if (branch) {
            SpTreeContext inner = context_;
            inner.nesting_used = nesting_in_use() + 1;
            if (inner.nesting_used < max_group_depth) {
                auto read = parse_sp_tree_shapes("<p:spTree>" + *branch + "</p:spTree>", inner);
                if (read) shown = std::move(*read);
            }
        }
        // A block whose chosen branch is missing still stays: dropping it would lose the block on
        // save, and its own xfrm places it.
        Shape::CustomGeometry raw;
        raw.position = alternate_content_position(block).value_or(Position{});
        if (shown.size() == 1) take_appearance(std::move(shown.front()), raw);
        raw.source_id = alternate_content_shape_id(block);
        raw.raw_xml = std::move(block);
        current_list().push_back(Shape{std::move(raw)});
    }

    static void take_appearance(Shape shape, Shape::CustomGeometry& raw) {
        if (auto* text = std::get_if<Shape::Text>(&shape.value)) {
            raw.position = std::move(text->position);
            raw.fill = std::move(text->fill);
        } else if (auto* image = std::get_if<Shape::Image>(&shape.value)) {
            raw.position = std::move(image->position);
            Fill::Blip blip;
            blip.image_id = image->image_id;
            blip.mime = image->mime_type;
            raw.fill = Fill{std::move(blip)};
            raw.blip_image_id = std::move(image->image_id);
            raw.blip_mime = std::move(image->mime_type);
            raw.blip_svg_image_id = std::move(image->svg_image_id);
        } else if (auto* custom = std::get_if<Shape::CustomGeometry>(&shape.value)) {
            raw.position = std::move(custom->position);
            raw.fill = std::move(custom->fill);
            raw.blip_image_id = std::move(custom->blip_image_id);
            raw.blip_mime = std::move(custom->blip_mime);
            raw.blip_svg_image_id = std::move(custom->blip_svg_image_id);
        } else {
            std::visit([&](auto& value) { raw.position = std::move(value.position); }, shape.value);
        }
    }

    // Groups, AlternateContent branches and table cell bodies share one nesting budget.
    std::uint32_t nesting_in_use() const {
        return context_.nesting_used + static_cast<std::uint32_t>(groups_.size());
    }

    std::vector<Shape>& current_list() { return groups_.empty() ? result_.shapes : groups_.back().children; }

    void feed_group_capture(const xml::Event& event) {
        GroupFrame& group = groups_.back();
        switch (event.kind) {
            case xml::EventKind::StartTag:
                if (name_ == Name::Xfrm) {
                    ++group.xfrm_depth;
                } else if (group.xfrm_depth == 0) {
                    write_start_tag(group.sp_pr_buffer, event);
                }
                break;
            case xml::EventKind::EmptyTag:
                if (name_ != Name::Xfrm && group.xfrm_depth == 0) write_empty_tag(group.sp_pr_buffer, event);
                break;
            case xml::EventKind::Text:
                if (group.xfrm_depth == 0) group.sp_pr_buffer.append(event.body);
                break;
            case xml::EventKind::EndTag:
                if (name_ == Name::GrpSpPr) {
                    write_end_tag(group.sp_pr_buffer, event.name);
                    group.capturing = false;
                    std::string text = std::exchange(group.sp_pr_buffer, {});
                    if (text::is_valid_utf8(text) && element_has_content(text)) group.grp_sp_pr_xml = std::move(text);
                } else if (name_ == Name::Xfrm) {
                    if (group.xfrm_depth > 0) --group.xfrm_depth;
                } else if (group.xfrm_depth == 0) {
                    write_end_tag(group.sp_pr_buffer, event.name);
                }
                break;
            default: break;
        }
    }

    void close_group() {
        finish_pending_shape();
        GroupFrame frame = std::move(groups_.back());
        groups_.pop_back();
        const GroupFrameGeometry geometry{frame.position.x_emu, frame.position.y_emu, frame.position.width_emu,
                                          frame.position.height_emu, frame.ch_off_x, frame.ch_off_y,
                                          frame.ch_ext_cx, frame.ch_ext_cy};
        Shape::Group group;
        group.position = frame.position;
        group.children.reserve(frame.children.size());
        for (Shape& child : frame.children) group.children.push_back(apply_group_transform(std::move(child), geometry));
        group.grp_sp_pr_xml = std::move(frame.grp_sp_pr_xml);
        group.hyperlink = std::move(frame.hyperlink);
        group.source_id = frame.source_id;
        current_list().push_back(Shape{std::move(group)});
    }

    Position frame_position() const {
        Position position = frame_->position;
        if (!frame_->xfrm_seen) {
            position.inherited_box = InheritedBox{position.x_emu, position.y_emu, position.width_emu, position.height_emu};
        }
        return position;
    }

    bool frame_owns_elements() const { return frame_ && frame_->nested_pictures == 0 && !pending_; }

    void finish_table(std::string_view text) {
        if (!frame_) return;
        SpTreeContext cells = context_;
        cells.nesting_used = nesting_in_use();
        const CellTextReader read_cell = [&cells](std::string_view body) {
            auto paragraphs = parse_shape_fragment(body, cells);
            return paragraphs ? std::move(*paragraphs) : std::vector<Paragraph>{};
        };
        auto parsed = read_table(text, read_cell);
        Shape::Table table;
        table.position = frame_position();
        if (parsed) {
            table.columns = std::move(parsed->columns);
            table.rows = std::move(parsed->rows);
            table.tbl_pr_xml = std::move(parsed->tbl_pr_xml);
        }
        table.placeholder = std::exchange(frame_->placeholder, std::nullopt);
        table.source_id = std::exchange(frame_->source_id, std::nullopt);
        current_list().push_back(Shape{std::move(table)});
    }

    void end_graphic_frame() {
        if (!frame_) return;
        if (frame_->chart_rid) {
            Shape::Chart chart;
            chart.position = frame_position();
            chart.placeholder = std::exchange(frame_->placeholder, std::nullopt);
            chart.source_id = std::exchange(frame_->source_id, std::nullopt);
            chart.chart_xml_path = std::string(chart_rid_prefix) + *frame_->chart_rid;
            current_list().push_back(Shape{std::move(chart)});
        }
        frame_.reset();
    }

    // --- the p:sp text and its flags ---

    void note_sp_text(const xml::Event& event) {
        auto& sp = *sp_text_;
        const std::string_view local = local_;
        const bool start = event.kind == xml::EventKind::StartTag;
        const bool empty = event.kind == xml::EventKind::EmptyTag;
        sp.direct_sppr_child = false;
        if (start || empty) {
            if (name_ == Name::CustGeom) sp.custom_geometry = true;
            if (sp.sppr_nesting == 1 && spPr_child_needs_raw(local, event)) sp.raw_only = true;
            if (sp.sppr_nesting >= 1) {
                if (name_ == Name::HeadEnd || name_ == Name::TailEnd || name_ == Name::PrstDash) sp.raw_only = true;
                if (sp.sppr_depth == 0) {
                    sp.direct_sppr_child = true;
                    if (name_ == Name::NoFill || name_ == Name::SolidFill) sp.fill = true;
                }
                if (start) ++sp.sppr_depth;
            }
            if (name_ == Name::R || name_ == Name::T) sp.has_text = true;
            if (start && name_ == Name::SpPr) {
                ++sp.sppr_nesting;
                sp.sppr_depth = 0;
            }
            if (start) {
                write_start_tag(sp.text, event);
            } else {
                write_empty_tag(sp.text, event);
            }
        } else if (event.kind == xml::EventKind::EndTag) {
            if (name_ == Name::SpPr && sp.sppr_nesting >= 1) {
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
            case xml::EventKind::EndTag: end_tag(); return {};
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
        const std::string_view local = local_;
        if (tree_closed_ && !csld_closed_) {
            if (name_ == Name::ExtLst && after_tree_depth_ == 0 && !result_.csld_ext_lst_xml) {
                open_capture(Capture::CsldExtLst, tag, local);
                return {};
            }
            ++after_tree_depth_;
        }
        if (line_break_mode_) {
            apply_break_rpr(tag);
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
        if (name_ == Name::Br) {
            append_line_break_run();
            line_break_mode_ = true;
            return {};
        }
        return start_dispatch(local, tag, direct_rpr_child);
    }

    Step start_dispatch(std::string_view local, const xml::Event& tag, bool direct_rpr_child) {
        if (text_element(local, tag, direct_rpr_child, true)) return {};
        if (name_ == Name::Sp) {
            finish_pending_shape();
            pending_.emplace();
            sp_text_.emplace();
            // Reuse the last modelled shape's buffer: its capacity fits the next shape's text.
            sp_text_->text = std::move(sp_text_buffer_);
            sp_text_->text.clear();
            write_start_tag(sp_text_->text, tag);
        } else if (name_ == Name::NvPr) {
            inside_nvpr_ = true;
        } else if (name_ == Name::CNvPr) {
            read_cnvpr_id(tag);
            inside_cnvpr_ = true;
        } else if (name_ == Name::Xfrm) {
            inside_xfrm_ = true;
            if (Position* target = xfrm_target()) {
                target->rot_60k = read_xfrm_rotation(tag);
                std::tie(target->flip_h, target->flip_v) = read_xfrm_flips(tag);
                if (pending_) pending_->has_own_xfrm = true;
                if (frame_owns_elements()) frame_->xfrm_seen = true;
            }
        } else if (name_ == Name::Ln) {
            if (sp_text_ && sp_text_->sppr_nesting >= 1) open_capture(Capture::Line, tag, local);
        } else if (name_ == Name::Sp3d) {
            open_capture(Capture::Sp3d, tag, local);
        } else if (name_ == Name::Style) {
            if (pending_ && !(sp_text_ && sp_text_->sppr_nesting >= 1)) open_capture(Capture::Style, tag, local);
        } else if (name_ == Name::EffectLst) {
            if (pending_) open_capture(Capture::EffectLst, tag, local);
        } else if (name_ == Name::GrpSp) {
            finish_pending_shape();
            if (nesting_in_use() >= max_group_depth) return std::unexpected(std::string(group_depth_marker));
            groups_.emplace_back();
        } else if (name_ == Name::GrpSpPr) {
            if (groups_.empty()) return {};
            GroupFrame& group = groups_.back();
            group.in_grp_sp_pr = group.capturing = true;
            group.xfrm_depth = 0;
            group.sp_pr_buffer.clear();
            write_start_tag(group.sp_pr_buffer, tag);
        } else if (name_ == Name::Pic) {
            // An OLE object's preview picture belongs to the preserved object; read as an image it
            // would be written a second time beside it.
            if (frame_) {
                ++frame_->nested_pictures;
                return {};
            }
            finish_pending_shape();
            pending_.emplace();
            pending_->is_picture = true;
        } else if (name_ == Name::CxnSp) {
            finish_pending_shape();
            std::string written;
            write_start_tag(written, tag);
            connector_capture_ = start_raw_capture(local, true, std::move(written));
        } else if (name_ == Name::GraphicFrame) {
            finish_pending_shape();
            frame_.emplace();
        } else if (name_ == Name::Tbl) {
            if (frame_) open_capture(Capture::Table, tag, local);
        } else if (name_ == Name::Scene3d) {
            if (picture_pending()) open_capture(Capture::PicScene3d, tag, local);
        } else if (name_ == Name::PrstGeom || name_ == Name::CustGeom) {
            if (picture_pending() && (name_ == Name::CustGeom || prst_is_not_rect(tag))) {
                open_capture(Capture::PicGeometry, tag, local);
            }
        } else if (name_ == Name::AlternateContent) {
            start_alternate_content(tag);
        } else if (picture_element(tag, true)) {
            return {};
        } else if (name_ == Name::Sld) {
            read_root_flags(tag);
        } else if (name_ == Name::SpTree) {
            ++sp_tree_depth_;
        } else if (name_ == Name::Bg) {
            open_capture(Capture::Background, tag, local);
        } else if (name_ == Name::Transition) {
            open_capture(Capture::Transition, tag, local);
        } else if (name_ == Name::Timing) {
            open_capture(Capture::Timing, tag, local);
        } else if (name_ == Name::ClrMapOvr) {
            open_capture(Capture::ClrMapOvr, tag, local);
        } else if (name_ == Name::ExtLst) {
            if (csld_closed_ && !result_.ext_lst_xml) open_capture(Capture::SlideExtLst, tag, local);
        } else {
            position_element(tag);
        }
        return {};
    }

    void empty_tag(const xml::Event& tag) {
        const std::string_view local = local_;
        if (line_break_mode_) {
            apply_break_rpr(tag);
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
        if (name_ == Name::Br) {
            append_line_break_run();
        } else if (name_ == Name::RPr) {
            if (run_) read_rpr_attrs(tag, *run_);
        } else if (name_ == Name::PPr) {
            if (paragraph_) read_ppr_attrs(tag, *paragraph_);
        } else if (name_ == Name::EndParaRPr) {
            if (!paragraph_) return;
            std::string written;
            write_empty_tag(written, tag);
            paragraph_->end_para_rpr_xml = end_para_rpr_text(written);
        } else if (text_element(local, tag, direct_rpr_child, false)) {
            return;
        } else if (name_ == Name::CNvPr) {
            read_cnvpr_id(tag);
        } else if (name_ == Name::Sp3d || name_ == Name::EffectLst) {
            if (!pending_) return;
            std::string written;
            write_empty_tag(written, tag);
            (name_ == Name::Sp3d ? pending_->sp3d_xml : pending_->effect_list_xml) = std::move(written);
        } else if (name_ == Name::Timing || name_ == Name::Transition) {
            std::string written;
            write_empty_tag(written, tag);
            (name_ == Name::Timing ? result_.timing_xml : result_.transition_xml) = std::move(written);
        } else if (name_ == Name::Scene3d || name_ == Name::SrcRect || name_ == Name::Tile || name_ == Name::FillRect ||
                   name_ == Name::PrstGeom) {
            empty_picture_element(tag);
        } else if (!picture_element(tag, false)) {
            position_element(tag);
        }
    }

    bool picture_pending() const { return pending_ && pending_->is_picture; }

    static bool prst_is_not_rect(const xml::Event& tag) {
        const auto prst = find_attr(tag, "prst");
        return prst && *prst != "rect";
    }

    // The empty picture elements kept as their own tag text.
    void empty_picture_element(const xml::Event& tag) {
        if (!picture_pending()) return;
        std::string written;
        write_empty_tag(written, tag);
        if (name_ == Name::Scene3d) {
            pending_->scene3d_xml = std::move(written);
        } else if (name_ == Name::SrcRect) {
            pending_->src_rect_xml = std::move(written);
        } else if (name_ == Name::Tile) {
            pending_->fill_mode_xml = std::move(written);
        } else if (name_ == Name::FillRect) {
            // A bare fillRect is the default stretch and says nothing worth keeping.
            if (written.find('=') != std::string::npos) pending_->fill_mode_xml = "<a:stretch>" + written + "</a:stretch>";
        } else if (name_ == Name::PrstGeom) {
            if (prst_is_not_rect(tag)) pending_->geom_xml = std::move(written);
        }
    }

    // blip, media files and a frame's chart, read the same in start and empty form. Returns
    // whether the name was one of them.
    bool picture_element(const xml::Event& tag, bool start) {
        if (name_ == Name::Blip) {
            if (!pending_) return true;
            if (auto embed = find_attr(tag, "embed")) pending_->blip_rid = std::move(embed);
            if (start && pending_->is_picture) {
                captures_[static_cast<std::size_t>(Capture::PicBlip)] = start_raw_capture(local_, false, {});
            }
        } else if (name_ == Name::VideoFile || name_ == Name::AudioFile) {
            if (!inside_nvpr_ || !picture_pending()) return true;
            pending_->media_kind = name_ == Name::VideoFile ? MediaKind::Video : MediaKind::Audio;
            pending_->media_rid = find_attr(tag, "link");
            if (!pending_->media_rid) pending_->media_rid = find_attr(tag, "embed");
        } else if (name_ == Name::Chart) {
            if (frame_owns_elements()) {
                if (auto rid = find_attr(tag, "id")) frame_->chart_rid = std::move(rid);
            }
        } else {
            return false;
        }
        return true;
    }

    // Where the xfrm being read puts its values: the pending shape, the frame, or the group whose
    // grpSpPr is open.
    Position* xfrm_target() {
        if (pending_) return &pending_->position;
        if (frame_owns_elements()) return &frame_->position;
        if (!frame_ && !groups_.empty() && groups_.back().in_grp_sp_pr) return &groups_.back().position;
        return nullptr;
    }

    // ph, off and ext, in either form: a legal <a:off x="1" y="2"></a:off> holds the same position.
    void position_element(const xml::Event& tag) {
        if (name_ == Name::Ph) {
            if (!inside_nvpr_) return;
            if (pending_) {
                pending_->placeholder = read_placeholder_attrs(tag);
            } else if (frame_owns_elements()) {
                frame_->placeholder = read_placeholder_attrs(tag);
            }
        } else if (name_ == Name::Off || name_ == Name::Ext) {
            Position* target = inside_xfrm_ ? xfrm_target() : nullptr;
            if (target == nullptr) return;
            const auto [first, second] = name_ == Name::Off ? read_off(tag) : read_ext(tag);
            (name_ == Name::Off ? target->x_emu : target->width_emu) = first;
            (name_ == Name::Off ? target->y_emu : target->height_emu) = second;
        } else if (name_ == Name::ChOff || name_ == Name::ChExt) {
            if (groups_.empty() || !groups_.back().in_grp_sp_pr) return;
            GroupFrame& group = groups_.back();
            if (name_ == Name::ChOff) {
                std::tie(group.ch_off_x, group.ch_off_y) = read_off(tag);
            } else {
                std::tie(group.ch_ext_cx, group.ch_ext_cy) = read_ext(tag);
            }
        }
    }

    // Elements of text bodies that read the same whether written as start or empty tags.
    // Returns whether the name was one of them.
    bool text_element(std::string_view local, const xml::Event& tag, bool direct_rpr_child, bool start) {
        if (name_ == Name::P) {
            paragraph_.emplace();
            // An empty <a:p/> is a blank line of the text, not nothing.
            if (!start) finish_paragraph();
        } else if (name_ == Name::R) {
            if (start) run_.emplace();
        } else if (name_ == Name::Fld) {
            if (start && paragraph_) {
                run_.emplace();
                run_->field = TextField{find_attr(tag, "id").value_or(""), find_attr(tag, "type")};
            }
        } else if (name_ == Name::T) {
            if (start) inside_text_ = true;
        } else if (name_ == Name::PPr) {
            inside_ppr_ = true;
            bullet_extras_.clear();
            ppr_extras_.clear();
            ppr_child_depth_ = 0;
            if (paragraph_) read_ppr_attrs(tag, *paragraph_);
        } else if (name_ == Name::RPr) {
            inside_rpr_ = true;
            rpr_extras_.clear();
            rpr_child_depth_ = 0;
            if (run_) read_rpr_attrs(tag, *run_);
        } else if (name_ == Name::LnSpc || name_ == Name::SpcBef || name_ == Name::SpcAft) {
            if (start && inside_ppr_) {
                spacing_ = name_ == Name::LnSpc ? SpacingTarget::Line
                           : name_ == Name::SpcBef ? SpacingTarget::Before : SpacingTarget::After;
            }
        } else if (name_ == Name::SpcPct || name_ == Name::SpcPts) {
            read_spacing(tag);
        } else if (name_ == Name::BuChar || name_ == Name::BuNone || name_ == Name::BuAutoNum) {
            if (!inside_ppr_ || !paragraph_) return true;
            if (name_ == Name::BuChar) paragraph_->bullet_style = BulletStyle{BulletStyle::Char{find_attr(tag, "char").value_or("")}};
            if (name_ == Name::BuNone) paragraph_->bullet_style = BulletStyle{BulletStyle::None{}};
            if (name_ == Name::BuAutoNum) {
                paragraph_->bullet_style = BulletStyle{BulletStyle::AutoNum{find_attr(tag, "type").value_or("")}};
            }
        } else if (name_ == Name::SolidFill) {
            if (start && inside_rpr_ && !(sp_text_ && sp_text_->direct_sppr_child)) run_fill_.emplace();
            if (start && sp_text_ && sp_text_->direct_sppr_child) open_capture(Capture::ShapeFill, tag, local);
        } else if (name_ == Name::SrgbClr || name_ == Name::SchemeClr) {
            if (!run_fill_) return true;
            if (name_ == Name::SrgbClr) {
                run_fill_->color = find_attr(tag, "val");
            } else if (const auto name = find_attr(tag, "val")) {
                if (auto color = resolve_scheme_color(context_.colors, *name)) run_fill_->color = std::move(color);
            }
        } else if (name_ == Name::LumMod || name_ == Name::LumOff) {
            if (!run_fill_) return true;
            const auto value = find_attr(tag, "val");
            const auto parsed = value ? parse_owned_i64(*value) : std::nullopt;
            if (parsed) (name_ == Name::LumMod ? run_fill_->lum_mod : run_fill_->lum_off) = parsed;
        } else if (name_ == Name::HlinkClick || name_ == Name::HlinkMouseOver) {
            read_link(tag);
        } else if (name_ == Name::Latin) {
            if (direct_rpr_child && run_) {
                if (auto face = find_attr(tag, "typeface"); face && !face->empty()) run_->font_face = std::move(face);
            }
        } else if (name_ == Name::EndParaRPr) {
            if (paragraph_) open_capture(Capture::EndParaRPr, tag, local);
        } else if (name_ == Name::BodyPr) {
            if (start) inside_bodypr_ = true;
            if (pending_) {
                pending_->text_insets = read_body_insets(tag);
                pending_->text_body_props = read_body_props(tag);
            }
        } else if (name_ == Name::NormAutofit || name_ == Name::NoAutofit || name_ == Name::SpAutoFit) {
            if (inside_bodypr_ && pending_) read_autofit(pending_->text_body_props, local, tag);
        } else if (name_ == Name::PrstTxWarp) {
            if (!inside_bodypr_ || !pending_) return true;
            if (auto warp = find_attr(tag, "prst"); warp && !warp->empty()) pending_->text_warp = std::move(warp);
        } else {
            return false;
        }
        return true;
    }

    void read_spacing(const xml::Event& tag) {
        if (spacing_ == SpacingTarget::None || !paragraph_) return;
        const auto value = find_attr(tag, "val");
        const auto parsed = value ? parse_i32(*value) : std::nullopt;
        if (!parsed) return;
        SpacingValue spacing = name_ == Name::SpcPct ? SpacingValue{SpacingValue::Percent{*parsed}}
                                                 : SpacingValue{SpacingValue::Points{*parsed}};
        auto& target = spacing_ == SpacingTarget::Line     ? paragraph_->line_spacing
                       : spacing_ == SpacingTarget::Before ? paragraph_->space_before
                                                           : paragraph_->space_after;
        target = std::move(spacing);
    }

    void read_link(const xml::Event& tag) {
        if (inside_rpr_) {
            if (!run_) return;
            if (auto link = read_hyperlink(tag)) (name_ == Name::HlinkClick ? run_->hyperlink : run_->hyperlink_mouse_over) = std::move(link);
            return;
        }
        // A shape's own click link lives in its cNvPr; outside a shape (groups and frames come
        // with their own readers) it has no owner here.
        if (name_ != Name::HlinkClick || !inside_cnvpr_) return;
        auto link = read_hyperlink(tag);
        if (!link) return;
        if (pending_) {
            pending_->hyperlink = std::move(link);
        } else if (!frame_ && !groups_.empty()) {
            // A group's own cNvPr is read before any child, so its link lands on the group.
            groups_.back().hyperlink = std::move(link);
        }
    }

    void end_tag() {
        if (line_break_mode_) {
            if (name_ == Name::Br) line_break_mode_ = false;
            return;
        }
        if (tree_closed_ && !csld_closed_ && after_tree_depth_ > 0) --after_tree_depth_;
        if (inside_rpr_ && name_ != Name::RPr && rpr_child_depth_ > 0) --rpr_child_depth_;
        if (!inside_rpr_ && inside_ppr_ && name_ != Name::PPr && ppr_child_depth_ > 0) --ppr_child_depth_;
        if (name_ == Name::R || name_ == Name::Fld) {
            finish_run();
        } else if (name_ == Name::T) {
            inside_text_ = false;
        } else if (name_ == Name::P) {
            finish_run();
            finish_paragraph();
        } else if (name_ == Name::RPr) {
            end_rpr();
        } else if (name_ == Name::PPr) {
            end_ppr();
        } else if (name_ == Name::LnSpc || name_ == Name::SpcBef || name_ == Name::SpcAft) {
            spacing_ = SpacingTarget::None;
        } else if (name_ == Name::SolidFill) {
            end_run_fill();
        } else if (name_ == Name::BodyPr) {
            inside_bodypr_ = false;
        } else if (name_ == Name::Sp) {
            end_sp();
        } else if (name_ == Name::NvPr) {
            inside_nvpr_ = false;
        } else if (name_ == Name::CNvPr) {
            inside_cnvpr_ = false;
        } else if (name_ == Name::Xfrm) {
            inside_xfrm_ = false;
        } else if (name_ == Name::GrpSp) {
            if (groups_.empty()) {
                finish_pending_shape();
            } else {
                close_group();
            }
        } else if (name_ == Name::GrpSpPr) {
            if (!groups_.empty()) groups_.back().in_grp_sp_pr = false;
        } else if (name_ == Name::Pic) {
            if (frame_ && frame_->nested_pictures > 0) {
                --frame_->nested_pictures;
            } else {
                finish_pending_shape();
            }
        } else if (name_ == Name::GraphicFrame) {
            end_graphic_frame();
        } else if (name_ == Name::SpTree) {
            if (sp_tree_depth_ <= 1 && !csld_closed_) {
                tree_closed_ = true;
                sp_tree_depth_ = 0;
            } else if (sp_tree_depth_ > 0) {
                --sp_tree_depth_;
            }
        } else if (name_ == Name::CSld) {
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
                current_list().push_back(Shape{std::move(raw)});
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
            current_list().push_back(Shape{std::move(raw)});
            return;
        }
        auto fill = shape_fill_from_raw(sp.text, context_.colors);
        const bool modelled = fill && (std::holds_alternative<Fill::None>(fill->value) ||
                                       std::holds_alternative<Fill::Solid>(fill->value));
        pending_->fill = modelled ? std::move(fill) : std::nullopt;
        sp_text_buffer_ = std::move(sp.text);
        finish_pending_shape();
    }

    // --- shapes, paragraphs and runs ---

    void read_cnvpr_id(const xml::Event& tag) {
        std::optional<std::uint32_t>* target = nullptr;
        if (pending_) {
            target = &pending_->source_id;
        } else if (frame_) {
            if (frame_owns_elements()) target = &frame_->source_id;
        } else if (!groups_.empty()) {
            target = &groups_.back().source_id;
        }
        if (target == nullptr || target->has_value()) return;
        const auto id = find_attr(tag, "id");
        if (id) *target = parse_owned_u32(trim_blanks(*id));
    }

    void read_root_flags(const xml::Event& tag) {
        if (false_flag(find_attr(tag, "show"))) result_.hidden = true;
        if (false_flag(find_attr(tag, "showMasterSp"))) result_.show_master_shapes = false;
        if (false_flag(find_attr(tag, "showMasterPhAnim"))) result_.show_master_placeholder_anim = false;
        result_.root_ns_decls = read_root_namespaces(tag);
    }

    void apply_break_rpr(const xml::Event& tag) {
        if (name_ != Name::RPr || !paragraph_ || paragraph_->runs.empty()) return;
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
        if (pending->is_picture) {
            current_list().push_back(Shape{image_from_pending(std::move(*pending))});
            return;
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
        current_list().push_back(Shape{std::move(text)});
    }

    static Shape::Image image_from_pending(PendingShape pending) {
        Shape::Image image;
        image.position = std::move(pending.position);
        image.source_path_in_zip = pending.blip_rid && !pending.blip_rid->empty() ? rid_placeholder(*pending.blip_rid) : "";
        if (pending.svg_blip_rid) image.svg_image_id = rid_placeholder(*pending.svg_blip_rid);
        if (pending.media_kind && pending.media_rid && !pending.media_rid->empty()) {
            image.media_kind = pending.media_kind;
            image.media_filename = rid_placeholder(*pending.media_rid);
        }
        image.geom_xml = std::move(pending.geom_xml);
        image.scene3d_xml = std::move(pending.scene3d_xml);
        image.sp3d_xml = std::move(pending.sp3d_xml);
        image.effect_list_xml = std::move(pending.effect_list_xml);
        if (pending.blip_children_xml || pending.src_rect_xml || pending.fill_mode_xml) {
            image.blip_fill_extras_xml = BlipFillExtras{std::move(pending.blip_children_xml),
                                                        std::move(pending.src_rect_xml), std::move(pending.fill_mode_xml)};
        }
        image.placeholder = std::move(pending.placeholder);
        image.source_id = pending.source_id;
        image.hyperlink = std::move(pending.hyperlink);
        return image;
    }

    xml::Reader reader_;
    const SpTreeContext& context_;
    SpTreeRead result_;

    std::optional<PendingShape> pending_;
    std::optional<SpText> sp_text_;
    std::string sp_text_buffer_;
    std::optional<Paragraph> paragraph_;
    std::optional<Run> run_;
    std::array<std::optional<RawCapture>, static_cast<std::size_t>(Capture::Count)> captures_;

    std::string_view part_;
    bool part_is_utf8_ = false;
    std::vector<GroupFrame> groups_;
    std::optional<FrameState> frame_;
    std::optional<RawCapture> connector_capture_;
    std::optional<RawCapture> alternate_capture_;
    AlternateContentClass alternate_class_ = AlternateContentClass::Keep;
    std::vector<AlternateWalk> alternate_walks_;
    // Set while an unchosen branch is skipped: the reader depth that ends the skip.
    std::optional<std::size_t> skip_to_depth_;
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

    // The current event's local name and its class.
    std::string_view local_;
    Name name_ = Name::Other;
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
