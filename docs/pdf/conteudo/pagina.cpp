// Page content: one page's content run through the interpreter, its glyph items merged into runs,
// overprinted copies dropped, drawn bullets lined up with their text, what lies off the page
// dropped, and everything converted to points from the top-left corner of the page box, y
// downwards. Linear in the glyph count: one merging pass and a window of eight for duplicates.
#include "docs/pdf/tipos.hpp"

#include <cmath>

#include "core/text/utf8.hpp"

namespace ondrel::docs::pdf {

namespace {

bool is_blank(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!text::is_white_space(text::next_code_point(text, at))) return false;
    }
    return true;
}

PdfTextRun to_page_run(const TextItem& item, const PdfRect& box) {
    PdfTextRun run;
    run.text = item.text;
    run.font_name = item.font ? item.font->family : std::string();
    run.color = item.color;
    run.left = static_cast<float>(item.x - box.x0);
    run.right = static_cast<float>(item.x_end - box.x0);
    run.top = static_cast<float>(box.y1 - (item.y + item.size * item.ascent));
    run.baseline = static_cast<float>(box.y1 - item.y);
    run.bottom = static_cast<float>(box.y1 - (item.y + item.size * item.descent));
    run.size = static_cast<float>(item.size);
    run.bold = item.font && item.font->bold;
    run.italic = item.font && item.font->italic;
    return run;
}

bool on_page(const TextItem& run, const PdfRect& box) {
    const double centre = (run.x + run.x_end) / 2;
    return centre >= box.x0 - 2 && centre <= box.x1 + 2 && run.y >= box.y0 - 2 && run.y <= box.y1 + 2;
}

static_assert(sizeof(PdfTextRun) > sizeof(PdfObject), "a run's charge is its size above an object's");

// Gives back to the import's budget what the page's items charged, and charges the runs kept.
PdfResult<void> settle_budget(PageCollector& collector, const PdfPageContent& content) {
    PdfBudget& budget = collector.file.budget;
    budget.parsed_objects -= std::min(budget.parsed_objects, collector.charged_items);
    budget.object_bytes -= std::min(budget.object_bytes, collector.charged_item_bytes);
    collector.charged_items = collector.charged_item_bytes = 0;
    for (const PdfTextRun& run : content.runs) {
        if (auto ok = budget.add_object(sizeof(PdfTextRun) + run.text.size() + run.font_name.size() - sizeof(PdfObject));
            !ok) {
            return ok;
        }
    }
    return {};
}

}  // namespace

std::vector<TextItem> merge_glyph_items(const std::vector<TextItem>& items) {
    std::vector<TextItem> runs;
    bool open = false;  // whether the last run still takes glyphs
    for (const TextItem& glyph : items) {
        if (is_blank(glyph.text)) {
            open = false;
            continue;
        }
        if (open) {
            TextItem& last = runs.back();
            const double s = std::fmax(last.size, glyph.size);
            const double gap = glyph.x - last.x_end;
            if (std::fabs(last.y - glyph.y) < 0.3 * s && gap < 0.18 * s && gap > -0.5 * s) {
                last.text += glyph.text;
                last.x_end = std::fmax(last.x_end, glyph.x_end);
                last.size = s;
                continue;
            }
        }
        runs.push_back(glyph);
        open = true;
    }
    return runs;
}

std::vector<TextItem> drop_overprinted(std::vector<TextItem> runs) {
    std::vector<TextItem> kept;
    kept.reserve(runs.size());
    for (TextItem& run : runs) {
        bool repeated = false;
        for (std::size_t back = 0; back < 8 && back < kept.size(); ++back) {
            const TextItem& earlier = kept[kept.size() - 1 - back];
            if (earlier.text == run.text && std::fabs(earlier.x - run.x) < 1.5 && std::fabs(earlier.y - run.y) < 1.5) {
                repeated = true;
                break;
            }
        }
        if (!repeated) kept.push_back(std::move(run));
    }
    return kept;
}

std::vector<TextItem> match_bullets(const std::vector<TextItem>& bullets, const std::vector<TextItem>& runs) {
    std::vector<TextItem> kept;
    for (const TextItem& b : bullets) {
        for (const TextItem& r : runs) {
            const double d = r.x - b.x_end;
            const double middle = b.y + 0.3 * b.size;
            const double height = 0.35 * b.size;
            if (d > 0 && d < 4 * r.size && middle > r.y && middle < r.y + 0.8 * r.size && height > 0.15 * r.size &&
                height < 0.7 * r.size) {
                TextItem aligned = b;
                aligned.y = r.y;
                aligned.size = r.size;
                kept.push_back(std::move(aligned));
                break;
            }
        }
    }
    return kept;
}

PdfResult<BuiltPage> build_page_content(PdfFile& file, const PdfPage& page) {
    auto content = page_content_bytes(file, page);
    if (!content) return std::unexpected(content.error());
    PageCollector collector(file);
    GraphicsState state;
    auto ran = run_content_stream(collector, *content, page.resources, std::move(state), 0);
    if (!ran) {
        (void)settle_budget(collector, {});
        return std::unexpected(ran.error());
    }

    std::vector<TextItem> runs = drop_overprinted(merge_glyph_items(collector.text_items));
    std::vector<TextItem> bullets = match_bullets(collector.bullets, runs);
    runs.insert(runs.end(), std::make_move_iterator(bullets.begin()), std::make_move_iterator(bullets.end()));

    const PdfRect& box = page.page_box;
    BuiltPage built;
    for (const TextItem& run : runs) {
        if (on_page(run, box)) built.content.runs.push_back(to_page_run(run, box));
    }
    for (const RuleSegment& rule : collector.rules) {
        built.content.rules.push_back({static_cast<float>(rule.x0 - box.x0), static_cast<float>(box.y1 - rule.y0),
                                       static_cast<float>(rule.x1 - box.x0), static_cast<float>(box.y1 - rule.y1)});
    }
    for (const PageImage& image : collector.images) {
        const double a = box.y1 - image.top, b = box.y1 - image.bottom;
        built.content.images.push_back({image.image, static_cast<float>(image.left - box.x0),
                                        static_cast<float>(image.right - box.x0), static_cast<float>(std::fmin(a, b)),
                                        static_cast<float>(std::fmax(a, b))});
    }
    built.content.page_size = {static_cast<float>(box.x1 - box.x0), static_cast<float>(box.y1 - box.y0)};
    built.counters = collector.counters;
    if (auto ok = settle_budget(collector, built.content); !ok) return std::unexpected(ok.error());
    return built;
}

}  // namespace ondrel::docs::pdf
