// Generated block lists through the JSON form: one random content spelt twice (objects in
// declaration order, and every form the descriptors accept: array forms, keys shuffled, names as
// one-key objects, tags after their content) reads to one model on both routes, whose writing
// reads back to the same bytes and survives MessagePack. Then the depth the document reader can
// produce, and input nested beyond what the parser takes.
#include "docs/model/block.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "serde/tests/json_generator.hpp"
#include "serde/tests/support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ondrel::docs {
namespace {

using serde::testing_support::JsonGenerator;

// Spellings for the hand-written codecs, which the generator cannot walk.
JsonGenerator& with_docs_samples(JsonGenerator& g) {
    g.with_samples(serde::codec_of<BorderStyle>(), {R"("single")", R"("inset")", R"("Dupla")", R"("")"});
    g.with_samples(serde::codec_of<ShadingPattern>(), {R"("clear")", R"("nil")", R"("pct15")"});
    g.with_samples(serde::codec_of<BookmarkMarker>(),
                   {R"({"kind":"start","id":1,"name":"_Toc1","run_index":0})",
                    R"({"run_index":3,"id":2,"kind":"end","name":"skipped"})", R"({"kind":0,"id":7,"name":"x","run_index":9})"});
    // A table inside a table inside a content control, and an image beside a list.
    g.with_samples(serde::codec_of<RawXml>(),
                   {R"({"content":"<w:sdt>\"</w:sdt>","kind":"content_control","content_blocks":[)"
                    R"({"type":"table","value":{"rows":[{"cells":[{"blocks":[{"value":{"rows":[{"cells":[{"blocks":[]}]}]},"type":"table"}],"grid_span":1}]}]}},)"
                    R"({"type":"image","value":{"source_path_in_zip":"a","image_id":"b","mime_type":"c","width_emu":1,"height_emu":2,"wrap":{"front":null}}},)"
                    R"(["list",["numbered",[{"runs":[{"text":"x","revision":["insertion","A"]}],"level":2}]]]]})",
                    R"({"kind":"math","content":"<m:oMath/>","wrap":null})",
                    R"({"content":"","kind":"anchored_image","image_ref":["i","image/png",1,2],"wrap":"behind"})"});
    return g;
}

std::string generated(std::uint64_t content_seed, std::uint64_t form_seed, JsonGenerator::Forms forms) {
    JsonGenerator g(content_seed, form_seed, forms);
    return with_docs_samples(g).value(serde::codec_of<std::vector<Block>>());
}

TEST(DocsJsonGenerated, BlockListsReadToOneModelAndWriteBackTheSameBytes) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const std::string plain = generated(seed, seed, JsonGenerator::Forms::ObjectsOnly);
        const std::string mixed = generated(seed, ~seed, JsonGenerator::Forms::Any);
        SCOPED_TRACE(plain);
        SCOPED_TRACE(mixed);
        const auto from_plain = serde::from_json_text<std::vector<Block>>(plain);
        ASSERT_TRUE(from_plain.has_value()) << from_plain.error().message();
        const auto from_mixed = serde::from_json_text<std::vector<Block>>(mixed);
        ASSERT_TRUE(from_mixed.has_value()) << from_mixed.error().message();

        std::string written;
        serialize_blocks(written, *from_plain);
        EXPECT_EQ(serde::to_json(*from_mixed), written);
        const auto parsed = serde::parse_json(mixed);
        ASSERT_TRUE(parsed.has_value());
        const auto from_tree = deserialize_blocks(*parsed);
        ASSERT_TRUE(from_tree.has_value()) << from_tree.error().message();
        EXPECT_EQ(serde::to_json(*from_tree), written);

        // The written form is a fixed point, on both routes and through MessagePack.
        EXPECT_EQ(serde::testing_support::from_text<std::vector<Block>>(written), written);
        EXPECT_EQ(serde::testing_support::from_tree<std::vector<Block>>(written), written);
        const auto from_bytes = serde::from_msgpack<std::vector<Block>>(serde::to_msgpack(*from_plain));
        ASSERT_TRUE(from_bytes.has_value()) << from_bytes.error().message();
        EXPECT_EQ(serde::to_json(*from_bytes), written);
    }
}

// A block list holding one table whose only cell holds the next level, `tables` deep.
std::string nested_tables(int tables) {
    std::string out;
    for (int i = 0; i < tables; ++i) out += R"([{"type":"table","value":{"rows":[{"cells":[{"blocks":)";
    out += "[]";
    for (int i = 0; i < tables; ++i) out += "}]}]}}]";
    return out;
}

// The same, with each block's content before its tag, so that every level is read from a buffered
// copy of the one around it.
std::string nested_tables_content_first(int tables) {
    std::string out;
    for (int i = 0; i < tables; ++i) out += R"([{"value":{"rows":[{"cells":[{"blocks":)";
    out += "[]";
    for (int i = 0; i < tables; ++i) out += R"(}]}]},"type":"table"}])";
    return out;
}

TEST(DocsJsonDepth, TheDeepestTablesTheReaderBuildsRoundTripOnBothRoutes) {
    // The document reader stops at 32 block levels.
    const std::string text = nested_tables(32);
    for (const std::string& input : {text, nested_tables_content_first(32)}) {
        const auto parsed = serde::parse_json(input);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
        const auto from_tree = deserialize_blocks(*parsed);
        ASSERT_TRUE(from_tree.has_value()) << from_tree.error().message();
        EXPECT_EQ(serde::to_json(*from_tree), text);
        const auto from_text = serde::from_json_text<std::vector<Block>>(input);
        ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
        EXPECT_EQ(serde::to_json(*from_text), text);
    }
}

TEST(DocsJsonDepth, InputBeyondTheParsersLimitFailsWithItsError) {
    // Deep enough that the nesting passes the parser's limit whichever way it is counted.
    const int tables = static_cast<int>(serde::ParseOptions{}.max_depth) / 7 + 2;
    for (const std::string& input : {nested_tables(tables), nested_tables_content_first(tables)}) {
        const auto parsed = serde::parse_json(input);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_TRUE(parsed.error().message().starts_with("aninhamento de arrays e objetos fundo demais"))
            << parsed.error().message();
        const auto from_text = serde::from_json_text<std::vector<Block>>(input);
        ASSERT_FALSE(from_text.has_value());
        EXPECT_TRUE(from_text.error().message().starts_with("aninhamento de arrays e objetos fundo demais"))
            << from_text.error().message();
    }
}

}  // namespace
}  // namespace ondrel::docs
