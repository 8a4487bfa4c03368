#include "docs/markdown/markdown_import.hpp"

#include <md4c.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <variant>

#include "core/text/utf8.hpp"
#include "docs/markdown/markdown_images.hpp"
#include "docs/styles/builtin_styles.hpp"

namespace ondrel::docs::markdown {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct EntityRow {
    std::string_view name;
    std::string_view text;
};

constexpr EntityRow kEntities[] = {
#include "docs/markdown/html_entities.inc"
};

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";
constexpr std::uint8_t kMaxListLevel = 8;

// "&#35;", "&#x23;" or "&name;" as characters; an unknown name stays as written.
std::string decode_entity(std::string_view entity) {
    if (entity.size() < 3 || entity.front() != '&' || entity.back() != ';') return std::string(entity);
    const std::string_view body = entity.substr(1, entity.size() - 2);
    if (body.starts_with('#')) {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        // Zero, surrogates and values past Unicode read as the replacement character.
        if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF)) {
            return std::string(kReplacementCharacter);
        }
        std::string out;
        text::append_utf8(out, static_cast<char32_t>(value));
        return out;
    }
    if (const auto characters = html_entity(body)) return std::string(*characters);
    return std::string(entity);
}

// An attribute (link or image destination, code info) with its entities and NUL characters resolved.
std::string attribute_text(const MD_ATTRIBUTE& attribute) {
    std::string out;
    if (attribute.text == nullptr) return out;
    for (std::size_t i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const std::string_view piece(attribute.text + attribute.substr_offsets[i],
                                     attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
        switch (attribute.substr_types[i]) {
            case MD_TEXT_ENTITY: out += decode_entity(piece); break;
            case MD_TEXT_NULLCHAR: out += kReplacementCharacter; break;
            default: out += piece; break;
        }
    }
    return out;
}

struct InlineStyle {
    std::optional<std::string> href;
    bool bold = false;
    bool italic = false;
    bool strike = false;
};

struct BufferedItem {
    bool numbered = false;
    ListItem item;
};

struct CodeState {
    std::string language;
    std::string text;
};

struct TableState {
    std::vector<TableRow> rows;
    std::vector<TableCell> cells;
    std::optional<ParagraphAlignment> cell_alignment;
};

struct ImageState {
    std::string source;
    std::string alt;
};

Run line_break_run() {
    Run run;
    run.line_break = true;
    return run;
}

// A run of plain text that the next piece of text in the same style may join.
bool joins(const Run& run, const InlineStyle& style) {
    return !run.line_break && !run.font_family && !run.inline_image && run.bold == style.bold &&
           run.italic == style.italic && run.strike == style.strike && run.href == style.href;
}

std::optional<ParagraphAlignment> alignment_of(MD_ALIGN align) {
    switch (align) {
        case MD_ALIGN_LEFT: return ParagraphAlignment::Left;
        case MD_ALIGN_CENTER: return ParagraphAlignment::Center;
        case MD_ALIGN_RIGHT: return ParagraphAlignment::Right;
        default: return std::nullopt;
    }
}

// The lines of a "---" block at the very start of the text (the first line after the opening one
// not blank, closed by "---" or "..."), and where the Markdown after it starts.
struct FrontMatter {
    std::string text;
    std::size_t rest = 0;
};

std::optional<FrontMatter> front_matter(std::string_view text) {
    const auto line_at = [&](std::size_t at) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        return std::pair{line, end == text.size() ? end : end + 1};
    };
    auto [first, at] = line_at(0);
    if (text::trim_end(first) != "---" || at >= text.size()) return std::nullopt;
    if (text::trim(line_at(at).first).empty()) return std::nullopt;
    FrontMatter matter;
    while (at < text.size()) {
        auto [line, next] = line_at(at);
        const std::string_view trimmed = text::trim_end(line);
        if (trimmed == "---" || trimmed == "...") {
            matter.rest = next;
            return matter;
        }
        matter.text.append(line);
        matter.text += '\n';
        at = next;
    }
    return std::nullopt;
}

