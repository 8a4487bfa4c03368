#include "src/metafile/metafile_raster.hpp"

#include <cairo.h>
#include <fcntl.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/float.hpp"
#include "src/metafile/pict_picture.hpp"

namespace ondrel::app::metafile {
namespace {

// How much more address space the converter child may take than the process already holds, and
// how long it may run.
constexpr std::uint64_t child_memory_bytes = 512ull << 20;
constexpr int child_seconds = 10;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A white or black work raster: every byte, the unused fourth one included, set to `fill`.
Surface work_surface(std::uint32_t width, std::uint32_t height, std::uint8_t fill) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height)),
                    cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return Surface(nullptr, cairo_surface_destroy);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    if (data == nullptr) return Surface(nullptr, cairo_surface_destroy);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    std::memset(data, fill, stride * height);
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

std::optional<std::vector<std::uint8_t>> surface_pixels(cairo_surface_t* surface, std::uint32_t width,
                                                        std::uint32_t height) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr) return std::nullopt;
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) std::memcpy(&out[std::size_t{y} * width * 4], data + y * stride, width * 4u);
    return out;
}

// ---- EMF and WMF: packaged converters to SVG, then librsvg ----

std::optional<std::string> emf_to_svg(std::span<const std::uint8_t> bytes) {
    generatorOptions options{};
    // No prefix: with one, the converter closes some elements without it and the SVG does not read.
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    char* out = nullptr;
    std::size_t length = 0;
    std::string copy(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const int ok = emf2svg(copy.data(), copy.size(), &out, &length, &options);
    std::unique_ptr<char, decltype(&std::free)> owned(out, std::free);
    if (ok == 0 || out == nullptr || length == 0) return std::nullopt;
    return std::string(out, length);
}

// The bounding box of a placeable metafile header, when it is not degenerate, in the converter's
// device units: points, the header's units scaled by 72 over its units per inch.
std::optional<wmfD_Rect> placeable_box(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 23 || bytes[0] != 0xD7 || bytes[1] != 0xCD || bytes[2] != 0xC6 || bytes[3] != 0x9A) {
        return std::nullopt;
    }
    const auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8); };
    const auto inch = static_cast<std::uint16_t>(bytes[14] | bytes[15] << 8);
    const std::int16_t left = s16(6), top = s16(8), right = s16(10), bottom = s16(12);
    if (left == right || top == bottom || inch == 0) return std::nullopt;
    const float scale = 72.0f / inch;
    return wmfD_Rect{{std::min(left, right) * scale, std::min(top, bottom) * scale},
                     {std::max(left, right) * scale, std::max(top, bottom) * scale}};
}

std::optional<std::string> wmf_to_svg(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height) {
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    if (wmf_api_create(&api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options) != wmf_E_None) {
        if (api != nullptr) wmf_api_destroy(api);
        return std::nullopt;
    }
    std::string copy(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<std::string> svg;
    wmfD_Rect bbox{};
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), static_cast<long>(copy.size())) == wmf_E_None &&
        wmf_scan(api, 0, &bbox) == wmf_E_None) {
        // The placeable header's box is the picture's frame, as a Windows player maps it; without
        // one the converter's own bounds of what is drawn stand in.
        if (const auto box = placeable_box(bytes)) bbox = *box;
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        if (device->out != nullptr && wmf_play(api, 0, &bbox) == wmf_E_None) {
            char* text = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(api, device->out, &text, &length);
            device->out = nullptr;
            if (text != nullptr && length > 0) svg = std::string(text, length);
        }
    }
    wmf_api_destroy(api);
    return svg;
}

// The whole SVG document stretched over the raster, as a metafile's frame fills its rectangle.
bool draw_svg(cairo_t* cr, const std::string& svg, std::uint32_t width, std::uint32_t height) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), static_cast<gsize>(svg.size()), &error);
    if (handle == nullptr) {
        if (error != nullptr) g_error_free(error);
        return false;
    }
    double natural_w = 0, natural_h = 0;
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &natural_w, &natural_h) && natural_w > 0 && natural_h > 0) {
        cairo_scale(cr, width / natural_w, height / natural_h);
        viewport = {0, 0, natural_w, natural_h};
    }
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error != nullptr) g_error_free(error);
    g_object_unref(handle);
    return ok;
}

