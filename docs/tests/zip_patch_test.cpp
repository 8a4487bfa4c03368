#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"
#include "docs/package/save_stage.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs {
namespace {

// 2021-03-04 05:06:08 UTC and 2024-07-08 09:10:12 UTC: the input's entries and the patch's new
// entries carry different times, so a raw copy shows in the time it keeps.
constexpr time::UtcTime kInputTime{1614834368, 0};
constexpr time::UtcTime kPatchTime{1720429812, 0};

struct Part {
    std::string name;
    std::string bytes;
    zip::Method method = zip::Method::Deflate;
};

std::string packed_parts(const std::vector<Part>& parts) {
    zip::Writer writer(kInputTime);
    for (const auto& p : parts) EXPECT_TRUE(writer.add(p.name, p.bytes, {.method = p.method}).has_value());
    return writer.finish().value();
}

std::string picture_bytes() {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<char>(i * 7919 % 251));
    return bytes;
}

std::string sample_package() {
    return packed_parts({{"[Content_Types].xml", "<Types/>"},
                   {"word/document.xml", "<w:document>antigo</w:document>"},
                   {"word/media/image1.png", picture_bytes(), zip::Method::Stored},
                   {"word/styles.xml", std::string(3000, 's')}});
}

zip::Archive open(const std::string& bytes) { return zip::Archive::open_view(bytes).value(); }

std::string raw(const zip::Archive& archive, std::size_t i) {
    return std::string(archive.raw_data(i).value().bytes());
}

std::string content(const zip::Archive& archive, std::size_t i) {
    return archive.read_up_to(i, 1 << 30).value().bytes;
}

EntryTransform replace_with(std::string text) {
    return [text = std::move(text)](std::string_view) -> std::optional<std::string> { return text; };
}

TEST(ZipPatch, CompressionByExtension) {
    const std::vector<std::pair<std::string_view, zip::Method>> cases = {
        {"word/media/image1.PNG", zip::Method::Stored}, {"a.jpg", zip::Method::Stored},
        {"a.JPEG", zip::Method::Stored},                {"a.jfif", zip::Method::Stored},
        {"a.gif", zip::Method::Stored},                 {"a.webp", zip::Method::Stored},
        {"word/document.xml", zip::Method::Deflate},    {"a.bmp", zip::Method::Deflate},
        {"a.tiff", zip::Method::Deflate},               {"a.emf", zip::Method::Deflate},
        {"a.pngx", zip::Method::Deflate},               {"mimetype", zip::Method::Deflate},
        {"dir.png/file", zip::Method::Deflate},
    };
    for (const auto& [name, method] : cases) EXPECT_EQ(compression_for_entry(name), method) << name;
}

TEST(ZipPatch, EditedPartOnlyIsWrittenAnewTheRestKeepsItsCompressedForm) {
    const std::string input = sample_package();
    const time::ManualClock clock(kPatchTime);
    const auto out = patch_package(
        input,
        [](EntryList& list) -> Result<bool, zip::ZipError> {
            list.replace(*list.find("word/document.xml"), "<w:document>novo</w:document>");
            return true;
        },
        clock);
    ASSERT_TRUE(out.has_value()) << out.error().text;

    const auto before = open(input);
    const auto after = open(*out);
    ASSERT_EQ(after.entries().size(), before.entries().size());
    for (std::size_t i = 0; i < before.entries().size(); ++i) {
        const auto& a = before.entries()[i];
        const auto& b = after.entries()[i];
        EXPECT_EQ(a.name, b.name);
        if (a.name == "word/document.xml") {
            EXPECT_EQ(content(after, i), "<w:document>novo</w:document>");
            EXPECT_NE(b.dos_date, a.dos_date);
            continue;
        }
        EXPECT_EQ(raw(after, i), raw(before, i)) << a.name;
        EXPECT_EQ(b.method, a.method) << a.name;
        EXPECT_EQ(b.crc32, a.crc32) << a.name;
        EXPECT_EQ(b.compressed_size, a.compressed_size) << a.name;
        EXPECT_EQ(b.uncompressed_size, a.uncompressed_size) << a.name;
        EXPECT_EQ(std::pair(b.dos_date, b.dos_time), std::pair(a.dos_date, a.dos_time)) << a.name;
    }
}

TEST(ZipPatch, UntouchedPicturesAreNeverInflated) {
    // A picture whose compressed data is broken would fail any read; a pass that never reads it
    // must still carry it over.
    std::string input = sample_package();
    const auto archive = open(input);
    const auto index = *archive.find("word/media/image1.png");
    const auto& entry = archive.entries()[index];
    const auto data_at = archive.raw_data(index).value().bytes().data() - input.data();
    input[static_cast<std::size_t>(data_at) + 100] ^= 0x55;  // CRC no longer matches

    const auto out = patch_zip_entry(input, exact_entry("word/document.xml"), replace_with("<x/>"));
    ASSERT_TRUE(out.has_value()) << out.error().text;
    const auto after = open(*out);
    EXPECT_EQ(after.entries()[index].crc32, entry.crc32);
    EXPECT_EQ(raw(after, index), raw(archive, index));
}

