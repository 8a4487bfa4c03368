// docProps/core.xml of the saved package: the kept part put back, the edited properties set on
// top, a missing part left alone and an unreadable one failing the save.
#include "sheets/xml_postprocess/core_properties.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

constexpr std::string_view kLibraryCore =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>lib</dc:creator></cp:coreProperties>)";

TEST(CorePropertiesPass, KeptAndEdited) {
    const std::string kept = std::string(kLibraryCore).replace(std::string(kLibraryCore).find("lib"), 3, "Ana");
    Workbook wb;
    wb.preserved_parts.core_xml = Bytes(kept.begin(), kept.end());
    auto p = package({{"docProps/core.xml", std::string(kLibraryCore)}});
    ASSERT_TRUE(update_core_xml(p, wb));
    EXPECT_EQ(text(p, "docProps/core.xml"), kept);

    wb.core_properties = ooxml::CorePropertiesEdit{};
    wb.core_properties->title = "Orçamento & metas";
    ASSERT_TRUE(update_core_xml(p, wb));
    const std::string edited = text(p, "docProps/core.xml");
    EXPECT_NE(edited.find("<dc:creator>Ana</dc:creator>"), std::string::npos) << edited;
    EXPECT_NE(edited.find("Orçamento &amp; metas</dc:title>"), std::string::npos) << edited;

    auto missing = package({{"xl/workbook.xml", "<workbook/>"}});
    ASSERT_TRUE(update_core_xml(missing, wb));
    EXPECT_EQ(text(missing, "docProps/core.xml"), "<absent>");

    auto broken = package({{"docProps/core.xml", "<other/>"}});
    Workbook edited_only;
    edited_only.core_properties = wb.core_properties;
    const auto failed = update_core_xml(broken, edited_only);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message().find("falha ao gravar as propriedades do documento: ") != std::string::npos)
        << failed.error().message();
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
