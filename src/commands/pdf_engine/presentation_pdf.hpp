#pragma once
// A presentation on disk to PDF through the render engine: the package is read for its pictures,
// the fonts the slides use are loaded, every slide of the engine input is drawn into one page and
// the pages are written with embedded font subsets and the presentation's pictures.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/input/slide_input.hpp"
#include "render/pdf_export/pdf_file_writer.hpp"
#include "render/textlayout/fonts.hpp"
#include "slides/image_cache.hpp"

namespace ondrel::app::pdf_engine {

struct PresentationPdf {
    std::string bytes;
    std::vector<std::string> divergences;
};

// Pictures by their reference in the presentation's media table. A reference that carries image
// effects ("|fx:") is the picture recoloured by them; one that cannot be decoded or recoloured is
// reported by the writer as a picture without bytes.
class PresentationImages final : public render::pdf::ImageSource {
public:
    explicit PresentationImages(const slides::ImageMap& media) : media_(media) {}
    render::pdf::PdfImage image(const std::string& name, const std::string& key) override;

private:
    const slides::ImageMap& media_;
};

// Every slide drawn into its own display list, in slide order, on up to `workers` threads; the
// lists are the same whatever the number of threads.
std::vector<render::pdf::DisplayList> render_slide_lists(const std::vector<render::SlideLayoutInput>& slides,
                                                         const std::shared_ptr<const render::FontList>& fonts,
                                                         unsigned workers);

// Each text once, in order of first appearance over the first list and then the second.
std::vector<std::string> merge_divergences(const std::vector<std::string>& first,
                                           const std::vector<std::string>& second);

std::expected<PresentationPdf, std::string> export_presentation_pdf(const std::filesystem::path& source_path,
                                                                    const render::SlidesEngineInput& input);

}  // namespace ondrel::app::pdf_engine
