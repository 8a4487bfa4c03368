#include <gtest/gtest.h>

#include <string>

#include "mail/outgoing_records.hpp"
#include "serde/json.hpp"

namespace ondrel::mail {
namespace {

serde::Json parsed(const std::string& text) {
    auto value = serde::parse_json(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? std::move(*value) : serde::Json();
}

TEST(OutgoingRecords, InlineImagesInBothForms) {
    struct Case {
        const char* json;
        std::string error;  // empty: read as cid "c", logo.png, image/png, 137 80 78 71
    };
    const Case cases[] = {
        {R"([{"content_id":"c","filename":"logo.png","mime_type":"image/png","bytes":[137,80,78,71],"extra":1}])", ""},
        {R"([["c","logo.png","image/png",[137,80,78,71]]])", ""},
        {R"([["c","logo.png","image/png"]])", "invalid length 3, expected struct InlineImageDto with 4 elements"},
        {R"([["c","logo.png","image/png",[],5]])", "invalid length 5, expected fewer elements in array"},
        {R"([{"content_id":"c","filename":"logo.png","bytes":[]}])", "missing field `mime_type`"},
        {R"([{"content_id":"c","filename":"logo.png","mime_type":"x","bytes":"iVBORw=="}])",
         "invalid type: string, expected a sequence"},
        {R"([{"content_id":"c","filename":"logo.png","mime_type":"x","bytes":[256]}])",
         "invalid value: integer `256`, expected u8"},
        {R"([{"content_id":"c","filename":"logo.png","mime_type":"x","bytes":[-1]}])",
         "invalid value: integer `-1`, expected u8"},
        {R"([{"content_id":"c","filename":"logo.png","mime_type":"x","bytes":[1.0]}])",
         "invalid type: floating point, expected u8"},
        {R"([{"content_id":null,"filename":"logo.png","mime_type":"x","bytes":[]}])", "invalid type: null, expected a string"},
        {R"([7])", "invalid type: integer, expected struct InlineImageDto"},
    };
    for (const auto& c : cases) {
        const auto images = read_inline_images(parsed(c.json));
        if (!c.error.empty()) {
            ASSERT_FALSE(images.has_value()) << c.json;
            EXPECT_EQ(images.error(), c.error) << c.json;
            continue;
        }
        ASSERT_TRUE(images.has_value()) << images.error();
        ASSERT_EQ(images->size(), 1u);
        EXPECT_EQ((*images)[0].content_id, "c");
        EXPECT_EQ((*images)[0].filename, "logo.png");
        EXPECT_EQ((*images)[0].mime_type, "image/png");
        EXPECT_EQ((*images)[0].bytes, (std::vector<std::uint8_t>{137, 80, 78, 71}));
    }
}

TEST(OutgoingRecords, AttachmentsKeepTextsUnchanged) {
    const auto attachments = read_attachments(parsed(R"([{"filename":" a.txt ","mime_type":"","bytes":[]},["b","text/plain",[0,255]]])"));
    ASSERT_TRUE(attachments.has_value()) << attachments.error();
    ASSERT_EQ(attachments->size(), 2u);
    EXPECT_EQ((*attachments)[0].filename, " a.txt ");
    EXPECT_TRUE((*attachments)[0].mime_type.empty() && (*attachments)[0].bytes.empty());
    EXPECT_EQ((*attachments)[1].bytes, (std::vector<std::uint8_t>{0, 255}));
    const auto short_array = read_attachments(parsed(R"([["b","text/plain"]])"));
    ASSERT_FALSE(short_array.has_value());
    EXPECT_EQ(short_array.error(), "invalid length 2, expected struct AttachmentInputDto with 3 elements");
}

}  // namespace
}  // namespace ondrel::mail
