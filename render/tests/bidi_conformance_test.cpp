// Our UAX #9 resolver against the Unicode conformance files shipped by Debian's unicode-data
// (the same Unicode version as the ICU we take the character properties from). The files give
// levels after rule L1, which the resolver leaves to the line layout, so the test applies L1
// before comparing; characters removed by X9 ("x") are not compared.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "render/text/bidi_resolver.hpp"

namespace ondrel::render::bidi {
namespace {

constexpr const char* character_test_file = "/usr/share/unicode/BidiCharacterTest.txt";
constexpr const char* class_test_file = "/usr/share/unicode/BidiTest.txt";

bool is_whitespace_for_l1(BidiClass c) {
    switch (c) {
        case BidiClass::WS:
        case BidiClass::FSI:
        case BidiClass::LRI:
        case BidiClass::RLI:
        case BidiClass::PDI:
        case BidiClass::BN:
        case BidiClass::LRE:
        case BidiClass::LRO:
        case BidiClass::RLE:
        case BidiClass::RLO:
        case BidiClass::PDF: return true;
        default: return false;
    }
}

// L1 over a whole line: separators, and whitespace before them or at the end, go back to the
// paragraph level.
void apply_l1(const std::vector<BidiClass>& classes, std::vector<std::uint8_t>& levels,
              std::uint8_t paragraph_level) {
    bool reset = true;  // the end of the line acts like a separator
    for (std::size_t i = classes.size(); i-- > 0;) {
        if (classes[i] == BidiClass::S || classes[i] == BidiClass::B) {
            levels[i] = paragraph_level;
            reset = true;
        } else if (reset && is_whitespace_for_l1(classes[i])) {
            levels[i] = paragraph_level;
        } else {
            reset = false;
        }
    }
}

// Compares resolved levels with the expected field ("x" for characters removed by X9).
std::string mismatch(const std::vector<std::uint8_t>& levels, const std::string& expected) {
    std::istringstream in(expected);
    std::string token;
    for (std::size_t i = 0; in >> token; ++i) {
        if (i >= levels.size()) return "more expected levels than characters";
        if (token == "x") continue;
        if (std::stoi(token) != levels[i]) {
            return "level " + std::to_string(levels[i]) + " at " + std::to_string(i);
        }
    }
    return {};
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

TEST(BidiConformance, CharacterTest) {
    std::ifstream file(character_test_file);
    ASSERT_TRUE(file) << character_test_file << " is missing: run scripts/install-deps";
    std::size_t cases = 0;
    std::size_t failures = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto fields = split(line, ';');
        ASSERT_GE(fields.size(), 4u) << line;
        std::vector<BidiClass> classes;
        std::vector<Bracket> brackets;
        std::istringstream code_points(fields[0]);
        for (std::string hex; code_points >> hex;) {
            const auto c = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
            classes.push_back(bidi_class(c));
            brackets.push_back(bracket_of(c));
        }
        std::optional<std::uint8_t> direction;
        if (fields[1] == "0") direction = 0;
        if (fields[1] == "1") direction = 1;
        ResolvedLevels resolved = resolve_paragraph(classes, brackets, direction);
        apply_l1(classes, resolved.levels, resolved.paragraph_level);
        ++cases;
        std::string problem = mismatch(resolved.levels, fields[3]);
        if (resolved.paragraph_level != std::stoi(fields[2])) problem = "paragraph level";
        if (!problem.empty() && ++failures <= 10) ADD_FAILURE() << line << ": " << problem;
    }
    EXPECT_EQ(failures, 0u) << "of " << cases;
}

TEST(BidiConformance, ClassSequenceTest) {
    std::ifstream file(class_test_file);
    ASSERT_TRUE(file) << class_test_file << " is missing: run scripts/install-deps";
    const std::map<std::string, BidiClass> names = {
        {"L", BidiClass::L},     {"R", BidiClass::R},     {"AL", BidiClass::AL},
        {"EN", BidiClass::EN},   {"ES", BidiClass::ES},   {"ET", BidiClass::ET},
        {"AN", BidiClass::AN},   {"CS", BidiClass::CS},   {"NSM", BidiClass::NSM},
        {"BN", BidiClass::BN},   {"B", BidiClass::B},     {"S", BidiClass::S},
        {"WS", BidiClass::WS},   {"ON", BidiClass::ON},   {"LRE", BidiClass::LRE},
        {"LRO", BidiClass::LRO}, {"RLE", BidiClass::RLE}, {"RLO", BidiClass::RLO},
        {"PDF", BidiClass::PDF}, {"LRI", BidiClass::LRI}, {"RLI", BidiClass::RLI},
        {"FSI", BidiClass::FSI}, {"PDI", BidiClass::PDI},
    };
    std::string expected_levels;
    std::size_t cases = 0;
    std::size_t failures = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("@Levels:", 0) == 0) {
            expected_levels = line.substr(8);
            continue;
        }
        if (line[0] == '@') continue;
        const auto fields = split(line, ';');
        ASSERT_EQ(fields.size(), 2u) << line;
        std::vector<BidiClass> classes;
        std::istringstream in(fields[0]);
        for (std::string name; in >> name;) classes.push_back(names.at(name));
        const int paragraph_bits = std::stoi(fields[1]);
        const std::optional<std::uint8_t> settings[] = {std::nullopt, 0, 1};
        for (int bit = 0; bit < 3; ++bit) {
            if ((paragraph_bits & (1 << bit)) == 0) continue;
            ResolvedLevels resolved = resolve_paragraph(classes, {}, settings[bit]);
            apply_l1(classes, resolved.levels, resolved.paragraph_level);
            ++cases;
            const std::string problem = mismatch(resolved.levels, expected_levels);
            if (!problem.empty() && ++failures <= 10) {
                ADD_FAILURE() << line << " (paragraph bit " << bit << "): " << problem;
            }
        }
    }
    EXPECT_EQ(failures, 0u) << "of " << cases;
}

}  // namespace
}  // namespace ondrel::render::bidi
