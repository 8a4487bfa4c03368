#include "src/commands/pdf_engine/presentation_pdf.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "render/effects/image_effects.hpp"
#include "render/pdf_export/pdf_image.hpp"
#include "render/picture/rgba_picture.hpp"
#include "render/slide/slide_pages.hpp"
#include "slides/reader/package_reader.hpp"
#include "src/commands/pdf_engine/export_fonts.hpp"

namespace ondrel::app::pdf_engine {
namespace {

// Slides render side by side on at most this many threads; the writer then runs alone.
constexpr unsigned max_render_threads = 4;

std::expected<std::shared_ptr<const std::string>, std::string> read_presentation_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code size_error;
    const auto size = std::filesystem::file_size(path, size_error);
    if (!in || size_error) {
        const std::error_code error = size_error ? size_error : std::error_code(errno, std::generic_category());
        return std::unexpected("falha ao ler '" + path.string() + "': " + error.message());
    }
    auto bytes = std::make_shared<std::string>();
    bytes->resize(size);
    in.read(bytes->data(), static_cast<std::streamsize>(size));
    if (!in) {
        return std::unexpected("falha ao ler '" + path.string() + "': " +
                               std::error_code(errno, std::generic_category()).message());
    }
    return bytes;
}

}  // namespace

render::pdf::PdfImage PresentationImages::image(const std::string& name, const std::string&) {
    const std::size_t marker = name.find(render::image_effects_marker);
    const auto found = media_.find(marker == std::string::npos ? name : name.substr(0, marker));
    if (found == media_.end()) return render::pdf::image::Unsupported{};
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(found->second.data()),
                                              found->second.size()};
    if (marker == std::string::npos) return render::pdf::pdf_image_from_bytes(bytes);
    const auto recoloured =
        render::picture_with_effects(bytes, std::string_view(name).substr(marker + render::image_effects_marker.size()));
    if (!recoloured) return render::pdf::image::Unsupported{};
    return render::pdf::pdf_image_from_bytes(
        {reinterpret_cast<const std::uint8_t*>(recoloured->data()), recoloured->size()});
}

std::vector<render::pdf::DisplayList> render_slide_lists(const std::vector<render::SlideLayoutInput>& slides,
                                                         const std::shared_ptr<const render::FontList>& fonts,
                                                         unsigned workers) {
    std::vector<render::pdf::DisplayList> lists(slides.size());
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    // Each slide renders from nothing with its own context; only the font list is shared, and it
    // is only read. A failure (out of memory) stops the other workers and is raised once joined.
    const auto work = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < slides.size();) {
                lists[i] = render::pdf::slide_display_list(render::render_slide(slides[i], fonts), *fonts);
            }
        } catch (...) {
            next.store(slides.size());
            const std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t extra = std::min<std::size_t>(std::max(workers, 1u), slides.size());
        for (std::size_t k = 1; k < extra; ++k) helpers.emplace_back(work);
        work();
    }
    if (failure) std::rethrow_exception(failure);
    return lists;
}

std::vector<std::string> merge_divergences(const std::vector<std::string>& first,
                                           const std::vector<std::string>& second) {
    std::vector<std::string> out;
    for (const auto* list : {&first, &second}) {
        for (const std::string& text : *list) {
            if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
        }
    }
    return out;
}

std::expected<PresentationPdf, std::string> export_presentation_pdf(const std::filesystem::path& source_path,
                                                                    const render::SlidesEngineInput& input) {
    auto bytes = read_presentation_bytes(source_path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    slides::ImageMap media;
    {
        auto package = slides::read_pptx(std::move(*bytes));
        if (!package) return std::unexpected(package.error().message());
        media = std::move(package->second);
    }

    const std::vector<std::string> families = slide_font_families(input);
    ExportFonts loaded = load_export_fonts(families, fonts::FontDatabase::system());
    add_coverage_fonts(loaded.fonts, uncovered_characters(input, loaded.fonts));
    const auto fonts = std::make_shared<const render::FontList>(std::move(loaded.fonts));

    const unsigned cores = std::thread::hardware_concurrency();
    const std::vector<render::pdf::DisplayList> lists =
        render_slide_lists(input.slides, fonts, std::clamp(cores, 1u, max_render_threads));
    render::pdf::PdfWriteOptions options;
    options.dpi = input.slides.empty() ? 96.0 : input.slides.front().dpi;
    options.page_per_list = true;
    PresentationImages images(media);
    render::pdf::PdfWriteResult written = render::pdf::write_pdf_file(lists, options, &images);

    std::vector<std::string> writer_names;
    for (const render::PdfNote note : written.notes) writer_names.emplace_back(render::pdf_note_code(note));
    return PresentationPdf{std::move(written.pdf), merge_divergences(writer_names, loaded.divergences)};
}

}  // namespace ondrel::app::pdf_engine
