// The content-stream interpreter: runs a page's content, and the form XObjects it draws, into the
// page's collector: glyph items (through text showing), bullets from small filled shapes, rules
// from painted paths and placed images. Clipping, line styles, shading, stroke colours and marked
// content are read past. Every stack and list is bounded, the deadline is read every 65,536
// operators and at every XObject, and a page stops after 5,000,000 operators.
#include "docs/pdf/tipos.hpp"

#include <algorithm>
#include <cmath>

#include "core/text/utf8.hpp"

namespace ondrel::docs::pdf {

namespace {

double number(const PdfObject& object) {
    if (const auto* i = object.as_int()) return static_cast<double>(*i);
    if (const auto* r = object.as_real()) return *r;
    return 0;
}

bool is_pdf_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
}

// Where reading resumes after `BI`: right after the first `EI` with white space before it and
// white space or the end of the data after it.
std::size_t skip_inline_image(std::string_view data, std::size_t pos) {
    if (data.size() - pos < 3) return std::min(pos + 1, data.size());
    for (std::size_t at = data.find("EI", pos); at != std::string_view::npos; at = data.find("EI", at + 1)) {
        if (at == 0 || !is_pdf_white_space(data[at - 1])) continue;
        if (at + 2 == data.size() || is_pdf_white_space(data[at + 2])) return at + 2;
    }
    return data.size() - 1;
}

std::uint8_t color_byte(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(std::clamp(v, 0.0, 1.0) * 255), 0.0, 255.0));
}

// Near-black colours are the default text colour.
std::optional<std::string> rgb_color(double r, double g, double b) {
    const std::uint8_t red = color_byte(r), green = color_byte(g), blue = color_byte(b);
    if (red + green + blue < 40) return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t byte : {red, green, blue}) {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

std::optional<std::string> cmyk_color(double c, double m, double y, double k) {
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    c = unit(c), m = unit(m), y = unit(y), k = unit(k);
    return rgb_color(unit((1 - c) * (1 - k)), unit((1 - m) * (1 - k)), unit((1 - y) * (1 - k)));
}

void add_to_bbox(PageCollector& collector, PdfPoint p) {
    if (!collector.path_bbox) {
        collector.path_bbox = PdfRect{p.x, p.y, p.x, p.y};
        return;
    }
    PdfRect& box = *collector.path_bbox;
    box.x0 = std::fmin(box.x0, p.x);
    box.y0 = std::fmin(box.y0, p.y);
    box.x1 = std::fmax(box.x1, p.x);
    box.y1 = std::fmax(box.y1, p.y);
}

void add_rule(PageCollector& collector, double x0, double y0, double x1, double y1) {
    if (collector.rules.size() >= MAX_RULES) return;
    collector.rules.push_back({static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)});
}

void paint_path(PageCollector& collector, bool stroke) {
    collector.path_bbox.reset();
    collector.path_has_curve = false;
    if (stroke) {
        for (const auto& [p, q] : collector.path_segments) {
            const double dx = std::fabs(p.x - q.x), dy = std::fabs(p.y - q.y);
            if ((dx < 1 || dy < 1) && dx + dy > 2) {
                add_rule(collector, std::fmin(p.x, q.x), std::fmin(p.y, q.y), std::fmax(p.x, q.x), std::fmax(p.y, q.y));
            }
        }
        for (const PdfRect& r : collector.path_rects) {
            add_rule(collector, r.x0, r.y0, r.x1, r.y0);
            add_rule(collector, r.x0, r.y1, r.x1, r.y1);
            add_rule(collector, r.x0, r.y0, r.x0, r.y1);
            add_rule(collector, r.x1, r.y0, r.x1, r.y1);
        }
    } else {
        for (const PdfRect& r : collector.path_rects) {
            const double w = r.x1 - r.x0, h = r.y1 - r.y0;
            if (w > 2 && h < 2.5) {
                add_rule(collector, r.x0, (r.y0 + r.y1) / 2, r.x1, (r.y0 + r.y1) / 2);
            } else if (w < 2.5 && h > 2) {
                add_rule(collector, (r.x0 + r.x1) / 2, r.y0, (r.x0 + r.x1) / 2, r.y1);
            }
        }
    }
    collector.path_segments.clear();
    collector.path_rects.clear();
}

