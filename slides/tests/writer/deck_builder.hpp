#pragma once
// Presentations built in a test, with no opened file behind them, and the package that
// write_pptx makes of them unpacked again: entry names in archive order and bytes by name.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "slides/writer/pptx_writer.hpp"

namespace ondrel::slides::test {

// Two different 1x1 PNG pictures that other programs decode.
inline const std::string kDeckPng = std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x60\x68\xf8\x0f\x00\x02\x03\x01\x80\x24\x61\xf5\x97\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 69);
inline const std::string kDeckPng2 = std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 69);

inline Position box(std::int64_t x, std::int64_t y, std::int64_t w = 2000000, std::int64_t h = 800000) {
    Position position;
    position.x_emu = x;
    position.y_emu = y;
    position.width_emu = w;
    position.height_emu = h;
    return position;
}

inline Paragraph paragraph(std::string text) {
    Paragraph p;
    Run run;
    run.text = std::move(text);
    p.runs.push_back(std::move(run));
    return p;
}

inline Shape text_box(std::vector<std::string> lines, Position position) {
    Shape::Text text;
    text.position = position;
    for (auto& line : lines) text.paragraphs.push_back(paragraph(std::move(line)));
    return Shape{text};
}

inline Shape picture(std::string image_id, Position position, std::string mime = "image/png") {
    Shape::Image image;
    image.image_id = std::move(image_id);
    image.mime_type = std::move(mime);
    image.position = position;
    return Shape{image};
}

inline Shape video(std::string poster_id, std::string media_id, std::string file_name, Position position) {
    Shape::Image image;
    image.image_id = std::move(poster_id);
    image.mime_type = "image/png";
    image.position = position;
    image.media_kind = MediaKind::Video;
    image.media_id = std::move(media_id);
    image.media_filename = std::move(file_name);
    image.media_mime_type = "video/mp4";
    return Shape{image};
}

inline Shape chart(std::string xml, Position position, std::optional<std::string> rels = std::nullopt,
                   std::vector<ChartSidecar> sidecars = {}) {
    Shape::Chart chart;
    chart.position = position;
    chart.chart_xml_raw = std::move(xml);
    chart.chart_rels_raw = std::move(rels);
    chart.chart_sidecars = std::move(sidecars);
    return Shape{chart};
}

// A modern (not legacy) comment by "AL", made on 2 January 2026.
inline SlideComment modern_comment(std::string id, std::string author_id, std::string author, std::string text) {
    SlideComment comment;
    comment.id = std::move(id);
    comment.author_id = std::move(author_id);
    comment.author = std::move(author);
    comment.initials = "AL";
    comment.created = "2026-01-02T03:04:05.000";
    comment.text = std::move(text);
    return comment;
}

struct UnpackedPackage {
    std::vector<std::string> names;  // archive order
    std::map<std::string, std::string> parts;
    std::map<std::string, std::uint16_t> methods;

    const std::string& part(const std::string& name) const {
        static const std::string missing = "<missing>";
        const auto found = parts.find(name);
        return found == parts.end() ? missing : found->second;
    }
};

inline UnpackedPackage unpack(const std::string& bytes) {
    UnpackedPackage package;
    auto archive = zip::Archive::open(std::make_shared<const std::string>(bytes));
    EXPECT_TRUE(archive.has_value());
    if (!archive) return package;
    for (const zip::Entry& entry : archive->entries()) {
        package.names.push_back(entry.name);
        package.methods[entry.name] = entry.method;
        auto data = zip::read_zip_entry(*archive, entry.name);
        EXPECT_TRUE(data.has_value()) << entry.name;
        if (data) package.parts[entry.name] = std::move(*data);
    }
    return package;
}

// write_pptx at a fixed time.
inline std::string write_deck_with(const Presentation& presentation, const SaveBytesLookup& lookup) {
    const time::ManualClock clock(time::UtcTime{1'700'000'000, 0});
    auto written = write_pptx(presentation, lookup, clock);
    EXPECT_TRUE(written.has_value()) << (written ? "" : written.error().message());
    return written ? std::move(*written) : std::string();
}

// The same over a map of bytes by id.
inline std::string write_deck(const Presentation& presentation, const std::map<std::string, std::string>& bytes) {
    return write_deck_with(presentation, [&bytes](std::string_view id) -> std::optional<std::string> {
        const auto found = bytes.find(std::string(id));
        return found == bytes.end() ? std::nullopt : std::optional(found->second);
    });
}

}  // namespace ondrel::slides::test
