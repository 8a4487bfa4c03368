#include "docs/convert/html_import.hpp"

#include "docs/styles/builtin_styles.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "docs/convert/html_export.hpp"

namespace ondrel::docs::convert {

namespace {

constexpr std::uint8_t kDeepestListLevel = 8;

bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool name_in(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never take children, and elements whose end tag the parser implies: neither
// makes the tree deeper, so the pre-scan does not count them.
bool is_void_or_implied(std::string_view name) {
    return name_in(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                          "source", "track", "wbr", "p", "li", "dt", "dd", "tr", "td", "th", "option",
                          "optgroup", "rb", "rt", "rp", "rtc", "thead", "tbody", "tfoot", "colgroup",
                          "caption", "html", "head", "body"});
}

bool is_raw_text(std::string_view name) {
    return name_in(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                          "plaintext"});
}

// Where the tag starting at `lt` ends (one past '>'), skipping quoted attribute values.
std::size_t tag_end(std::string_view html, std::size_t lt) {
    char quote = 0;
    for (std::size_t i = lt + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

}  // namespace

std::string flatten_deep_html(std::string_view html, std::size_t max_depth) {
    std::string out;
    out.reserve(html.size());
    std::size_t depth = 0;
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t lt = html.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(html.substr(i));
            break;
        }
        out.append(html.substr(i, lt - i));
        if (html.substr(lt, 4) == "<!--") {
            const std::size_t close = html.find("-->", lt + 4);
            const std::size_t end = close == std::string_view::npos ? html.size() : close + 3;
            out.append(html.substr(lt, end - lt));
            i = end;
            continue;
        }
        const bool closing = lt + 1 < html.size() && html[lt + 1] == '/';
        std::size_t n = lt + (closing ? 2 : 1);
        std::string name;
        while (n < html.size() && ((html[n] >= 'a' && html[n] <= 'z') || (html[n] >= 'A' && html[n] <= 'Z') ||
                                   (html[n] >= '0' && html[n] <= '9') || html[n] == '-')) {
            name += lower(html[n++]);
        }
        if (name.empty() || !((name[0] >= 'a' && name[0] <= 'z'))) {
            out += '<';  // not a tag: the parser reads it as text
            i = lt + 1;
            continue;
        }
        const std::size_t end = tag_end(html, lt);
        const std::string_view tag = html.substr(lt, end - lt);
        const bool self_closing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
        bool keep = true;
        if (!is_void_or_implied(name) && !self_closing) {
            if (closing) {
                keep = depth <= max_depth;
                if (depth > 0) --depth;
            } else {
                ++depth;
                keep = depth <= max_depth;
            }
        }
        if (keep) out.append(tag);
        i = end;
        if (!closing && is_raw_text(name)) {
            // Raw text runs to its own end tag; tags inside it are not tags.
            const std::string close_tag = "</" + name;
            std::size_t j = end;
            for (;;) {
                j = html.find("</", j);
                if (j == std::string_view::npos) break;
                std::string candidate;
                for (std::size_t k = j; k < html.size() && k < j + close_tag.size(); ++k) candidate += lower(html[k]);
                if (candidate == close_tag) break;
                j += 2;
            }
            const std::size_t stop = j == std::string_view::npos ? html.size() : j;
            out.append(html.substr(i, stop - i));
            i = stop;
        }
    }
    return out;
}

namespace {

struct Format {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<std::string> href;
};

// Appends whitespace-collapsed text as a run; a space is dropped where the text before already
// ends in one (or at the start of the block).
void add_text(std::vector<Run>& runs, std::string_view text, const Format& format) {
    std::string collapsed;
    bool space = runs.empty() || runs.back().text.empty() || ascii_space(runs.back().text.back());
    for (char c : text) {
        if (ascii_space(c)) {
            if (!space) collapsed += ' ';
            space = true;
        } else {
            collapsed += c;
            space = false;
        }
    }
    if (collapsed.empty()) return;
    runs.push_back(Run{.text = std::move(collapsed), .bold = format.bold, .italic = format.italic,
                       .underline = format.underline, .href = format.href});
}

void add_line_break(std::vector<Run>& runs) { runs.push_back(Run{.text = "\n"}); }

// A trailing run that is a single collapsed space carries nothing.
void finish_runs(std::vector<Run>& runs) {
    if (!runs.empty() && runs.back().text == " ") runs.pop_back();
}

bool has_text(const std::vector<Run>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const Run& r) {
        return std::any_of(r.text.begin(), r.text.end(), [](char c) { return !ascii_space(c); });
    });
}

enum class ScopeKind { Container, Paragraph, Heading, List, ListLevel, Item, Table, Row };

struct Scope {
    ScopeKind kind = ScopeKind::Container;
    // Container (body or cell): its blocks and the runs of loose text not yet made a paragraph.
    std::vector<Block> blocks;
    std::vector<Run> runs;  // also the runs of a paragraph or heading
    std::uint8_t level = 0;  // heading level, or list nesting level
    List list;               // kind List only
    std::size_t item = 0;    // kind Item: index of the item its text goes to
    // Kinds List and ListLevel: the item holding text that stands straight in the list.
    std::optional<std::size_t> stray;
    Table table;
    TableRow row;
};