// A small filled dot or square becomes a bullet item, sized so that its height is 0.35 of the
// size and its centre 0.3 of the size above the baseline.
void detect_bullet(PageCollector& collector) {
    if (!collector.path_bbox || !(collector.path_has_curve || collector.path_rects.size() == 1)) return;
    const PdfRect& box = *collector.path_bbox;
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (!(w >= 1.5 && w <= 8 && h >= 1.5 && h <= 8)) return;
    if (!(w / h >= 0.6 && w / h <= 1.6) || collector.bullets.size() >= MAX_BULLETS) return;
    if (!collector.bullet_font) collector.bullet_font = std::make_shared<const PdfFont>(standard_pdf_font("Helvetica"));
    TextItem bullet;
    bullet.text = "\u2022";
    bullet.font = collector.bullet_font;
    bullet.x = box.x0;
    bullet.x_end = box.x1;
    bullet.size = std::clamp(h / 0.35, 6.0, 24.0);
    bullet.y = (box.y0 + box.y1) / 2 - 0.3 * bullet.size;
    bullet.ascent = collector.bullet_font->ascent;
    bullet.descent = collector.bullet_font->descent;
    collector.bullets.push_back(std::move(bullet));
}

Matrix matrix_from_array(const PdfObject::Array& a) {
    return {number(a[0]), number(a[1]), number(a[2]), number(a[3]), number(a[4]), number(a[5])};
}

// A form's decoded content, kept for the file while the cache has room.
FormContent form_content(PdfFile& file, std::optional<std::uint32_t> number, const PdfObject& form) {
    if (number) {
        if (auto it = file.form_cache.find(*number); it != file.form_cache.end()) return it->second;
    }
    auto decoded = stream_data(file, form);
    FormContent content = decoded ? FormContent(std::make_shared<const std::string>(std::move(decoded->data)))
                                  : FormContent(std::unexpected(decoded.error()));
    const std::uint64_t size = content ? (*content)->size() : 0;
    if (number && file.cached_form_bytes + size <= MAX_CACHED_FORM_BYTES) {
        file.cached_form_bytes += size;
        file.form_cache.emplace(*number, content);
    }
    return content;
}

class ContentRun {
public:
    ContentRun(PageCollector& collector, std::string_view content, const SharedDict& resources, GraphicsState state,
               unsigned depth)
        : c_(collector), lexer_{content, 0, nullptr}, resources_(resources), state_(std::move(state)), depth_(depth) {}

    PdfResult<void> run() {
        while (true) {
            PdfToken token = next_token(lexer_);
            if (token.kind == PdfToken::Kind::End) return {};
            if (token.kind != PdfToken::Kind::Keyword) {
                if (ops_.size() > MAX_OPERANDS) ops_.clear();
                if (auto object = parse_object(lexer_, std::move(token), 1)) ops_.push_back(std::move(*object));
                continue;
            }
            ++c_.operator_count;
            if ((c_.operator_count & 0xFFFF) == 0) {
                if (auto ok = c_.file.budget.check_deadline(); !ok) return ok;
            }
            if (c_.operator_count > MAX_OPERATORS_PER_PAGE) return {};
            auto ok = execute(token.bytes);
            ops_.clear();
            if (!ok) return ok;
        }
    }

private:
    PageCollector& c_;
    PdfLexer lexer_;
    SharedDict resources_;
    GraphicsState state_;
    unsigned depth_;
    Matrix text_matrix_;
    Matrix line_matrix_;
    std::vector<GraphicsState> saved_;
    std::vector<PdfObject> ops_;

    double num(std::size_t i) const { return i < ops_.size() ? number(ops_[i]) : 0; }
    bool have(std::size_t n) const { return ops_.size() >= n; }
    PdfPoint at(double x, double y) const { return apply_matrix(state_.ctm, x, y); }

    void move_text(double tx, double ty) {
        line_matrix_ = multiply_matrices(Matrix{1, 0, 0, 1, tx, ty}, line_matrix_);
        text_matrix_ = line_matrix_;
    }

    void set_fill_from_numbers(const std::vector<double>& v) {
        if (v.size() == 1) state_.fill_color = rgb_color(v[0], v[0], v[0]);
        if (v.size() == 3) state_.fill_color = rgb_color(v[0], v[1], v[2]);
        if (v.size() == 4) state_.fill_color = cmyk_color(v[0], v[1], v[2], v[3]);
    }

    void path_point(double x, double y, bool line, bool curve) {
        const PdfPoint p = at(x, y);
        if (line) c_.path_segments.emplace_back(c_.current_point, p);
        c_.current_point = p;
        if (!line && !curve) c_.subpath_start = p;
        if (curve) c_.path_has_curve = true;
        add_to_bbox(c_, p);
    }

