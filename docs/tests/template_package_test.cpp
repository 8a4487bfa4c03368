#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"
#include "docs/template_package.hpp"

namespace ondrel::docs {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string content_types(std::string_view main_type) {
    return "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"" +
           std::string(main_type) + "\"/></Types>";
}

std::string zip_of(const Entries& entries, zip::Method method = zip::Method::Deflate) {
    zip::Writer writer(time::system_clock());
    for (const auto& [name, bytes] : entries) {
        EXPECT_TRUE(writer.add(name, bytes, {.method = method}).has_value()) << name;
    }
    return writer.finish().value();
}

std::map<std::string, std::string> unzip(const std::string& bytes) {
    auto archive = zip::Archive::open(std::make_shared<const std::string>(bytes)).value();
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < archive.entries().size(); ++i) {
        out[archive.entries()[i].name] = archive.read_up_to(i, 1 << 30).value().bytes;
    }
    return out;
}

TEST(TemplatePackage, DetectsTheMainPartKind) {
    struct Case {
        std::string what;
        std::string package;
        std::optional<bool> is_template;  // none: the error below
        std::string error;
    };
    const std::string both = content_types(kDocumentMainType) + content_types(kTemplateMainType);
    const std::vector<Case> cases = {
        {"template", zip_of({{"[Content_Types].xml", content_types(kTemplateMainType)}}), true, ""},
        {"macro-enabled template", zip_of({{"[Content_Types].xml", content_types(kMacroTemplateMainType)}}), true, ""},
        {"document", zip_of({{"[Content_Types].xml", content_types(kDocumentMainType)}}), false, ""},
        {"macro-enabled document", zip_of({{"[Content_Types].xml", content_types(kMacroDocumentMainType)}}), false, ""},
        {"template and document named: the template wins", zip_of({{"[Content_Types].xml", both}}), true, ""},
        {"invalid UTF-8 around the type", zip_of({{"[Content_Types].xml", "\xff\xfe" + content_types(kTemplateMainType) + "\xc3"}}), true, ""},
        {"no [Content_Types].xml", zip_of({{"word/document.xml", "<w:document/>"}}), std::nullopt,
         "pacote sem [Content_Types].xml — não é um OOXML válido"},
        {"name differs in case", zip_of({{"[content_types].xml", content_types(kDocumentMainType)}}), std::nullopt,
         "pacote sem [Content_Types].xml — não é um OOXML válido"},
        {"not a ZIP archive", "PK\x03\x04 this is not really a zip", std::nullopt,
         "pacote sem [Content_Types].xml — não é um OOXML válido"},
        {"spreadsheet package",
         zip_of({{"[Content_Types].xml",
                  content_types("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")}}),
         std::nullopt, "[Content_Types].xml não declara uma part principal de documento"},
    };
    for (const auto& c : cases) {
        const auto result = detect_main_part_kind(c.package);
        if (c.is_template) {
            ASSERT_TRUE(result.has_value()) << c.what << ": " << result.error().message();
            EXPECT_EQ(*result, *c.is_template) << c.what;
        } else {
            ASSERT_FALSE(result.has_value()) << c.what;
            EXPECT_EQ(result.error().message(), c.error) << c.what;
        }
    }
}

TEST(TemplatePackage, ConvertsContentTypesAndKeepsEveryOtherEntry) {
    struct Case {
        std::string what;
        Entries input;
        std::string expected_types;
    };
    const std::string vba = std::string("\xD0\xCF\x11\xE0 macro project \0\1\2", 22);
    const std::vector<Case> cases = {
        {".dotx", {{"[Content_Types].xml", content_types(kTemplateMainType)}, {"word/document.xml", "<w:document/>"}},
         content_types(kDocumentMainType)},
        {".dotm keeps its macro project",
         {{"[Content_Types].xml", content_types(kMacroTemplateMainType)},
          {"word/vbaProject.bin", vba},
          {"word/media/image1.png", "\x89PNG\r\n\x1a\n"}},
         content_types(kMacroDocumentMainType)},
        {".docx: contents identical, only recompressed",
         {{"[Content_Types].xml", content_types(kDocumentMainType)}, {"word/document.xml", "<w:document/>"}},
         content_types(kDocumentMainType)},
        {"every occurrence, invalid UTF-8 repaired",
         {{"[Content_Types].xml", content_types(kTemplateMainType) + "\xff" + std::string(kTemplateMainType)}},
         content_types(kDocumentMainType) + "\xEF\xBF\xBD" + std::string(kDocumentMainType)},
    };
    for (const auto& c : cases) {
        for (const auto method : {zip::Method::Stored, zip::Method::Deflate}) {
            const auto converted = template_package_to_document(zip_of(c.input, method));
            ASSERT_TRUE(converted.has_value()) << c.what << ": " << converted.error().message();
            const auto output = unzip(*converted);
            ASSERT_EQ(output.size(), c.input.size()) << c.what;
            for (const auto& [name, bytes] : c.input) {
                const std::string expected = name == "[Content_Types].xml" ? c.expected_types : bytes;
                EXPECT_EQ(output.at(name), expected) << c.what << ": " << name;
            }
            // Written anew: entries come out deflated in their input order.
            auto archive = zip::Archive::open(std::make_shared<const std::string>(*converted)).value();
            for (std::size_t i = 0; i < c.input.size(); ++i) {
                EXPECT_EQ(archive.entries()[i].name, c.input[i].first);
                EXPECT_EQ(archive.entries()[i].method, static_cast<std::uint16_t>(zip::Method::Deflate));
            }
        }
    }
}

TEST(TemplatePackage, ConversionFailures) {
    const auto not_zip = template_package_to_document("plain text");
    ASSERT_FALSE(not_zip.has_value());
    EXPECT_TRUE(not_zip.error().message().starts_with("falha de zip ao ler/reescrever o template: "))
        << not_zip.error().message();

    // A stored entry whose data no longer matches its CRC: the entry opens, reading it fails.
    std::string damaged = zip_of({{"word/document.xml", "<w:document>hello</w:document>"}}, zip::Method::Stored);
    damaged[damaged.find("hello")] = 'j';
    const auto bad_crc = template_package_to_document(damaged);
    ASSERT_FALSE(bad_crc.has_value());
    EXPECT_TRUE(bad_crc.error().message().starts_with("falha de I/O ao reescrever o template: "))
        << bad_crc.error().message();
}

}  // namespace
}  // namespace ondrel::docs
