#include "slides/reader/chart_reader.hpp"

#include "core/xml/escape.hpp"
#include "slides/reader/attribute_readers.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

std::string_view trim_chart_text(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void step_down(std::uint32_t& depth) {
    if (depth > 0) --depth;
}

class ChartPass {
public:
    ChartData run(std::string_view text) {
        xml::Reader reader(text, xml::ReaderOptions{.validate_utf8 = false});
        for (;;) {
            auto event = reader.next();
            if (!event || event->kind == xml::EventKind::EndOfInput) break;
            const std::string_view local = xml_local_name(event->name);
            switch (event->kind) {
                case xml::EventKind::StartTag: start(local, *event); break;
                case xml::EventKind::EmptyTag: empty(local, *event); break;
                case xml::EventKind::EndTag: end(local); break;
                case xml::EventKind::Text: text_event(event->body); break;
                default: break;
            }
        }
        return std::move(data_);
    }

private:
    void start(std::string_view local, const xml::Event& tag) {
        if (local == "t") {
            if (title_depth_ > 0) in_title_text_ = true;
        } else if (local == "plotArea") {
            ++plot_area_;
        } else if (local == "chart") {
            ++chart_;
        } else if (local == "catAx") {
            ++cat_ax_;
        } else if (local == "valAx") {
            ++val_ax_;
        } else if (local == "title") {
            if (title_depth_ == 0) {
                title_text_.clear();
                title_depth_ = 1;
            } else {
                ++title_depth_;
            }
        } else if (plot_area_ > 0) {
            note_chart_kind(local, tag, true, bar_seen_, data_.chart_type);
        }
        if (plot_area_ == 0) return;
        if (local == "ser") {
            series_.emplace();
            clear_point_state();
        } else if (!series_) {
            return;
        } else if (local == "tx") {
            in_tx_ = true;
        } else if (local == "cat") {
            in_cat_ = true;
            point_count_.reset();
        } else if (local == "val") {
            in_val_ = true;
            point_count_.reset();
        } else if (local == "pt") {
            if (in_cat_ || in_val_) {
                const auto idx = find_attr(tag, "idx");
                point_ = idx ? parse_owned_u32(*idx) : std::nullopt;
            }
        } else if (local == "v") {
            if (in_tx_ || in_cat_ || in_val_) {
                collecting_ = true;
                value_text_.clear();
            }
        }
    }

    void empty(std::string_view local, const xml::Event& tag) {
        note_chart_kind(local, tag, plot_area_ > 0, bar_seen_, data_.chart_type);
        // The cache's own point count bounds where its points may be placed.
        if (local == "ptCount" && series_ && (in_cat_ || in_val_)) {
            const auto count = find_attr(tag, "val");
            point_count_ = count ? parse_owned_u32(*count) : std::nullopt;
        }
    }

    void text_event(std::string_view raw) {
        auto decoded = xml::unescape_strict(raw);
        if (!decoded) return;
        if (in_title_text_ && title_depth_ > 0) {
            title_text_.append(*decoded);
        } else if (collecting_) {
            value_text_.append(*decoded);
        }
    }

    void end(std::string_view local) {
        if (local == "t") {
            in_title_text_ = false;
        } else if (local == "v") {
            end_value();
        } else if (local == "plotArea") {
            step_down(plot_area_);
        } else if (local == "chart") {
            step_down(chart_);
        } else if (local == "catAx") {
            step_down(cat_ax_);
        } else if (local == "valAx") {
            step_down(val_ax_);
        } else if (local == "barChart") {
            bar_seen_ = false;
        } else if (local == "title") {
            end_title();
        } else if (local == "tx") {
            in_tx_ = false;
        } else if (local == "pt") {
            point_.reset();
        } else if (local == "cat") {
            in_cat_ = false;
        } else if (local == "val") {
            in_val_ = false;
        } else if (local == "ser") {
            if (series_) data_.series.push_back(std::move(*series_));
            series_.reset();
            clear_point_state();
        }
    }

    void end_value() {
        if (!collecting_) return;
        collecting_ = false;
        if (!series_) return;
        const std::string value(trim_chart_text(value_text_));
        if (in_tx_ && !in_cat_ && !in_val_) {
            if (!value.empty()) series_->name = value;
        } else if (in_cat_) {
            if (const auto at = placed_index()) {
                set_string_at(series_->categories, *at, value);
            } else {
                series_->categories.push_back(value);
            }
        } else if (in_val_) {
            const double number = parse_owned_f64(value).value_or(0.0);
            if (const auto at = placed_index()) {
                set_f64_at(series_->values, *at, number);
            } else {
                series_->values.push_back(number);
            }
        }
    }

    std::optional<std::size_t> placed_index() const {
        if (!point_ || *point_ > max_chart_point_index) return std::nullopt;
        if (point_count_ && *point_ >= *point_count_) return std::nullopt;
        return *point_;
    }

    void end_title() {
        if (title_depth_ == 0) return;
        if (--title_depth_ > 0) return;
        std::string text(trim_chart_text(title_text_));
        title_text_.clear();
        if (text.empty()) return;
        if (cat_ax_ > 0 && !data_.category_axis_title) {
            data_.category_axis_title = std::move(text);
        } else if (val_ax_ > 0 && !data_.value_axis_title) {
            data_.value_axis_title = std::move(text);
        } else if (chart_ > 0 && cat_ax_ == 0 && val_ax_ == 0 && !data_.title) {
            data_.title = std::move(text);
        }
    }

    void clear_point_state() {
        point_.reset();
        point_count_.reset();
        value_text_.clear();
        collecting_ = false;
        in_tx_ = in_cat_ = in_val_ = false;
    }

    ChartData data_;
    std::uint32_t plot_area_ = 0;
    std::uint32_t chart_ = 0;
    std::uint32_t cat_ax_ = 0;
    std::uint32_t val_ax_ = 0;
    std::uint32_t title_depth_ = 0;
    std::string title_text_;
    bool in_title_text_ = false;
    bool bar_seen_ = false;
    std::optional<ChartSeries> series_;
    bool in_tx_ = false;
    bool in_cat_ = false;
    bool in_val_ = false;
    std::optional<std::uint32_t> point_;
    std::optional<std::uint32_t> point_count_;
    bool collecting_ = false;
    std::string value_text_;
};

}  // namespace

void note_chart_kind(std::string_view local, const xml::Event& tag, bool in_plot_area, bool& bar_seen,
                     SlideChartType& chart_type) {
    if (!in_plot_area) return;
    const bool unset = chart_type == SlideChartType::Other;
    if (local == "barChart") {
        bar_seen = true;
        if (unset) chart_type = SlideChartType::Bar;
    } else if (local == "barDir") {
        if (bar_seen && chart_type == SlideChartType::Bar && find_attr(tag, "val") == "col") {
            chart_type = SlideChartType::Column;
        }
    } else if (!unset) {
        return;
    } else if (local == "lineChart") {
        chart_type = SlideChartType::Line;
    } else if (local == "pieChart" || local == "doughnutChart") {
        chart_type = SlideChartType::Pie;
    } else if (local == "areaChart") {
        chart_type = SlideChartType::Area;
    } else if (local == "scatterChart") {
        chart_type = SlideChartType::Scatter;
    }
}

ChartData read_chart_xml(std::string_view chart_xml) { return ChartPass{}.run(chart_xml); }

}  // namespace ondrel::slides