    void rectangle() {
        const double x = num(0), y = num(1), w = num(2), h = num(3);
        const PdfPoint p = at(x, y), r = at(x + w, y + h);
        c_.path_rects.push_back({std::fmin(p.x, r.x), std::fmin(p.y, r.y), std::fmax(p.x, r.x), std::fmax(p.y, r.y)});
        c_.current_point = c_.subpath_start = p;
        add_to_bbox(c_, p);
        add_to_bbox(c_, r);
    }

    PdfResult<void> show(const PdfObject& operand) {
        if (const std::string* bytes = operand.as_string()) return show_text(c_, state_, text_matrix_, *bytes);
        return {};
    }

    PdfResult<void> execute(std::string_view op) {
        switch (op.empty() ? '\0' : op[0]) {
            case 'q':
                if (op == "q" && saved_.size() < MAX_SAVED_STATES) saved_.push_back(state_);
                return {};
            case 'Q':
                if (op == "Q" && !saved_.empty()) {
                    state_ = std::move(saved_.back());
                    saved_.pop_back();
                }
                return {};
            case 'B':
                if (op == "BT") {
                    text_matrix_ = line_matrix_ = Matrix{};
                } else if (op == "BI") {
                    lexer_.pos = skip_inline_image(lexer_.data, lexer_.pos);
                    ++c_.counters.skipped_image_count;
                } else if (op == "B" || op == "B*") {
                    detect_bullet(c_);
                    paint_path(c_, true);
                }
                return {};
            case 'T':
                return text_operator(op);
            case 'D':
                if (op == "Do" && have(1)) {
                    if (const std::string* name = ops_[0].as_name()) return draw_xobject(*name);
                }
                return {};
            case '\'':
                if (op != "'") return {};
                move_text(0, -state_.leading);
                return have(1) ? show(ops_[0]) : PdfResult<void>{};
            case '"':
                if (op != "\"" || !have(3)) return {};
                state_.word_spacing = num(0);
                state_.char_spacing = num(1);
                move_text(0, -state_.leading);
                return show(ops_[2]);
            default:
                graphics_operator(op);
                return {};
        }
    }

    PdfResult<void> text_operator(std::string_view op) {
        if (op == "Td" && have(2)) {
            move_text(num(0), num(1));
        } else if (op == "TD" && have(2)) {
            state_.leading = -num(1);
            move_text(num(0), num(1));
        } else if (op == "T*") {
            move_text(0, -state_.leading);
        } else if (op == "Tm" && have(6)) {
            text_matrix_ = line_matrix_ = Matrix{num(0), num(1), num(2), num(3), num(4), num(5)};
        } else if (op == "Tc") {
            state_.char_spacing = num(0);
        } else if (op == "Tw") {
            state_.word_spacing = num(0);
        } else if (op == "TL") {
            state_.leading = num(0);
        } else if (op == "Ts") {
            state_.rise = num(0);
        } else if (op == "Tz") {
            state_.horizontal_scaling = num(0) / 100;
        } else if (op == "Tf" && have(2)) {
            if (const std::string* name = ops_[0].as_name()) state_.font = select_font(c_, resources_, *name);
            state_.font_size = num(1);
        } else if (op == "Tj" && have(1)) {
            return show(ops_[0]);
        } else if (op == "TJ" && have(1)) {
            if (const auto* array = ops_[0].as_array()) return show_text_array(c_, state_, text_matrix_, *array);
        }
        return {};
    }

    void graphics_operator(std::string_view op) {
        if (op == "cm" && have(6)) {
            state_.ctm = multiply_matrices(Matrix{num(0), num(1), num(2), num(3), num(4), num(5)}, state_.ctm);
        } else if (op == "g") {
            state_.fill_color = rgb_color(num(0), num(0), num(0));
        } else if (op == "rg" && have(3)) {
            state_.fill_color = rgb_color(num(0), num(1), num(2));
        } else if (op == "k" && have(4)) {
            state_.fill_color = cmyk_color(num(0), num(1), num(2), num(3));
        } else if (op == "sc" || op == "scn") {
            std::vector<double> values;
            for (const PdfObject& o : ops_) {
                if (o.as_int() || o.as_real()) values.push_back(number(o));
            }
            set_fill_from_numbers(values);
        } else if (op == "cs") {
            state_.fill_color.reset();
        } else if (op == "m" && have(2)) {
            path_point(num(0), num(1), false, false);
        } else if (op == "l" && have(2)) {
            path_point(num(0), num(1), true, false);
        } else if (op == "c" && have(6)) {
            path_point(num(4), num(5), false, true);
        } else if ((op == "v" || op == "y") && have(4)) {
            path_point(num(2), num(3), false, true);
        } else if (op == "h") {
            c_.path_segments.emplace_back(c_.current_point, c_.subpath_start);
            c_.current_point = c_.subpath_start;
        } else if (op == "re" && have(4)) {
            rectangle();
        } else if (op == "n") {
            c_.path_segments.clear();
            c_.path_rects.clear();
            c_.path_bbox.reset();
            c_.path_has_curve = false;
        } else if (op == "S" || op == "s") {
            paint_path(c_, true);
        } else if (op == "f" || op == "F" || op == "f*") {
            detect_bullet(c_);
            paint_path(c_, false);
        } else if (op == "b" || op == "b*") {
            detect_bullet(c_);
            paint_path(c_, true);
        }
    }