class TreeBuilder {
public:
    TreeBuilder() { scopes_.push_back(Scope{}); }

    Document finish() {
        flush_loose(scopes_.front());
        Document document{.blocks = std::move(scopes_.front().blocks)};
        // Headings, lists and preformatted text name built-in styles the page never defines.
        styles::apply_default_styles(document);
        return document;
    }

    // Called before the children of `element`; true when it pushed a scope.
    bool enter(GumboTag tag, const GumboElement& element) {
        Scope& top = scopes_.back();
        switch (tag) {
            case GUMBO_TAG_P:
            case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
            case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6:
                if (top.kind != ScopeKind::Container) {
                    boundary();
                    return false;
                }
                flush_loose(top);
                scopes_.push_back(Scope{.kind = tag == GUMBO_TAG_P ? ScopeKind::Paragraph : ScopeKind::Heading,
                                        .level = heading_level(tag)});
                return true;
            case GUMBO_TAG_UL:
            case GUMBO_TAG_OL: {
                if (const auto level = list_level()) {
                    const auto next = static_cast<std::uint8_t>(std::min<int>(*level + 1, kDeepestListLevel));
                    scopes_.push_back(Scope{.kind = ScopeKind::ListLevel, .level = next});
                    return true;
                }
                if (top.kind != ScopeKind::Container) {
                    boundary();
                    return false;
                }
                flush_loose(top);
                Scope list{.kind = ScopeKind::List};
                list.list.kind = tag == GUMBO_TAG_OL ? ListKind::Numbered : ListKind::Bullet;
                scopes_.push_back(std::move(list));
                return true;
            }
            case GUMBO_TAG_LI:
                if (const auto level = list_level()) {
                    List& list = current_list();
                    list.items.push_back(ListItem{.level = *level});
                    scopes_.push_back(Scope{.kind = ScopeKind::Item, .level = *level, .item = list.items.size() - 1});
                    return true;
                }
                boundary();
                return false;
            case GUMBO_TAG_TABLE:
                if (top.kind != ScopeKind::Container) {
                    boundary();
                    return false;
                }
                flush_loose(top);
                scopes_.push_back(Scope{.kind = ScopeKind::Table});
                return true;
            case GUMBO_TAG_TR:
                if (top.kind == ScopeKind::Table) {
                    scopes_.push_back(Scope{.kind = ScopeKind::Row});
                    return true;
                }
                boundary();
                return false;
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                if (top.kind == ScopeKind::Row) {
                    scopes_.push_back(Scope{.kind = ScopeKind::Container});
                    return true;
                }
                boundary();
                return false;
            case GUMBO_TAG_BR:
                add_line_break(inline_runs());
                return false;
            default:
                (void)element;
                if (is_block_element(tag)) boundary();
                return false;
        }
    }

    void leave(GumboTag tag) {
        if (is_block_element(tag)) boundary();
    }

    // Closes the scope `enter` pushed for an element.
    void pop() {
        Scope done = std::move(scopes_.back());
        scopes_.pop_back();
        Scope& parent = scopes_.back();
        switch (done.kind) {
            case ScopeKind::Paragraph:
                finish_runs(done.runs);
                parent.blocks.push_back(Block{Paragraph{.runs = std::move(done.runs)}});
                break;
            case ScopeKind::Heading:
                finish_runs(done.runs);
                parent.blocks.push_back(Block{Heading{.level = done.level, .runs = std::move(done.runs)}});
                break;
            case ScopeKind::List:
                drop_empty_items(done.list);
                if (!done.list.items.empty()) parent.blocks.push_back(Block{std::move(done.list)});
                break;
            case ScopeKind::Item:
                finish_runs(current_list().items[done.item].runs);
                break;
            case ScopeKind::ListLevel:
                break;
            case ScopeKind::Table:
                parent.blocks.push_back(Block{std::move(done.table)});
                break;
            case ScopeKind::Row:
                parent.table.rows.push_back(std::move(done.row));
                break;
            case ScopeKind::Container: {
                flush_loose(done);
                if (done.blocks.empty()) done.blocks.push_back(Block{Paragraph{}});
                parent.row.cells.push_back(TableCell{.blocks = std::move(done.blocks)});
                break;
            }
        }
    }

    void text(std::string_view text, const Format& format) { add_text(inline_runs(), text, format); }

private:
    static std::uint8_t heading_level(GumboTag tag) {
        switch (tag) {
            case GUMBO_TAG_H1: return 1;
            case GUMBO_TAG_H2: return 2;
            case GUMBO_TAG_H3: return 3;
            case GUMBO_TAG_H4: return 4;
            case GUMBO_TAG_H5: return 5;
            case GUMBO_TAG_H6: return 6;
            default: return 0;
        }
    }

