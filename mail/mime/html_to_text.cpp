// gumbo builds the tree; our own walker, with an explicit stack (a hostile body nests elements
// hundreds of thousands deep), collects the text: blocks on their own lines, <br> as a line break,
// list items with "* ", scripts, styles and the head skipped, white space collapsed as a browser
// would. Lines are then wrapped at word boundaries to 80 columns.
//
// gumbo's tree building checks the stack of open elements for every tag, which grows quadratic in
// the nesting depth (a hostile body of 200,000 nested <div> runs for minutes), and it frees its
// tree recursively. A document whose tags open deeper than kMaxGumboDepth is therefore read by a
// linear tag stripper instead, which keeps the text and the line breaks of block tags.
#include "mail/mime/html_to_text.hpp"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <vector>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::mail {

namespace {

constexpr std::string_view kLogTarget = "ondrel_mail::body_index";
constexpr int kMaxGumboDepth = 512;

bool is_block(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
        case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_UL: case GUMBO_TAG_OL:
        case GUMBO_TAG_LI: case GUMBO_TAG_TABLE: case GUMBO_TAG_TR: case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_PRE: case GUMBO_TAG_HR: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_DL:
        case GUMBO_TAG_DT: case GUMBO_TAG_DD: case GUMBO_TAG_NAV: case GUMBO_TAG_ASIDE: case GUMBO_TAG_FORM:
        case GUMBO_TAG_CENTER: case GUMBO_TAG_MAIN: case GUMBO_TAG_FIGURE:
            return true;
        default: return false;
    }
}

bool is_skipped(GumboTag tag) {
    return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_TEMPLATE ||
           tag == GUMBO_TAG_NOSCRIPT;
}

class TextCollector {
public:
    void text(std::string_view t, bool preformatted) {
        for (char c : t) {
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            if (preformatted) {
                if (c == '\r') continue;
                flush_space();
                out_.push_back(c);
                continue;
            }
            if (space) {
                pending_space_ = !out_.empty() && out_.back() != '\n';
                continue;
            }
            flush_space();
            out_.push_back(c);
        }
    }
    void line_break() {
        pending_space_ = false;
        out_.push_back('\n');
    }
    void block_edge() {
        pending_space_ = false;
        if (!out_.empty() && out_.back() != '\n') out_.push_back('\n');
    }
    void raw(std::string_view t) {
        flush_space();
        out_ += t;
    }
    std::string take() { return std::move(out_); }

private:
    void flush_space() {
        if (pending_space_) out_.push_back(' ');
        pending_space_ = false;
    }
    std::string out_;
    bool pending_space_ = false;
};

std::string collect_text(const GumboNode* root) {
    TextCollector collector;
    struct Frame {
        const GumboNode* node;
        unsigned next_child;
        bool preformatted;
    };
    std::vector<Frame> stack{{root, 0, false}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const GumboNode* node = frame.node;
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) {
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA || node->type == GUMBO_NODE_WHITESPACE) {
                collector.text(node->v.text.text, frame.preformatted);
            }
            stack.pop_back();
            continue;
        }
        const GumboVector& children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        const GumboTag tag = node->type == GUMBO_NODE_ELEMENT ? node->v.element.tag : GUMBO_TAG_UNKNOWN;
        if (frame.next_child == 0) {
            if (is_skipped(tag)) {
                stack.pop_back();
                continue;
            }
            if (tag == GUMBO_TAG_BR) collector.line_break();
            if (is_block(tag)) collector.block_edge();
            if (tag == GUMBO_TAG_LI) collector.raw("* ");
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) collector.raw(" ");
        }
        if (frame.next_child < children.length) {
            const auto* child = static_cast<const GumboNode*>(children.data[frame.next_child++]);
            const bool pre = frame.preformatted || tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TEXTAREA;
            stack.push_back({child, 0, pre});
            continue;
        }
        if (is_block(tag)) collector.block_edge();
        stack.pop_back();
    }
    return collector.take();
}

