#include "sheets/reader/rich_text.hpp"

#include "core/text/ascii.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/xml_entities.hpp"

namespace ondrel::sheets::reader {
namespace {

// An element without `val` states true.
bool flag_value(const xml::Event& tag) { return read_bool_val_attr(tag).value_or(true); }

}  // namespace

void apply_run_property(TextRun& run, std::string_view local_name, const xml::Event& tag) {
    if (local_name == "b") {
        run.bold = flag_value(tag);
    } else if (local_name == "i") {
        run.italic = flag_value(tag);
    } else if (local_name == "strike") {
        run.strike = flag_value(tag);
    } else if (local_name == "u") {
        const auto val = detail::attr_text(tag, "val");
        run.underline = val ? parse_underline(*val) : parse_underline("single");
    } else if (local_name == "sz") {
        const auto val = detail::attr_text(tag, "val");
        run.font_size = val ? detail::parse_f64(*val) : std::nullopt;
    } else if (local_name == "color") {
        if (auto rgb = detail::attr_text(tag, "rgb")) {
            std::string_view v = *rgb;
            while (!v.empty() && v.front() == '#') v.remove_prefix(1);
            if (v.size() == 8) v.remove_prefix(2);
            run.color = std::string(v);
        }
    } else if (local_name == "rFont") {
        if (auto val = detail::attr_text(tag, "val")) run.font_family = std::move(*val);
    } else if (local_name == "vertAlign") {
        run.vert_align = detail::attr_text(tag, "val");
    }
}

void StringItem::on_event(const xml::Event& ev) {
    using xml::EventKind;
    const std::string_view name = ev.local_name();
    switch (ev.kind) {
    case EventKind::StartTag:
        if (in_rpr_) {
            if (current_) apply_run_property(*current_, name, ev);
        } else if (name == "r") {
            current_ = TextRun{};
        } else if (name == "rPr") {
            in_rpr_ = true;
            rpr_seen_ = true;
        } else if (name == "t") {
            ++text_depth_;
        } else if (name == "rPh") {
            ++phonetic_depth_;
        }
        return;
    case EventKind::EmptyTag:
        if (in_rpr_ && current_) apply_run_property(*current_, name, ev);
        return;
    case EventKind::EndTag:
        if (name == "rPr") {
            in_rpr_ = false;
        } else if (in_rpr_) {
            return;
        } else if (name == "r") {
            if (current_) runs_.push_back(std::move(*current_));
            current_.reset();
        } else if (name == "t" && text_depth_ > 0) {
            --text_depth_;
        } else if (name == "rPh" && phonetic_depth_ > 0) {
            --phonetic_depth_;
        }
        return;
    case EventKind::Text:
    case EventKind::CData: {
        if (text_depth_ == 0 || phonetic_depth_ > 0 || in_rpr_) return;
        const std::string piece = ev.kind == EventKind::Text ? xml::unescape(ev.body) : std::string(ev.body);
        text_ += piece;
        if (current_) current_->text += piece;
        return;
    }
    default:
        return;
    }
}

std::optional<std::vector<TextRun>> StringItem::take_runs() {
    if (runs_.empty() || (runs_.size() == 1 && !rpr_seen_)) return std::nullopt;
    return std::move(runs_);
}

Result<SharedStrings, std::string> read_shared_strings(std::string_view xml_text) {
    SharedStrings out;
    std::optional<StringItem> item;
    std::size_t item_depth = 0;
    xml::Reader reader(xml_text);
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::unexpected("sharedStrings: " + ev.error().message());
        if (ev->kind == xml::EventKind::EndOfInput) break;
        if (!item) {
            if (ev->kind == xml::EventKind::EmptyTag && ev->local_name() == "si") {
                out.texts.emplace_back();
                out.runs.emplace_back();
            } else if (ev->kind == xml::EventKind::StartTag && ev->local_name() == "si") {
                item.emplace();
                item_depth = reader.depth();
            }
            continue;
        }
        if (ev->kind == xml::EventKind::EndTag && reader.depth() + 1 == item_depth) {
            out.texts.push_back(item->take_text());
            out.runs.push_back(item->take_runs());
            item.reset();
            continue;
        }
        item->on_event(*ev);
    }
    return out;
}

}  // namespace ondrel::sheets::reader