TEST(ZipPatch, NoChangeGivesTheInputBack) {
    const std::string input = sample_package();
    const auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(patch_zip_entry(input, exact_entry("word/document.xml"), none).value(), input);
    // A package that lacks the entry comes back unchanged; nothing is added.
    EXPECT_EQ(patch_zip_entry(input, exact_entry("word/numbering.xml"), replace_with("<n/>")).value(), input);
    const std::string empty = packed_parts({});
    EXPECT_EQ(patch_zip_entry(empty, exact_entry("word/document.xml"), replace_with("<x/>")).value(), empty);
}

TEST(ZipPatch, SameBytesStayRawButTheArchiveIsRewritten) {
    const std::string input = sample_package();
    const auto out = patch_zip_entry(input, exact_entry("word/document.xml"),
                                     replace_with("<w:document>antigo</w:document>"));
    ASSERT_TRUE(out.has_value());
    const auto before = open(input);
    const auto after = open(*out);
    const auto i = *before.find("word/document.xml");
    EXPECT_EQ(raw(after, i), raw(before, i));
    EXPECT_EQ(after.entries()[i].dos_date, before.entries()[i].dos_date);
}

TEST(ZipPatch, NewEntriesShareOneTimeAndTakeTheirMethodFromTheName) {
    const std::string input = sample_package();
    const time::ManualClock clock(kPatchTime);
    const auto out = patch_package(
        input,
        [](EntryList& list) -> Result<bool, zip::ZipError> {
            list.replace(*list.find("word/styles.xml"), "<w:styles/>");
            list.append("word/media/image2.PNG", picture_bytes());
            list.append("LICENSE", "texto");
            list.remove(*list.find("[Content_Types].xml"));
            return true;
        },
        clock);
    ASSERT_TRUE(out.has_value());
    const auto after = open(*out);
    const std::vector<std::string> names = {"word/document.xml", "word/media/image1.png", "word/styles.xml",
                                            "word/media/image2.PNG", "LICENSE"};
    ASSERT_EQ(after.entries().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(after.entries()[i].name, names[i]);
    const auto& styles = after.entries()[2];
    const auto& image = after.entries()[3];
    const auto& license = after.entries()[4];
    EXPECT_EQ(image.method, static_cast<std::uint16_t>(zip::Method::Stored));
    EXPECT_EQ(license.method, static_cast<std::uint16_t>(zip::Method::Deflate));
    EXPECT_EQ(styles.method, static_cast<std::uint16_t>(zip::Method::Deflate));
    for (const auto* e : {&image, &license}) {
        EXPECT_EQ(std::pair(e->dos_date, e->dos_time), std::pair(styles.dos_date, styles.dos_time));
    }
    EXPECT_EQ(content(after, 3), picture_bytes());
}

TEST(ZipPatch, RenamedEntryKeepsItsCompressedBytes) {
    const std::string input = sample_package();
    const auto out = patch_package(input, [](EntryList& list) -> Result<bool, zip::ZipError> {
        list.rename(*list.find("word/media/image1.png"), "word/media/foto.png");
        return true;
    });
    ASSERT_TRUE(out.has_value());
    const auto before = open(input);
    const auto after = open(*out);
    EXPECT_EQ(raw(after, *after.find("word/media/foto.png")), raw(before, *before.find("word/media/image1.png")));
}

TEST(ZipPatch, FailuresLeaveTheCallerWithItsInput) {
    EXPECT_FALSE(patch_zip_entry("isto não é zip", exact_entry("a"), replace_with("b")).has_value());
    // A pass that appends a second entry of an existing name hits the writer's refusal.
    const auto dup = patch_package(sample_package(), [](EntryList& list) -> Result<bool, zip::ZipError> {
        list.append("word/document.xml", "<outro/>");
        return true;
    });
    ASSERT_FALSE(dup.has_value());
    EXPECT_EQ(dup.error().kind, zip::ZipError::Kind::DuplicateName);
}

TEST(ZipPatch, InvalidUtf8IsRepairedOnlyWhenTheTransformAnswers) {
    const std::string input = packed_parts({{"word/document.xml", "a\xff" "b"}, {"word/footer1.xml", "c\xfe"}});
    const auto out = patch_zip_entry(
        input, [](std::string_view name) { return name.starts_with("word/"); },
        [](std::string_view text) -> std::optional<std::string> {
            if (text.starts_with("a")) return std::string(text);
            return std::nullopt;
        });
    ASSERT_TRUE(out.has_value());
    const auto after = open(*out);
    EXPECT_EQ(content(after, 0), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(content(after, 1), "c\xfe");
}

TEST(ZipPatch, ReadDocxEntryMatchesNamesExactly) {
    const std::string input = sample_package();
    const auto archive = open(input);
    EXPECT_EQ(read_docx_entry(archive, "word/document.xml").value(), "<w:document>antigo</w:document>");
    const auto missing = read_docx_entry(archive, "Word/document.xml");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, zip::PackageReadError::Kind::EntryNotFound);
}

TEST(SaveStage, MarksAreKeptOnlyWhileTheTableIsOpen) {
    record_save_stage("00 fechado", "abc");
    open_save_stage_table();
    record_save_stage("00 writer::write_docx (base)", "abcd");
    record_save_stage("28 soft_hyphen", "abcde");
    const auto marks = close_save_stage_table();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1].label, "28 soft_hyphen");
    EXPECT_EQ(marks[1].package_size, 5u);
    EXPECT_LE(marks[0].at, marks[1].at);
    record_save_stage("depois", "x");
    EXPECT_TRUE(close_save_stage_table().empty());
}

}  // namespace
}  // namespace ondrel::docs
