#include "slides/animation/media_timing.hpp"

#include <fmt/format.h>

#include "slides/api/shape_utils.hpp"
#include "slides/reader/numbers.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view media_skeleton =
    R"(<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>)"
    R"(</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>)";
constexpr std::string_view media_root_pattern = R"(nodeType="tmRoot")";
constexpr std::string_view media_main_pattern = R"(nodeType="mainSeq")";

std::uint32_t media_id_plus(std::uint32_t id, std::uint32_t add) { return id > 4294967295u - add ? 4294967295u : id + add; }

// From a <p:par> at `start`, the offset after the </p:par> that closes it.
std::optional<std::size_t> par_end(std::string_view text, std::size_t start) {
    int depth = 0;
    std::size_t at = start;
    for (;;) {
        const std::size_t open = text.find("<p:par>", at);
        const std::size_t close = text.find("</p:par>", at);
        if (close == std::string_view::npos) return std::nullopt;
        if (open < close) {
            ++depth;
            at = open + 7;
            continue;
        }
        at = close + 8;
        if (--depth == 0) return at;
    }
}

// Removes every p:par left holding only a time node with an empty child list, innermost first, so
// the wrappers of a removed group go with it. One pass: an element is dropped as it closes.
std::string prune_empty_groups(std::string_view text) {
    constexpr std::string_view empty_tail = "<p:childTnLst></p:childTnLst></p:cTn></p:par>";
    if (text.find(empty_tail) == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::vector<std::size_t> opens;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lt = text.find('<', at);
        if (lt == std::string_view::npos) break;
        out.append(text.substr(at, lt - at));
        if (text.compare(lt, 7, "<p:par>") == 0) {
            opens.push_back(out.size());
            out += "<p:par>";
            at = lt + 7;
        } else if (text.compare(lt, 8, "</p:par>") == 0) {
            out += "</p:par>";
            at = lt + 8;
            if (opens.empty()) continue;
            const std::size_t start = opens.back();
            opens.pop_back();
            if (out.ends_with(empty_tail)) out.resize(start);
        } else {
            out += '<';
            at = lt + 1;
        }
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

std::string media_node_text(const MediaTimingEntry& entry, const MediaOptions& wanted, std::uint32_t next) {
    const std::string_view kind = entry.is_audio ? "audio" : "video";
    const std::uint32_t spid = entry.spid;
    return fmt::format(
        R"(<p:{0}><p:cMediaNode vol="80000"{1}><p:cTn id="{3}" fill="hold" display="0"{2}><p:stCondLst>)"
        R"(<p:cond delay="indefinite"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid="{9}"/></p:tgtEl></p:cMediaNode></p:{0}>)"
        R"(<p:seq concurrent="1" nextAc="seek"><p:cTn id="{4}" restart="whenNotActive" fill="hold" evtFilter="cancelBubble" )"
        R"(nodeType="interactiveSeq"><p:stCondLst><p:cond evt="onClick" delay="0"><p:tgtEl><p:spTgt spid="{9}"/></p:tgtEl>)"
        R"(</p:cond></p:stCondLst><p:endSync evt="end" delay="0"><p:rtn val="all"/></p:endSync><p:childTnLst><p:par>)"
        R"(<p:cTn id="{5}" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst><p:par><p:cTn id="{6}" )"
        R"(fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst><p:par><p:cTn id="{7}" presetID="2" )"
        R"(presetClass="mediacall" presetSubtype="0" fill="hold" nodeType="clickEffect"><p:stCondLst><p:cond delay="0"/>)"
        R"(</p:stCondLst><p:childTnLst><p:cmd type="call" cmd="togglePause"><p:cBhvr><p:cTn id="{8}" dur="1" fill="hold"/>)"
        R"(<p:tgtEl><p:spTgt spid="{9}"/></p:tgtEl></p:cBhvr></p:cmd></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn>)"
        R"(</p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn><p:nextCondLst><p:cond evt="onClick" delay="0">)"
        R"(<p:tgtEl><p:spTgt spid="{9}"/></p:tgtEl></p:cond></p:nextCondLst></p:seq>)",
        kind, wanted.hide_when_stopped ? R"( showWhenStopped="0")" : "",
        wanted.loop_playback ? R"( repeatCount="indefinite")" : "", next, media_id_plus(next, 1), media_id_plus(next, 2),
        media_id_plus(next, 3), media_id_plus(next, 4), media_id_plus(next, 5), spid);
}

std::string autoplay_group_text(std::uint32_t main_id, std::uint32_t next, std::uint32_t spid) {
    return fmt::format(
        R"(<p:par><p:cTn id="{1}" fill="hold"><p:stCondLst><p:cond delay="indefinite"/><p:cond evt="onBegin" delay="0">)"
        R"(<p:tn val="{0}"/></p:cond></p:stCondLst><p:childTnLst><p:par><p:cTn id="{2}" fill="hold"><p:stCondLst>)"
        R"(<p:cond delay="0"/></p:stCondLst><p:childTnLst><p:par><p:cTn id="{3}" presetID="1" presetClass="mediacall" )"
        R"(presetSubtype="0" fill="hold" nodeType="afterEffect"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst>)"
        R"x(<p:cmd type="call" cmd="playFrom(0.0)"><p:cBhvr><p:cTn id="{4}" dur="1" fill="hold"/><p:tgtEl>)x"
        R"(<p:spTgt spid="{5}"/></p:tgtEl></p:cBhvr></p:cmd></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>)"
        R"(</p:childTnLst></p:cTn></p:par>)",
        main_id, next, media_id_plus(next, 1), media_id_plus(next, 2), media_id_plus(next, 3), spid);
}

std::uint32_t main_sequence_id(std::string_view timing) {
    const std::size_t marker = timing.find(media_main_pattern);
    if (marker == std::string_view::npos) return 2;
    const std::size_t tag = timing.rfind("<p:cTn", marker);
    if (tag == std::string_view::npos) return 2;
    const std::string_view head = timing.substr(tag, marker - tag);
    const std::size_t id = head.find("id=\"");
    if (id == std::string_view::npos) return 2;
    const std::size_t end = head.find('"', id + 4);
    if (end == std::string_view::npos) return 2;
    return parse_owned_u32(head.substr(id + 4, end - id - 4)).value_or(2);
}

}  // namespace

bool media_target_matches(std::string_view text, std::uint32_t spid) {
    const std::string target = "<p:spTgt spid=\"" + std::to_string(spid) + "\"";
    return text.find(target + "/>") != std::string_view::npos || text.find(target + ">") != std::string_view::npos;
}

std::optional<ByteRange> find_media_node(std::string_view timing, std::uint32_t spid) {
    for (const std::string_view name : {std::string_view("p:video"), std::string_view("p:audio")}) {
        const std::string open = "<" + std::string(name);
        const std::string close = "</" + std::string(name) + ">";
        std::size_t cursor = 0;
        for (std::size_t found = timing.find(open, cursor); found != std::string_view::npos; found = timing.find(open, cursor)) {
            cursor = found + open.size();
            if (cursor >= timing.size() || (timing[cursor] != '>' && timing[cursor] != ' ')) continue;
            const std::size_t end = timing.find(close, found);
            if (end == std::string_view::npos) return std::nullopt;
            const ByteRange range{found, end + close.size()};
            if (media_target_matches(timing.substr(range.start, range.end - range.start), spid)) return range;
            cursor = range.end;
        }
    }
    return std::nullopt;
}

std::optional<ByteRange> find_media_autoplay_par(std::string_view timing, std::uint32_t spid) {
    constexpr std::string_view mediacall = R"(presetClass="mediacall")";
    for (std::size_t match = timing.find(mediacall); match != std::string_view::npos;
         match = timing.find(mediacall, match + 1)) {
        const std::size_t tag_start = timing.rfind("<p:cTn", match);
        const std::size_t tag_end = timing.find('>', match);
        if (tag_start == std::string_view::npos || tag_end == std::string_view::npos) return std::nullopt;
        const std::string_view tag = timing.substr(tag_start, tag_end - tag_start);
        const bool automatic = tag.find(R"(nodeType="afterEffect")") != std::string_view::npos ||
                               tag.find(R"(nodeType="withEffect")") != std::string_view::npos;
        const std::size_t group = timing.rfind("<p:par>", tag_start);
        if (!automatic || group == std::string_view::npos) continue;
        const auto end = par_end(timing, group);
        if (!end) continue;
        const std::string_view text = timing.substr(group, *end - group);
        if (text.find("playFrom") != std::string_view::npos && media_target_matches(text, spid)) return ByteRange{group, *end};
    }
    return std::nullopt;
}

std::optional<MediaOptions> read_media_options(std::string_view timing, std::uint32_t spid) {
    const auto node = find_media_node(timing, spid);
    if (!node) return std::nullopt;
    const std::string_view text = timing.substr(node->start, node->end - node->start);
    const auto tag_of = [&](std::string_view open) {
        const std::size_t at = text.find(open);
        if (at == std::string_view::npos) return std::string_view();
        const std::size_t end = text.find('>', at);
        return end == std::string_view::npos ? std::string_view() : text.substr(at, end - at);
    };
    MediaOptions options;
    options.hide_when_stopped = tag_of("<p:cMediaNode").find(R"(showWhenStopped="0")") != std::string_view::npos;
    options.loop_playback = tag_of("<p:cTn").find(R"(repeatCount="indefinite")") != std::string_view::npos;
    options.autoplay = find_media_autoplay_par(timing, spid).has_value();
    return options;
}

void apply_media_options_from_timing(std::vector<Shape>& shapes, const std::optional<std::string>& timing) {
    if (!timing || shapes.empty()) return;
    for (Shape& shape : shapes) {
        if (auto* image = std::get_if<Shape::Image>(&shape.value)) {
            if (image->media_kind && image->source_id) image->media_options = read_media_options(*timing, *image->source_id);
        } else if (auto* group = std::get_if<Shape::Group>(&shape.value)) {
            apply_media_options_from_timing(group->children, timing);
        }
    }
}

std::optional<std::pair<std::size_t, std::size_t>> ensure_child_tn_lst(std::string& timing, std::string_view pattern) {
    const std::size_t match = timing.find(pattern);
    if (match == std::string::npos) return std::nullopt;
    std::size_t gt = timing.find('>', match);
    if (gt == std::string::npos) return std::nullopt;
    if (timing[gt - 1] == '/') timing.replace(gt - 1, 2, "><p:childTnLst></p:childTnLst></p:cTn>");
    gt = timing.find('>', match);
    const std::size_t list = timing.find("<p:childTnLst", gt);
    if (list == std::string::npos) return std::nullopt;
    if (timing.compare(list, 15, "<p:childTnLst/>") == 0) timing.replace(list, 15, "<p:childTnLst></p:childTnLst>");
    const auto end = balanced_block_end(std::string_view(timing).substr(list), "<p:childTnLst>", "</p:childTnLst>");
    if (!end) return std::nullopt;
    return std::pair{list + 14, list + *end - 15};
}

std::string set_tag_attribute(std::string_view text, std::string_view tag_pattern, std::string_view name,
                              std::string_view value, bool present) {
    const std::size_t match = text.find(tag_pattern);
    if (match == std::string_view::npos) return std::string(text);
    const std::size_t gt = text.find('>', match);
    if (gt == std::string_view::npos) return std::string(text);
    const std::size_t body_end = text[gt - 1] == '/' && gt - 1 >= match ? gt - 1 : gt;
    std::string body(text.substr(match, body_end - match));
    const std::string opening = " " + std::string(name) + "=\"";
    if (const std::size_t at = body.find(opening); at != std::string::npos) {
        const std::size_t close = body.find('"', at + opening.size());
        body.erase(at, close == std::string::npos ? opening.size() + 1 : close + 1 - at);
    }
    if (present) body += opening + std::string(value) + "\"";
    return std::string(text.substr(0, match)) + body + std::string(text.substr(body_end));
}

std::optional<std::string> sync_media_timing(std::optional<std::string> timing, const std::vector<MediaTimingEntry>& entries) {
    for (const MediaTimingEntry& entry : entries) {
        const auto current = timing ? read_media_options(*timing, entry.spid) : std::nullopt;
        MediaOptions wanted;
        if (!entry.options) {
            if (current || !entry.is_new) continue;
        } else {
            wanted = *entry.options;
            if (current && *current == wanted) continue;
        }
        if (!timing) timing = std::string(media_skeleton);
        std::string& text = *timing;
        std::uint32_t next = media_id_plus(max_ctn_id(text), 1);
        if (const auto node = find_media_node(text, entry.spid)) {
            std::string patched = set_tag_attribute(std::string_view(text).substr(node->start, node->end - node->start),
                                                    "<p:cMediaNode", "showWhenStopped", "0", wanted.hide_when_stopped);
            patched = set_tag_attribute(patched, "<p:cTn", "repeatCount", "indefinite", wanted.loop_playback);
            text.replace(node->start, node->end - node->start, patched);
        } else {
            const auto root = ensure_child_tn_lst(text, media_root_pattern);
            if (!root) continue;
            text.insert(root->second, media_node_text(entry, wanted, next));
            next = media_id_plus(next, 6);
        }
        const auto autoplay = find_media_autoplay_par(text, entry.spid);
        if (wanted.autoplay && !autoplay) {
            if (text.find(media_main_pattern) == std::string::npos) {
                if (const auto root = ensure_child_tn_lst(text, media_root_pattern)) {
                    text.insert(root->first,
                                R"(<p:seq concurrent="1" nextAc="seek"><p:cTn id=")" + std::to_string(next) +
                                    R"(" dur="indefinite" nodeType="mainSeq"><p:childTnLst></p:childTnLst></p:cTn><p:prevCondLst>)"
                                    R"(<p:cond evt="onPrev" delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:prevCondLst>)"
                                    R"(<p:nextCondLst><p:cond evt="onNext" delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond>)"
                                    R"(</p:nextCondLst></p:seq>)");
                    next = media_id_plus(next, 1);
                }
            }
            const std::uint32_t main_id = main_sequence_id(text);
            if (const auto main = ensure_child_tn_lst(text, media_main_pattern)) {
                text.insert(main->first, autoplay_group_text(main_id, next, entry.spid));
            }
        } else if (!wanted.autoplay && autoplay) {
            text.erase(autoplay->start, autoplay->end - autoplay->start);
            text = prune_empty_groups(text);
        }
    }
    return timing;
}

}  // namespace ondrel::slides