class Importer {
public:
    Importer(const std::optional<fs::path>& base_folder, std::string_view document_path, const MarkdownLimits& limits)
        : base_folder_(base_folder),
          document_path_(document_path),
          limits_(limits),
          deadline_(Clock::now() + limits.time_budget) {}

    void add_front_matter(std::string code) {
        code_ = CodeState{.language = std::string(kFrontMatterLanguage), .text = std::move(code)};
        emit_code_block();
    }

    int enter_block(MD_BLOCKTYPE type, void* detail) {
        if (over_budget()) return 1;
        switch (type) {
            case MD_BLOCK_H: heading_level_ = static_cast<std::uint8_t>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level); break;
            case MD_BLOCK_QUOTE: ++quote_depth_; break;
            case MD_BLOCK_CODE: code_ = CodeState{.language = first_word(static_cast<MD_BLOCK_CODE_DETAIL*>(detail)->info)}; break;
            case MD_BLOCK_UL:
            case MD_BLOCK_OL:
                if (!pending_.empty()) flush_pending_runs();
                list_kinds_.push_back(type == MD_BLOCK_OL);
                item_open_.push_back(true);
                break;
            case MD_BLOCK_LI: {
                if (!item_open_.empty()) item_open_.back() = true;
                const auto* item = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
                if (item->is_task) append_text(item->task_mark == ' ' ? "\xE2\x98\x90 " : "\xE2\x98\x92 ");
                break;
            }
            case MD_BLOCK_TABLE: table_ = TableState{}; break;
            case MD_BLOCK_TH:
            case MD_BLOCK_TD:
                if (++cells_ > limits_.max_table_cells) return abort();
                if (table_) table_->cell_alignment = alignment_of(static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align);
                break;
            case MD_BLOCK_HR: append_block(Block{thematic_break()}); break;
            default: break;
        }
        return 0;
    }

    int leave_block(MD_BLOCKTYPE type) {
        if (over_budget()) return 1;
        switch (type) {
            case MD_BLOCK_H:
            case MD_BLOCK_P:
            case MD_BLOCK_TH:
            case MD_BLOCK_TD: flush_pending_runs(); break;
            case MD_BLOCK_QUOTE: quote_depth_ = quote_depth_ > 0 ? quote_depth_ - 1 : 0; break;
            case MD_BLOCK_CODE:
                if (code_) emit_code_block();
                break;
            case MD_BLOCK_HTML:
                if (!pending_.empty()) flush_pending_runs();
                break;
            case MD_BLOCK_LI:
                if (!pending_.empty() || (!item_open_.empty() && item_open_.back())) flush_pending_runs();
                break;
            case MD_BLOCK_UL:
            case MD_BLOCK_OL:
                if (!list_kinds_.empty()) {
                    list_kinds_.pop_back();
                    item_open_.pop_back();
                }
                if (list_kinds_.empty()) finish_lists();
                break;
            case MD_BLOCK_TR:
                if (table_) table_->rows.push_back(TableRow{.cells = std::exchange(table_->cells, {})});
                break;
            case MD_BLOCK_TABLE:
                if (table_) {
                    Table table{.rows = std::move(table_->rows)};
                    table_.reset();
                    append_block(Block{std::move(table)});
                }
                break;
            default: break;
        }
        return 0;
    }

    int enter_span(MD_SPANTYPE type, void* detail) {
        if (over_budget()) return 1;
        switch (type) {
            case MD_SPAN_EM: push_style().italic = true; break;
            case MD_SPAN_STRONG: push_style().bold = true; break;
            case MD_SPAN_DEL: push_style().strike = true; break;
            case MD_SPAN_A: push_style().href = attribute_text(static_cast<MD_SPAN_A_DETAIL*>(detail)->href); break;
            case MD_SPAN_IMG: image_ = ImageState{.source = attribute_text(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src)}; break;
            case MD_SPAN_CODE: code_span_ = std::string(); break;
            default: break;
        }
        return 0;
    }

    int leave_span(MD_SPANTYPE type) {
        if (over_budget()) return 1;
        switch (type) {
            case MD_SPAN_EM:
            case MD_SPAN_STRONG:
            case MD_SPAN_DEL:
            case MD_SPAN_A:
                if (!styles_.empty()) styles_.pop_back();
                break;
            case MD_SPAN_IMG: finish_image(); break;
            case MD_SPAN_CODE: finish_code_span(); break;
            default: break;
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, std::string_view piece) {
        if (over_budget()) return 1;
        if (code_span_) {
            // Line ends inside a code span read as spaces.
            *code_span_ += type == MD_TEXT_SOFTBR || type == MD_TEXT_BR ? std::string_view(" ") : piece;
            return 0;
        }
        switch (type) {
            case MD_TEXT_NULLCHAR: append_text(kReplacementCharacter); break;
            case MD_TEXT_ENTITY: append_text(decode_entity(piece)); break;
            case MD_TEXT_SOFTBR: append_text(code_ || image_ ? "\n" : " "); break;
            case MD_TEXT_BR:
                if (image_) {
                    image_->alt += '\n';
                } else {
                    pending_.push_back(line_break_run());
                }
                break;
            default: append_text(piece); break;
        }
        return 0;
    }

    bool aborted() const { return aborted_; }

    MarkdownImport finish() && {
        if (!pending_.empty()) flush_pending_runs();
        if (!list_items_.empty()) finish_lists();
        if (blocks_.empty()) blocks_.push_back(Block{Paragraph{}});
        MarkdownImport result;
        result.document.blocks = std::move(blocks_);
        styles::apply_default_styles(result.document);
        result.warnings = std::move(warnings_);
        if (!document_path_.empty()) record_markdown_destinations(document_path_, known_);
        result.known_destinations = std::move(known_);
        return result;
    }

private:
    bool over_budget() {
        if (aborted_) return true;
        if ((++callbacks_ & 0xFF) == 0 && Clock::now() > deadline_) abort();
        return aborted_;
    }

    int abort() {
        aborted_ = true;
        return 1;
    }

    static std::string first_word(const MD_ATTRIBUTE& info) {
        const std::string text = attribute_text(info);
        const std::string_view trimmed = text::trim(text);
        std::size_t end = 0;
        while (end < trimmed.size()) {
            std::size_t at = end;
            if (text::is_white_space(text::next_code_point(trimmed, at))) break;
            end = at;
        }
        return std::string(trimmed.substr(0, end));
    }

    static Paragraph thematic_break() {
        Paragraph paragraph;
        BorderProperties bottom;
        bottom.style = BorderStyleKind::Single;
        bottom.width_eighths_pt = 6;
        bottom.space_pt = 1;
        bottom.color = "auto";
        paragraph.borders = ParagraphBorders{.bottom = std::move(bottom)};
        return paragraph;
    }

    InlineStyle top_style() const { return styles_.empty() ? InlineStyle{} : styles_.back(); }

    InlineStyle& push_style() {
        styles_.push_back(top_style());
        return styles_.back();
    }

    void append_text(std::string_view piece) {
        if (piece.empty()) return;
        if (image_) {
            image_->alt += piece;
            return;
        }
        if (code_) {
            code_->text += piece;
            return;
        }
        InlineStyle style = top_style();
        if (!pending_.empty() && joins(pending_.back(), style)) {
            pending_.back().text += piece;
            return;
        }
        Run run;
        run.text = std::string(piece);
        run.bold = style.bold;
        run.italic = style.italic;
        run.strike = style.strike;
        run.href = std::move(style.href);
        pending_.push_back(std::move(run));
    }

    void finish_code_span() {
        std::string code = std::move(*code_span_);
        code_span_.reset();
        if (image_) {
            image_->alt += code;
            return;
        }
        const InlineStyle style = top_style();
        Run run;
        run.text = std::move(code);
        run.font_family = "Consolas";
        run.bold = style.bold;
        run.italic = style.italic;
        run.strike = style.strike;
        run.href = style.href;
        pending_.push_back(std::move(run));
    }

    void finish_image() {
        if (!image_) return;
        ImageState state = std::move(*image_);
        image_.reset();
        auto loaded = load_markdown_image(state.source, state.alt, base_folder_, document_path_);
        if (auto* embedded = std::get_if<EmbeddedImage>(&loaded)) {
            known_.try_emplace(std::move(embedded->content_key), state.source);
            Run run;
            run.text = std::string(kObjectReplacement);
            run.inline_image = std::move(embedded->image);
            pending_.push_back(std::move(run));
            return;
        }
        warnings_.push_back({.kind = std::get<MarkdownWarningKind>(loaded), .source = state.source});
        const InlineStyle style = top_style();
        Run run;
        run.text = state.alt.empty() ? state.source : state.alt;
        run.href = state.source;
        run.bold = style.bold;
        run.italic = style.italic;
        run.strike = style.strike;
        pending_.push_back(std::move(run));
    }

    // Blocks that reach the body while a list is open (a rule, a table inside an item) stand
    // after the items buffered so far, as in the text: those items become their list first.
    void append_block(Block block) {
        if (!list_items_.empty()) finish_lists();
        blocks_.push_back(std::move(block));
    }

    void flush_pending_runs() {
        std::vector<Run> runs = std::exchange(pending_, {});
        const std::optional<std::uint8_t> heading = std::exchange(heading_level_, std::nullopt);
        if (table_) {
            // A table inside a list item keeps its cells: the table is the innermost container.
            Paragraph paragraph;
            paragraph.runs = std::move(runs);
            paragraph.alignment = table_->cell_alignment;
            table_->cells.push_back(TableCell{.blocks = {Block{std::move(paragraph)}}});
            return;
        }
        if (!list_kinds_.empty()) {
            const auto level = static_cast<std::uint8_t>(std::min<std::size_t>(list_kinds_.size() - 1, kMaxListLevel));
            if (!item_open_.back() && !list_items_.empty()) {
                std::vector<Run>& item = list_items_.back().item.runs;
                item.push_back(line_break_run());
                std::ranges::move(runs, std::back_inserter(item));
                return;
            }
            item_open_.back() = false;
            list_items_.push_back({.numbered = list_kinds_.back(), .item = ListItem{.runs = std::move(runs), .level = level}});
            return;
        }
        if (heading) {
            blocks_.push_back(Block{Heading{.level = *heading, .runs = std::move(runs)}});
            return;
        }
        Paragraph paragraph;
        paragraph.runs = std::move(runs);
        if (quote_depth_ > 0) paragraph.style_id = std::string(kQuoteStyle);
        blocks_.push_back(Block{std::move(paragraph)});
    }

    void finish_lists() {
        std::vector<BufferedItem> items = std::exchange(list_items_, {});
        for (std::size_t i = 0; i < items.size();) {
            List list;
            list.kind = items[i].numbered ? ListKind::Numbered : ListKind::Bullet;
            const bool numbered = items[i].numbered;
            for (; i < items.size() && items[i].numbered == numbered; ++i) list.items.push_back(std::move(items[i].item));
            blocks_.push_back(Block{std::move(list)});
        }
    }

    void emit_code_block() {
        CodeState code = std::move(*code_);
        code_.reset();
        std::string_view text = code.text;
        if (text.ends_with('\n')) text.remove_suffix(1);
        std::vector<Run> runs;
        const auto code_run = [](std::string_view line) {
            Run run;
            run.text = std::string(line);
            run.font_family = "Consolas";
            return run;
        };
        for (std::size_t start = 0, line = 0;; ++line) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            if (line > 0) {
                Run brk = line_break_run();
                brk.font_family = "Consolas";
                runs.push_back(std::move(brk));
            }
            if (end > start) runs.push_back(code_run(text.substr(start, end - start)));
            if (end >= text.size()) break;
            start = end + 1;
        }
        std::optional<BookmarkStart> bookmark;
        if (!code.language.empty()) {
            std::string name(kCodeBookmarkPrefix);
            for (const char c : code.language) {
                const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
                // A character of several bytes becomes one "_".
                if (keep) {
                    name += c;
                } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                    name += '_';
                }
            }
            bookmark = BookmarkStart{.id = kCodeBookmarkFirstId + code_blocks_, .name = std::move(name)};
            ++code_blocks_;
        }
        if (!list_kinds_.empty()) {
            if (!pending_.empty()) flush_pending_runs();
            pending_ = std::move(runs);
            flush_pending_runs();
            return;
        }
        Paragraph paragraph;
        paragraph.runs = std::move(runs);
        paragraph.style_id = std::string(kCodeBlockStyle);
        if (bookmark) {
            const std::uint32_t id = bookmark->id;
            paragraph.bookmarks.push_back(BookmarkMarker{.boundary = std::move(*bookmark), .run_index = 0});
            paragraph.bookmarks.push_back(BookmarkMarker{.boundary = BookmarkEnd{.id = id}, .run_index = 0});
        }
        blocks_.push_back(Block{std::move(paragraph)});
    }

    const std::optional<fs::path>& base_folder_;
    std::string_view document_path_;
    MarkdownLimits limits_;
    Clock::time_point deadline_;
    std::uint64_t callbacks_ = 0;
    std::size_t cells_ = 0;
    bool aborted_ = false;

    std::vector<Block> blocks_;
    std::vector<Run> pending_;
    std::vector<InlineStyle> styles_;
    std::vector<bool> list_kinds_;  // true for a numbered list
    std::vector<bool> item_open_;
    std::vector<BufferedItem> list_items_;
    std::optional<CodeState> code_;
    std::optional<std::string> code_span_;
    std::optional<TableState> table_;
    std::optional<ImageState> image_;
    std::size_t quote_depth_ = 0;
    std::optional<std::uint8_t> heading_level_;
    std::uint32_t code_blocks_ = 0;
    KnownDestinations known_;
    std::vector<MarkdownImportWarning> warnings_;
};