    static bool is_block_element(GumboTag tag) {
        switch (tag) {
            case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE:
            case GUMBO_TAG_NAV: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_MAIN:
            case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_PRE: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_FIGURE:
            case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_DD:
            case GUMBO_TAG_FORM: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_LEGEND: case GUMBO_TAG_HR:
            case GUMBO_TAG_CENTER: case GUMBO_TAG_DETAILS: case GUMBO_TAG_SUMMARY: case GUMBO_TAG_CAPTION:
            case GUMBO_TAG_BODY: case GUMBO_TAG_HGROUP: case GUMBO_TAG_MENU: case GUMBO_TAG_DIR:
                return true;
            default:
                return false;
        }
    }

    // The nesting level of the innermost open list, when text is inside one.
    std::optional<std::uint8_t> list_level() const {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            switch (it->kind) {
                case ScopeKind::List: return std::uint8_t{0};
                case ScopeKind::ListLevel: return it->level;
                case ScopeKind::Item: continue;
                default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

    List& current_list() {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            if (it->kind == ScopeKind::List) return it->list;
        }
        return scopes_.back().list;  // unreachable: items only open inside a list
    }

    static void drop_empty_items(List& list) {
        std::erase_if(list.items, [](const ListItem& item) { return item.runs.empty(); });
    }

    // A block element inside a list item starts a fresh item for the text after it.
    void boundary() {
        Scope& top = scopes_.back();
        if (top.kind == ScopeKind::Container) {
            flush_loose(top);
        } else if (top.kind == ScopeKind::Item) {
            List& list = current_list();
            if (!list.items[top.item].runs.empty()) {
                finish_runs(list.items[top.item].runs);
                list.items.push_back(ListItem{.level = top.level});
                top.item = list.items.size() - 1;
            }
        }
    }

    static void flush_loose(Scope& container) {
        finish_runs(container.runs);
        if (has_text(container.runs)) {
            container.blocks.push_back(Block{Paragraph{.runs = std::move(container.runs)}});
        }
        container.runs.clear();
    }

    std::vector<Run>& inline_runs() {
        Scope& top = scopes_.back();
        switch (top.kind) {
            case ScopeKind::Item: {
                List& list = current_list();
                // Items of a nested list came after this one's first text: continue in a new item.
                if (top.item + 1 != list.items.size()) {
                    list.items.push_back(ListItem{.level = top.level});
                    top.item = list.items.size() - 1;
                }
                return list.items[top.item].runs;
            }
            case ScopeKind::List:
            case ScopeKind::ListLevel: {
                // Text straight inside a list, outside any item, becomes an item of its own.
                List& list = current_list();
                if (!top.stray || *top.stray + 1 != list.items.size()) {
                    list.items.push_back(ListItem{.level = top.level});
                    top.stray = list.items.size() - 1;
                }
                return list.items[*top.stray].runs;
            }
            case ScopeKind::Table:
            case ScopeKind::Row:
                return discard_;
            default:
                return top.runs;
        }
    }

private:
    std::vector<Scope> scopes_;
    std::vector<Run> discard_;
};

bool skipped_element(GumboTag tag) {
    return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_HEAD ||
           tag == GUMBO_TAG_NOSCRIPT;
}

Format format_for(GumboTag tag, const GumboElement& element, Format format) {
    switch (tag) {
        case GUMBO_TAG_B: case GUMBO_TAG_STRONG: format.bold = true; break;
        case GUMBO_TAG_I: case GUMBO_TAG_EM: format.italic = true; break;
        case GUMBO_TAG_U: format.underline = true; break;
        case GUMBO_TAG_A: {
            const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
            if (href != nullptr && !is_unsafe_link(href->value)) {
                format.href = href->value;
            } else {
                format.href.reset();
            }
            break;
        }
        default: break;
    }
    return format;
}

struct Frame {
    const GumboNode* node;
    unsigned next_child = 0;
    bool pushed_scope = false;
    Format format;
};

struct GumboOutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

}  // namespace

Document html_to_document(std::string_view html) {
    const std::string flat = flatten_deep_html(html, kHtmlMaxNesting);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    std::unique_ptr<GumboOutput, GumboOutputDeleter> output(gumbo_parse_with_options(&options, flat.data(), flat.size()));
    TreeBuilder builder;
    if (!output || output->root == nullptr) return builder.finish();

    std::vector<Frame> stack;
    stack.push_back(Frame{.node = output->root});
    if (output->root->type == GUMBO_NODE_ELEMENT) {
        stack.back().pushed_scope = builder.enter(output->root->v.element.tag, output->root->v.element);
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const GumboVector& children = frame.node->v.element.children;
        if (frame.next_child >= children.length) {
            const GumboTag tag = frame.node->v.element.tag;
            if (frame.pushed_scope) {
                builder.pop();
            } else {
                builder.leave(tag);
            }
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children.data[frame.next_child++]);
        const Format format = frame.format;
        switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                builder.text(child->v.text.text, format);
                break;
            case GUMBO_NODE_ELEMENT: {
                const GumboTag tag = child->v.element.tag;
                if (skipped_element(tag)) break;
                Frame next{.node = child, .format = format_for(tag, child->v.element, format)};
                next.pushed_scope = builder.enter(tag, child->v.element);
                stack.push_back(std::move(next));
                break;
            }
            default:  // comments, the document node's doctype, template contents
                break;
        }
    }
    return builder.finish();
}

}  // namespace ondrel::docs::convert
