// The effect and sequence scans are single forward passes; they must find exactly the ranges that
// the plain definition gives (a balanced search from every start, restarting one byte later, and
// the last p:seq before every marker), on texts with nesting, stray closes and unclosed elements.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "slides/animation/effect_reader.hpp"
#include "slides/animation/timing_scan.hpp"

namespace ondrel::slides {
namespace {

std::vector<ByteRange> reference_effect_pars(std::string_view timing) {
    std::vector<ByteRange> found;
    for (std::size_t at = timing.find("<p:par>"); at != std::string_view::npos; at = timing.find("<p:par>", at + 1)) {
        const auto length = balanced_block_end(timing.substr(at), "<p:par>", "</p:par>");
        if (!length) break;
        const std::string_view element = timing.substr(at, *length);
        const std::string_view head = element.substr(0, element.find("<p:childTnLst>"));
        if (head.find("presetID=\"") != std::string_view::npos) found.push_back({at, at + *length});
    }
    return found;
}

std::vector<ByteRange> reference_sequences(std::string_view timing) {
    std::vector<ByteRange> found;
    constexpr std::string_view marker = "nodeType=\"interactiveSeq\"";
    for (std::size_t at = timing.find(marker); at != std::string_view::npos; at = timing.find(marker, at + 1)) {
        const std::size_t start = timing.rfind("<p:seq", at);
        if (start == std::string_view::npos) continue;
        if (const auto length = balanced_block_end(timing.substr(start), "<p:seq", "</p:seq>")) {
            found.push_back({start, start + *length});
        }
    }
    return found;
}

// Random timing-like text: nested click groups, effects and interactive sequences, with now and
// then a stray close, an element left open or a marker out of place.
class RandomTiming {
public:
    explicit RandomTiming(std::uint32_t seed) : random_(seed) {}

    std::string next() {
        std::string text;
        const int parts = between(1, 4);
        for (int i = 0; i < parts; ++i) text += element(0);
        return text;
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::string children(int depth) {
        std::string text;
        if (depth > 4) return text;
        for (int i = between(0, 3); i > 0; --i) text += element(depth + 1);
        return text;
    }

    std::string element(int depth) {
        const std::string spid = std::to_string(between(1, 9));
        switch (between(0, 9)) {
            case 0: case 1: case 2:
                return R"(<p:par><p:cTn id="5" presetID=")" + std::to_string(between(0, 30)) +
                       R"(" nodeType="clickEffect"><p:childTnLst><p:cTn id="6" dur="500"/><p:spTgt spid=")" + spid + R"("/>)" +
                       children(depth) + "</p:childTnLst></p:cTn></p:par>";
            case 3: case 4:
                return R"(<p:par><p:cTn id="3"><p:childTnLst>)" + children(depth) + "</p:childTnLst></p:cTn></p:par>";
            case 5: case 6:
                return R"(<p:seq concurrent="1"><p:cTn nodeType="interactiveSeq"><p:stCondLst><p:cond evt="onClick"><p:spTgt spid=")" +
                       spid + R"("/></p:cond></p:stCondLst><p:childTnLst>)" + children(depth) + "</p:childTnLst></p:cTn></p:seq>";
            case 7:
                return "<p:seq>" + children(depth) + "</p:seq>";
            default: {
                static const std::vector<std::string> noise = {"</p:par>", "<p:par>", "</p:seq>", "<p:seq>",
                                                               R"(nodeType="interactiveSeq")", R"(presetID=")", "x"};
                return noise[static_cast<std::size_t>(between(0, static_cast<int>(noise.size()) - 1))];
            }
        }
    }

    std::mt19937 random_;
};

TEST(TimingScanReference, ForwardPassesFindTheSameRanges) {
    RandomTiming timings(93);
    for (int round = 0; round < 4000; ++round) {
        const std::string text = timings.next();
        ASSERT_EQ(find_effect_pars(text), reference_effect_pars(text)) << text;
        ASSERT_EQ(find_interactive_sequences(text), reference_sequences(text)) << text;
        // Each effect's sequence is the first listed one that holds it.
        const auto sequences = reference_sequences(text);
        const auto effects = read_slide_effects(text);
        std::size_t next = 0;
        for (const ByteRange& range : reference_effect_pars(text)) {
            const std::string_view element = std::string_view(text).substr(range.start, range.end - range.start);
            if (!parse_effect_par(element)) continue;
            ASSERT_LT(next, effects.size()) << text;
            const SlideEffect& effect = effects[next++];
            std::optional<ByteRange> holder;
            for (const ByteRange& sequence : sequences) {
                if (sequence.start <= range.start && range.end <= sequence.end) {
                    holder = sequence;
                    break;
                }
            }
            ASSERT_EQ(effect.interactive, holder.has_value()) << text;
            if (holder) {
                const auto expected = interactive_trigger_spid(
                    std::string_view(text).substr(holder->start, holder->end - holder->start));
                ASSERT_EQ(effect.trigger_spid, expected) << text;
            }
        }
        ASSERT_EQ(next, effects.size()) << text;
    }
}

}  // namespace
}  // namespace ondrel::slides
