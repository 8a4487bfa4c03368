#pragma once
// Video and audio playback in a slide's timing: a media node per shape (loop, hide when
// stopped) and an automatic-play group in the main sequence. Read into the shapes' options at
// open; brought in line with the options at save, creating, patching or removing nodes as text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/animation/timing_scan.hpp"
#include "slides/model/shape.hpp"

namespace ondrel::slides {

// One media shape as the slide writer wrote it.
struct MediaTimingEntry {
    std::uint32_t spid = 0;
    std::optional<MediaOptions> options;
    bool is_audio = false;
    bool is_new = false;  // no id from the opened file
};

bool media_target_matches(std::string_view text, std::uint32_t spid);
std::optional<ByteRange> find_media_node(std::string_view timing, std::uint32_t spid);
std::optional<ByteRange> find_media_autoplay_par(std::string_view timing, std::uint32_t spid);
// Absent when the shape has no media node.
std::optional<MediaOptions> read_media_options(std::string_view timing, std::uint32_t spid);
// Sets the options of the slide's media shapes (groups entered) that came from the file.
void apply_media_options_from_timing(std::vector<Shape>& shapes, const std::optional<std::string>& timing);
// The content range of the child list of the p:cTn found by `pattern`, created when missing.
std::optional<std::pair<std::size_t, std::size_t>> ensure_child_tn_lst(std::string& timing, std::string_view pattern);
// The first tag found by `tag_pattern` with ` name="value"` present (as its last attribute) or absent.
std::string set_tag_attribute(std::string_view text, std::string_view tag_pattern, std::string_view name,
                              std::string_view value, bool present);
// The timing after every entry's options are applied; absent only when it was and nothing acted.
std::optional<std::string> sync_media_timing(std::optional<std::string> timing, const std::vector<MediaTimingEntry>& entries);

}  // namespace ondrel::slides