std::optional<std::vector<std::uint8_t>> render_converted(std::span<const std::uint8_t> bytes, MetafileKind kind,
                                                          std::uint32_t width, std::uint32_t height, std::uint8_t fill) {
    const std::optional<std::string> svg = kind == MetafileKind::Emf ? emf_to_svg(bytes) : wmf_to_svg(bytes, width, height);
    if (!svg) return std::nullopt;
    Surface surface = work_surface(width, height, fill);
    if (!surface) return std::nullopt;
    Context cr(cairo_create(surface.get()), cairo_destroy);
    if (!draw_svg(cr.get(), *svg, width, height)) return std::nullopt;
    cr.reset();
    return surface_pixels(surface.get(), width, height);
}

// ---- PICT: our parse, drawn with cairo ----

std::int32_t round_saturating(double v) { return saturating_cast<std::int32_t>(std::round(v)); }

void set_color(cairo_t* cr, PictColor c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

std::string utf8_of_latin1(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> render_pict(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                                     std::uint32_t height, std::uint8_t fill) {
    const std::optional<ParsedPict> pict = parse_pict(bytes);
    if (!pict) return std::nullopt;
    Surface surface = work_surface(width, height, fill);
    if (!surface) return std::nullopt;
    Context owner(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = owner.get();
    const double sx = static_cast<double>(width) / pict->width, sy = static_cast<double>(height) / pict->height;
    const auto map_x = [&](std::int32_t x) { return round_saturating((x - static_cast<double>(pict->left)) * sx); };
    const auto map_y = [&](std::int32_t y) { return round_saturating((y - static_cast<double>(pict->top)) * sy); };
    for (const PictItem& item : pict->items) {
        if (const auto* line = std::get_if<pict::Line>(&item)) {
            const std::int32_t pen = std::max(1, round_saturating(line->pen * std::min(sx, sy)));
            set_color(cr, line->color);
            cairo_set_line_width(cr, pen);
            // Pixel centres, so that a one-pixel line covers whole pixels as a raster pen does.
            cairo_move_to(cr, map_x(line->x1) + 0.5, map_y(line->y1) + 0.5);
            cairo_line_to(cr, map_x(line->x2) + 0.5, map_y(line->y2) + 0.5);
            cairo_stroke(cr);
        } else if (const auto* rect = std::get_if<pict::FilledRect>(&item)) {
            const std::int32_t left = map_x(rect->left), top = map_y(rect->top);
            const std::int32_t right = std::max(map_x(rect->right), left + 1);
            const std::int32_t bottom = std::max(map_y(rect->bottom), top + 1);
            set_color(cr, rect->color);
            cairo_rectangle(cr, left, top, static_cast<double>(right) - left, static_cast<double>(bottom) - top);
            cairo_fill(cr);
        } else if (const auto* text = std::get_if<pict::Text>(&item)) {
            const bool symbol = text->font == "Symbol";
            const std::string family = mac_family_substitute(text->font);
            cairo_select_font_face(cr, family.c_str(),
                                   (text->style & 2) != 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   (text->style & 1) != 0 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            const std::int32_t size = std::max(1, round_saturating(text->size * sy));
            cairo_set_font_size(cr, size);
            set_color(cr, text->color);
            const std::string utf8 =
                symbol ? utf8_of_latin1(text->bytes)
                       : decode_mac_roman({reinterpret_cast<const std::uint8_t*>(text->bytes.data()), text->bytes.size()});
            const double x = map_x(text->x), y = map_y(text->y);
            cairo_move_to(cr, x, y);
            cairo_show_text(cr, utf8.c_str());
            if ((text->style & 4) != 0) {
                cairo_text_extents_t extents{};
                cairo_text_extents(cr, utf8.c_str(), &extents);
                cairo_set_line_width(cr, std::max(1.0, size / 14.0));
                cairo_move_to(cr, x, y + size / 10.0);
                cairo_line_to(cr, x + extents.x_advance, y + size / 10.0);
                cairo_stroke(cr);
            }
        }
    }
    owner.reset();
    return surface_pixels(surface.get(), width, height);
}

// ---- the converter child ----

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::uint64_t current_address_space() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    return read == 1 ? std::uint64_t{pages} * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Both renders and the alpha recovery run in a child process; the parent reads the RGBA pixels
// back or gives up at the deadline. A converter that crashes, loops or exhausts its memory costs
// this picture only.
std::optional<std::vector<std::uint8_t>> rasterize_in_child(std::span<const std::uint8_t> bytes, MetafileKind kind,
                                                            std::uint32_t width, std::uint32_t height) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipe_fds[0]);
        const rlim_t limit = current_address_space() + child_memory_bytes;
        const rlimit memory{limit, limit};
        ::setrlimit(RLIMIT_AS, &memory);
        const rlimit cpu{child_seconds, child_seconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const auto white = render_converted(bytes, kind, width, height, 255);
        const auto black = white ? render_converted(bytes, kind, width, height, 0) : std::nullopt;
        const auto rgba = black ? recover_alpha(*white, *black) : std::nullopt;
        const std::uint8_t status = rgba ? 1 : 0;
        const bool sent = write_all(pipe_fds[1], &status, 1) && (!rgba || write_all(pipe_fds[1], rgba->data(), rgba->size()));
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    const std::size_t expected = 1 + std::size_t{width} * height * 4;
    std::vector<std::uint8_t> received;
    received.reserve(expected);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(child_seconds);
    std::uint8_t buffer[65536];
    bool timed_out = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd wait{pipe_fds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;  // the deadline is checked at the top
        if (ready < 0) break;
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (received.size() + static_cast<std::size_t>(n) > expected) break;
        received.insert(received.end(), buffer, buffer + n);
    }
    ::close(pipe_fds[0]);
    if (timed_out || received.size() != expected) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out || received.size() != expected || received[0] != 1) return std::nullopt;
    received.erase(received.begin());
    return received;
}

bool side_ok(std::uint32_t side) { return side >= 1 && side <= max_raster_side; }

bool is_pict(MetafileKind kind) { return kind != MetafileKind::Emf && kind != MetafileKind::Wmf; }

}  // namespace

std::optional<std::vector<std::uint8_t>> recover_alpha(std::span<const std::uint8_t> on_white,
                                                       std::span<const std::uint8_t> on_black) {
    if (on_white.size() != on_black.size() || on_white.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out(on_white.size());
    bool drawn = false;
    for (std::size_t i = 0; i < on_white.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, int{on_white[i + c]} - int{on_black[i + c]});
        if (d == 255) continue;  // stays 0, 0, 0, 0
        const int alpha = 255 - d;
        // Blue, green, red of the work raster become red, green, blue.
        for (int c = 0; c < 3; ++c) {
            out[i + 2 - c] = static_cast<std::uint8_t>(std::min(255, (on_black[i + c] * 255 + alpha / 2) / alpha));
        }
        out[i + 3] = static_cast<std::uint8_t>(alpha);
        drawn = true;
    }
    if (!drawn) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> rasterize_metafile(std::span<const std::uint8_t> bytes, MetafileKind kind,
                                                            std::uint32_t width, std::uint32_t height,
                                                            std::uint8_t fill) {
    if (!side_ok(width) || !side_ok(height)) return std::nullopt;
    if (is_pict(kind)) return render_pict(bytes, width, height, fill);
    return render_converted(bytes, kind, width, height, fill);
}

std::optional<RgbaRaster> rasterize_picture(std::span<const std::uint8_t> bytes, MetafileKind kind,
                                            std::uint32_t width, std::uint32_t height) {
    if (!side_ok(width) || !side_ok(height)) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> rgba;
    if (is_pict(kind)) {
        const auto white = render_pict(bytes, width, height, 255);
        const auto black = white ? render_pict(bytes, width, height, 0) : std::nullopt;
        if (black) rgba = recover_alpha(*white, *black);
    } else {
        rgba = rasterize_in_child(bytes, kind, width, height);
    }
    if (!rgba) return std::nullopt;
    return RgbaRaster{std::move(*rgba), width, height};
}

}  // namespace ondrel::app::metafile
