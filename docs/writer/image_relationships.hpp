#pragma once
// The writer's pictures: registering a picture under the writer's own relationship id
// ("rIdImage" + n) with its side records for the later stages (own media name, crop,
// alternative text), and the text placeholder with its warning when the bytes are gone.
#include <string>
#include <string_view>

#include "docs/model/image.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::writer {

// jpg and jpeg are one type, tif and tiff another; otherwise the texts must be equal.
bool extensions_match(std::string_view a, std::string_view b);

// The drawing of the picture (inline, the image's size), with its bytes handed to the builder
// through add_written_picture. A picture whose own media name can be kept (word/media/<name>.<ext>
// with a picture extension that its bytes do not contradict) keeps its bytes as they are.
wml::Drawing register_image_relationship(const Image& image, std::string_view bytes);

// The warning and fidelity entry for a picture without bytes; returns the placeholder text
// "[imagem: name]".
std::string image_placeholder_warning(const Image& image, std::string_view location);

}  // namespace ondrel::docs::writer