Importer& importer(void* userdata) { return *static_cast<Importer*>(userdata); }

}  // namespace

std::optional<std::string_view> html_entity(std::string_view name) {
    const auto found = std::ranges::lower_bound(kEntities, name, {}, &EntityRow::name);
    if (found == std::end(kEntities) || found->name != name) return std::nullopt;
    return found->text;
}

std::string escape_dense_brackets(std::string_view text, std::size_t threshold) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        // One paragraph: up to and including the next blank line.
        std::size_t end = start;
        while (end < text.size()) {
            const std::size_t line_end = std::min(text.find('\n', end), text.size());
            const bool blank = text::trim(text.substr(end, line_end - end)).empty();
            end = line_end == text.size() ? line_end : line_end + 1;
            if (blank) break;
        }
        const std::string_view paragraph = text.substr(start, end - start);
        const auto brackets = static_cast<std::size_t>(std::ranges::count_if(paragraph, [](char c) { return c == '[' || c == ']'; }));
        if (brackets <= threshold) {
            out += paragraph;
        } else {
            bool escaped = false;
            for (const char c : paragraph) {
                if ((c == '[' || c == ']') && !escaped) out += '\\';
                out += c;
                escaped = c == '\\' && !escaped;
            }
        }
        start = end;
    }
    return out;
}

