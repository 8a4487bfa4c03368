// The image callback of a conversion: what registers, and what is left out without a trace.
#include <gtest/gtest.h>

#include "docs/markdown/imagens_importadas.hpp"

namespace ondrel::docs {
namespace {

TEST(ImportedImages, RegisteredUnderTheDocumentKeyOrLeftOut) {
    const auto png = register_imported_image("/tmp/importado.pdf", "\x89PNG-pixels", "image/png");
    ASSERT_TRUE(png.has_value());
    EXPECT_TRUE(png->image_id.starts_with("docx_insert_"));
    EXPECT_EQ(png->mime_type, "image/png");
    EXPECT_EQ(register_imported_image("/tmp/importado.pdf", "\x89PNG-pixels", "image/png"), png);

    EXPECT_FALSE(register_imported_image("/tmp/importado.pdf", "II*\0tiff", "image/tiff").has_value());
    EXPECT_FALSE(register_imported_image("/tmp/importado.pdf", "", "image/png").has_value());
}

}  // namespace
}  // namespace ondrel::docs