    PdfResult<void> draw_xobject(const std::string& name) {
        // One Do can cost a large inflate or image encode: the deadline is read at each.
        if (auto ok = c_.file.budget.check_deadline(); !ok) return ok;
        const SharedDict xobjects = dict_get_dict(c_.file, resources_, "XObject");
        const PdfObject* entry = xobjects->get(text::is_valid_utf8(name) ? std::string_view(name) : std::string_view());
        if (!entry) return {};
        std::optional<std::uint32_t> number;
        if (const auto* ref = entry->as_ref()) number = ref->number;
        const SharedObject object = resolve_object(c_.file, *entry);
        const PdfDict* dict = object->dict_or_stream_dict();
        if (!dict) return {};
        const PdfObject* subtype = dict->get("Subtype");
        if (subtype && subtype->is_name("Image")) return draw_image(*object, number);
        if (subtype && subtype->is_name("Form")) return draw_form(object, SharedDict(object, dict), number);
        return {};
    }

    PdfResult<void> draw_image(const PdfObject& object, std::optional<std::uint32_t> number) {
        const PdfPoint p = at(0, 0), q = at(1, 1);
        const double left = std::fmin(p.x, q.x), right = std::fmax(p.x, q.x);
        const double bottom = std::fmin(p.y, q.y), top = std::fmax(p.y, q.y);
        if (!(right - left >= 4) || !(top - bottom >= 4)) return {};
        SharedImage image;
        const auto cached = number ? c_.file.image_cache.find(*number) : c_.file.image_cache.end();
        if (cached != c_.file.image_cache.end()) {
            image = cached->second;
        } else {
            if (auto converted = read_image_xobject(c_.file, object)) {
                // Converted images stay for the whole import: their bytes count in its budget.
                if (auto ok = c_.file.budget.add_decoded(converted->bytes.size()); !ok) return ok;
                image = std::make_shared<const ConvertedImage>(std::move(*converted));
            }
            if (auto ok = c_.file.budget.check_deadline(); !ok) return ok;
            if (number) c_.file.image_cache.emplace(*number, image);
        }
        if (!image) {
            ++c_.counters.skipped_image_count;
            return {};
        }
        c_.images.push_back({image, static_cast<float>(left), static_cast<float>(right), static_cast<float>(top),
                             static_cast<float>(bottom)});
        return {};
    }

    PdfResult<void> draw_form(const SharedObject& object, const SharedDict& dict, std::optional<std::uint32_t> number) {
        if (depth_ > MAX_FORM_DEPTH) return {};
        if (number && !c_.forms_in_progress.insert(*number).second) return {};
        const SharedObject matrix = dict_get_resolved(c_.file, dict, "Matrix");
        const auto* elements = matrix->as_array();
        const Matrix form_matrix = elements && elements->size() >= 6 ? matrix_from_array(*elements) : Matrix{};
        const SharedObject stored_resources = dict_get_resolved(c_.file, dict, "Resources");
        SharedDict resources = resources_;
        if (const PdfDict* d = stored_resources->dict_or_stream_dict()) resources = SharedDict(stored_resources, d);
        const FormContent content = form_content(c_.file, number, *object);
        PdfResult<void> result = content ? PdfResult<void>{} : PdfResult<void>(std::unexpected(content.error()));
        if (content) {
            GraphicsState inner = state_;
            inner.ctm = multiply_matrices(form_matrix, state_.ctm);
            result = run_content_stream(c_, **content, resources, std::move(inner), depth_ + 1);
        }
        if (number) c_.forms_in_progress.erase(*number);
        return result;
    }
};

}  // namespace

Matrix multiply_matrices(const Matrix& m, const Matrix& n) {
    return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d, m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

PdfResult<void> run_content_stream(PageCollector& collector, std::string_view content, const SharedDict& resources,
                                   GraphicsState state, unsigned depth) {
    ContentRun run(collector, content, resources, std::move(state), depth);
    return run.run();
}

}  // namespace ondrel::docs::pdf