// Lines of at most `width` code points, broken at blanks; a word longer than the width stays whole.
std::string wrap_lines(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t pos = 0;
    int blank_run = 0;
    while (pos <= text.size()) {
        auto eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text::trim_end(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty()) {
            if (++blank_run == 1 && !out.empty()) out.push_back('\n');
            continue;
        }
        blank_run = 0;
        std::size_t column = 0;
        std::size_t start = 0;
        while (start < line.size()) {
            auto space = line.find(' ', start);
            if (space == std::string_view::npos) space = line.size();
            const std::string_view word = line.substr(start, space - start);
            const std::size_t length = text::count_code_points(word);
            if (word.empty()) {
                start = space + 1;
                continue;
            }
            if (column > 0 && column + 1 + length > width) {
                out.push_back('\n');
                column = 0;
            } else if (column > 0) {
                out.push_back(' ');
                ++column;
            }
            out += word;
            column += length;
            start = space + 1;
        }
        out.push_back('\n');
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

struct ConvertJob {
    std::string_view html;
    std::string text;
    std::string error;
};

void convert(ConvertJob& job) {
    try {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, job.html.data(), job.html.size());
        if (output == nullptr) {
            job.error = "o conversor não devolveu documento";
            return;
        }
        job.text = wrap_lines(collect_text(output->document), kHtmlTextWrapColumns);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    } catch (const std::exception& e) {
        job.error = e.what();
    }
}

bool is_void_tag(std::string_view name) {
    static constexpr std::string_view kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                                 "link", "meta", "source", "track", "wbr"};
    for (auto v : kVoid) {
        if (text::equals_ignoring_ascii_case(name, v)) return true;
    }
    return false;
}

std::string_view tag_name(std::string_view tag) {
    std::size_t end = 0;
    while (end < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[end])) != 0)) ++end;
    return tag.substr(0, end);
}

// Depth of open elements as the tags stand (no implied closing), stopping once past the limit.
bool nests_deeper_than(std::string_view html, int limit) {
    int depth = 0;
    for (std::size_t pos = html.find('<'); pos != std::string_view::npos; pos = html.find('<', pos + 1)) {
        const std::string_view rest = html.substr(pos + 1);
        if (rest.starts_with('/')) {
            depth = std::max(0, depth - 1);
            continue;
        }
        const std::string_view name = tag_name(rest);
        if (name.empty() || is_void_tag(name)) continue;
        const auto close = rest.find('>');
        if (close != std::string_view::npos && close > 0 && rest[close - 1] == '/') continue;
        if (++depth > limit) return true;
    }
    return false;
}

// Text outside tags; a tag that starts a block or a line becomes a line break.
std::string strip_tags(std::string_view html) {
    TextCollector collector;
    std::size_t pos = 0;
    while (pos < html.size()) {
        const auto open = html.find('<', pos);
        collector.text(html.substr(pos, open == std::string_view::npos ? std::string_view::npos : open - pos), false);
        if (open == std::string_view::npos) break;
        const auto close = html.find('>', open);
        if (close == std::string_view::npos) break;
        std::string_view inside = html.substr(open + 1, close - open - 1);
        if (inside.starts_with('/')) inside.remove_prefix(1);
        const std::string name = text::ascii_lower(tag_name(inside));
        const GumboTag tag = gumbo_tag_enum(name.c_str());
        if (tag == GUMBO_TAG_BR) {
            collector.line_break();
        } else if (is_block(tag)) {
            collector.block_edge();
        }
        pos = close + 1;
    }
    return wrap_lines(collector.take(), kHtmlTextWrapColumns);
}

}  // namespace

std::string html_to_text(std::string_view html) {
    if (text::trim(html).empty()) return {};
    // gumbo reads UTF-8 only; stray bytes of a mislabelled body become U+FFFD first.
    const std::string clean = text::is_valid_utf8(html) ? std::string() : text::to_utf8_lossy(html);
    ConvertJob job{clean.empty() ? html : std::string_view(clean), {}, {}};
    if (nests_deeper_than(job.html, kMaxGumboDepth)) return strip_tags(job.html);
    convert(job);
    if (!job.error.empty()) {
        log::warn(kLogTarget, "conversão de HTML para texto falhou — usando texto vazio", {{"error", job.error}});
        return {};
    }
    return std::move(job.text);
}

}  // namespace ondrel::mail