Result<MarkdownImport, TextError> markdown_to_document(std::string_view text,
                                                       const std::optional<fs::path>& base_folder,
                                                       std::string_view document_path, const MarkdownLimits& limits) {
    Importer state(base_folder, document_path, limits);
    if (auto matter = front_matter(text)) {
        state.add_front_matter(std::move(matter->text));
        text.remove_prefix(matter->rest);
    }
    const std::string source = escape_dense_brackets(text, limits.bracket_escape_threshold);
    if (source.size() > std::numeric_limits<MD_SIZE>::max()) return fail(std::string(kMarkdownTooComplex));
    MD_PARSER parser{};
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS;
    parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* user) { return importer(user).enter_block(type, detail); };
    parser.leave_block = [](MD_BLOCKTYPE type, void*, void* user) { return importer(user).leave_block(type); };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* user) { return importer(user).enter_span(type, detail); };
    parser.leave_span = [](MD_SPANTYPE type, void*, void* user) { return importer(user).leave_span(type); };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* chars, MD_SIZE size, void* user) {
        return importer(user).text(type, std::string_view(chars, size));
    };
    const int status = md_parse(source.data(), static_cast<MD_SIZE>(source.size()), &parser, &state);
    if (status != 0 || state.aborted()) return fail(std::string(kMarkdownTooComplex));
    return std::move(state).finish();
}

}  // namespace ondrel::docs::markdown
