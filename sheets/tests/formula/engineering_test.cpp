#include "function_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

TEST(Engineering, DecimalToBasesAtTheirLimits) {
    const FunctionCase cases[] = {
        {"DEC2BIN(-1)", "\"1111111111\""},
        {"DEC2BIN(511)", "\"111111111\""},
        {"DEC2BIN(-512)", "\"1000000000\""},
        {"DEC2BIN(512)", "#NUM!"},
        {"DEC2BIN(-513)", "#NUM!"},
        {"DEC2BIN(0)", "\"0\""},
        {"DEC2BIN(5.5, 8)", "\"00000101\""},
        {"DEC2BIN(-5.5)", "\"1111111011\""},  // truncated toward zero: -5
        {"DEC2BIN(3, 0.5)", "\"11\""},        // places below 1 pad nothing
        {"DEC2BIN(3, -4)", "\"11\""},
        {"DEC2BIN(3, 2.9)", "\"11\""},
        {"DEC2BIN(3, 1.9)", "#NUM!"},          // one place cannot hold two digits
        {"DEC2BIN(3, 1E300)", "#NUM!"},        // an absurd width is refused, not allocated
        {"DEC2BIN(1E20)", "#NUM!"},            // saturated, then out of range
        {"DEC2BIN(1/0)", "#DIV/0!"},
        {"DEC2BIN(\"x\")", "#VALUE!"},
        {"DEC2BIN(3, \"x\")", "#VALUE!"},
        {"DEC2BIN()", "#VALUE!"},
        {"DEC2BIN(1, 2, 3)", "#VALUE!"},
        {"DECABIN(2)", "\"10\""},
        {"DEC2OCT(536870911)", "\"3777777777\""},
        {"DEC2OCT(-536870912)", "\"4000000000\""},
        {"DEC2OCT(536870912)", "#NUM!"},
        {"DEC2OCT(-536870913)", "#NUM!"},
        {"DEC2OCT(8, 4)", "\"0010\""},
        {"DEC2HEX(549755813887)", "\"7FFFFFFFFF\""},
        {"DEC2HEX(-549755813888)", "\"8000000000\""},
        {"DEC2HEX(549755813888)", "#NUM!"},
        {"DEC2HEX(-549755813889)", "#NUM!"},
        {"DEC2HEX(255, 1)", "#NUM!"},
        {"DEC2HEX(255, 0)", "\"FF\""},
        {"DEC2HEX(-1, 4)", "\"FFFFFFFFFF\""},  // places ignored for negatives
        {"DEC2HEX(-1, \"x\")", "\"FFFFFFFFFF\""},  // ... and not even read
        {"DECAHEX(255, 4)", "\"00FF\""},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(Engineering, BasesToDecimal) {
    const FunctionCase cases[] = {
        {"BIN2DEC(\"\")", "0"},
        {"BIN2DEC(\" 101 \")", "5"},
        {"BIN2DEC(1111111111)", "-1"},  // a number is read as its digits
        {"BIN2DEC(\"0111111111\")", "511"},
        {"BIN2DEC(\"1000000000\")", "-512"},
        {"BIN2DEC(\"11111111111\")", "#NUM!"},  // eleven digits
        {"BIN2DEC(102)", "#NUM!"},
        {"BIN2DEC(\"1 1\")", "#NUM!"},
        {"BIN2DEC(TRUE)", "#NUM!"},
        {"BIN2DEC(1E20)", "#NUM!"},  // printed in full: 21 digits
        {"BIN2DEC({1,0})", "{1,0}"},
        {"BIN2DEC(#N/A)", "#N/A"},
        {"BIN2DEC(\"1\", 2)", "#VALUE!"},
        {"BINADEC(\"10\")", "2"},
        {"OCT2DEC(\"3777777777\")", "536870911"},
        {"OCT2DEC(\"4000000000\")", "-536870912"},
        {"OCT2DEC(\"7777777777\")", "-1"},
        {"OCT2DEC(\"8\")", "#NUM!"},
        {"HEX2DEC(\"ff\")", "255"},
        {"HEX2DEC(\"7FFFFFFFFF\")", "549755813887"},
        {"HEX2DEC(\"8000000000\")", "-549755813888"},
        {"HEX2DEC(\"FFFFFFFFFF\")", "-1"},
        {"HEX2DEC(\"G\")", "#NUM!"},
        {"HEXADEC(\"a\")", "10"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(Engineering, BetweenBases) {
    const FunctionCase cases[] = {
        {"HEX2BIN(\"1FF\")", "\"111111111\""},
        {"HEX2BIN(\"1FF\", 12)", "\"000111111111\""},
        {"HEX2BIN(\"FFFFFFFE00\")", "\"1000000000\""},
        {"HEX2BIN(\"FFFFFFFE00\", 12)", "\"1000000000\""},  // places ignored for negatives
        {"HEX2BIN(\"200\")", "#NUM!"},                       // 512 exceeds 511
        {"HEX2BIN(\"FFFFFFFDFF\")", "#NUM!"},                // -513
        {"HEX2BIN(\"F\", 3)", "#NUM!"},
        {"OCT2BIN(\"1000\")", "#NUM!"},
        {"OCT2BIN(\"777\")", "\"111111111\""},
        {"OCT2BIN(\"7777777000\")", "\"1000000000\""},
        {"OCT2BIN(\"7777777777\", \"x\")", "#VALUE!"},  // places read before the value is placed
        {"OCT2BIN(\"9\", \"x\")", "#NUM!"},              // ... but after the digits
        {"BIN2OCT(\"1000000000\")", "\"7777777000\""},
        {"BIN2OCT(\"111\", 3)", "\"007\""},
        {"BIN2HEX(\"1111111111\")", "\"FFFFFFFFFF\""},
        {"BIN2HEX(\"11111111\")", "\"FF\""},
        {"OCT2HEX(\"7777777777\")", "\"FFFFFFFFFF\""},
        {"OCT2HEX(\"3777777777\")", "\"1FFFFFFF\""},
        {"HEX2OCT(\"FFE0000000\")", "\"4000000000\""},
        {"HEX2OCT(\"FFDFFFFFFF\")", "#NUM!"},
        {"HEX2OCT(\"1FFFFFFF\")", "\"3777777777\""},
        {"HEX2OCT(\"20000000\")", "#NUM!"},
        {"HEX2OCT()", "#VALUE!"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(Engineering, BitOperations) {
    const FunctionCase cases[] = {
        {"BITAND(5.9, 3)", "1"},
        {"BITOR(5, 3)", "7"},
        {"BITXOR(5, 3)", "6"},
        {"BITXOR(281474976710655, 1)", "281474976710654"},
        {"BITOR(-1, 1)", "#NUM!"},
        {"BITXOR(281474976710656, 1)", "#NUM!"},
        {"BITAND(1, 1E300)", "#NUM!"},
        {"BITAND(1/0, \"x\")", "#DIV/0!"},
        {"BITAND(\"x\", 1/0)", "#VALUE!"},
        {"BITAND(EXP(1000), 1/0)", "#NUM!"},  // not finite: refused before the second is read
        {"BITOR(5)", "#VALUE!"},
        {"BITLSHIFT(1, 53)", "9007199254740992"},
        {"BITLSHIFT(2, 53)", "#NUM!"},
        {"BITLSHIFT(1, 54)", "#NUM!"},
        {"BITLSHIFT(281474976710655, 5)", "9007199254740960"},
        {"BITLSHIFT(281474976710655, 6)", "#NUM!"},
        {"BITLSHIFT(281474976710656, 0)", "#NUM!"},
        {"BITLSHIFT(-1, 1)", "#NUM!"},
        {"BITLSHIFT(5, -1)", "2"},
        {"BITLSHIFT(5.7, 1.9)", "10"},
        {"BITRSHIFT(8, -2)", "32"},
        {"BITRSHIFT(8, 2)", "2"},
        {"BITRSHIFT(281474976710655, 53)", "0"},
        {"BITRSHIFT(1, 54)", "#NUM!"},
        {"BITRSHIFT(1, 1, 1)", "#VALUE!"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(Engineering, ComparisonsAndParity) {
    const FunctionCase cases[] = {
        {"DELTA(5, 5)", "1"},
        {"DELTA(5, 4)", "0"},
        {"DELTA(0)", "1"},
        {"DELTA(5)", "0"},
        {"DELTA(\"x\", 1/0)", "#VALUE!"},
        {"DELTA()", "#VALUE!"},
        {"GESTEP(5, 5)", "1"},
        {"GESTEP(4, 5)", "0"},
        {"GESTEP(-1)", "0"},
        {"GESTEP(0)", "1"},
        {"GESTEP(1, 1/0)", "#DIV/0!"},
        {"ISODD(-3)", "TRUE"},
        {"ISODD(2)", "FALSE"},
        {"ISEVEN(2.9)", "TRUE"},
        {"ISEVEN(-0.5)", "TRUE"},
        {"ISODD(\"abc\")", "#VALUE!"},
        {"ISODD(EXP(1000))", "#NUM!"},
        {"ISODD(1, 2)", "#VALUE!"},
        {"EIMPAR(3)", "TRUE"},
        {"EPAR(3)", "FALSE"},
    };
    check_cases(testing::empty_workbook(), cases);
}

TEST(Engineering, ConvertEveryUnitToItsBase) {
    const struct {
        const char* unit;
        const char* base;
        const char* factor;
    } units[] = {
        {"m", "m", "1"},          {"km", "m", "1000"},    {"cm", "m", "0.01"},      {"mm", "m", "0.001"},
        {"mi", "m", "1609.344"},  {"yd", "m", "0.9144"},  {"ft", "m", "0.3048"},    {"in", "m", "0.0254"},
        {"g", "g", "1"},          {"kg", "g", "1000"},    {"mg", "g", "0.001"},     {"lbm", "g", "453.59237"},
        {"ozm", "g", "28.349523125"},
        {"s", "s", "1"},          {"sec", "s", "1"},      {"mn", "s", "60"},        {"min", "s", "60"},
        {"hr", "s", "3600"},      {"d", "s", "86400"},    {"day", "s", "86400"},    {"yr", "s", "31557600"},
    };
    // Each unit to its base, and the base back in that unit (the factor's reciprocal).
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& u : units) {
        texts.emplace_back(std::string("CONVERT(1, \"") + u.unit + "\", \"" + u.base + "\")", std::string("~") + u.factor);
        texts.emplace_back(std::string("CONVERT(") + u.factor + ", \"" + u.base + "\", \"" + u.unit + "\")", "~1");
    }
    std::vector<FunctionCase> cases;
    for (const auto& [formula, result] : texts) cases.push_back({formula.c_str(), result.c_str()});
    check_cases(testing::empty_workbook(), cases);
}

TEST(Engineering, ConvertTemperaturesAndMismatches) {
    const FunctionCase cases[] = {
        {"CONVERT(1, \"mi\", \"km\")", "~1.609344"},
        {"CONVERT(1, \"hr\", \"mn\")", "60"},
        {"CONVERT(1, \"yr\", \"day\")", "365.25"},
        {"CONVERT(1, \"lbm\", \"ozm\")", "16"},
        {"CONVERTER(12, \"in\", \"ft\")", "~1"},
        {"CONVERT(100, \"C\", \"F\")", "212"},
        {"CONVERT(-40, \"cel\", \"fah\")", "-40"},
        {"CONVERT(32, \"F\", \"C\")", "0"},
        {"CONVERT(212, \"fah\", \"kel\")", "~373.15"},
        {"CONVERT(0, \"K\", \"cel\")", "-273.15"},
        {"CONVERT(300, \"kel\", \"K\")", "300"},
        {"CONVERT(273.15, \"K\", \"F\")", "~32"},
        {"CONVERT(1, \"kg\", \"m\")", "#N/A"},
        {"CONVERT(1, \"KM\", \"m\")", "#N/A"},   // case matters
        {"CONVERT(1, \" m\", \"m\")", "#N/A"},   // not trimmed
        {"CONVERT(1, \"C\", \"m\")", "#N/A"},
        {"CONVERT(1, \"m\", \"c\")", "#N/A"},
        {"CONVERT(1, \"ton\", \"kg\")", "#N/A"},
        {"CONVERT(\"x\", \"m\", \"km\")", "#VALUE!"},
        {"CONVERT(1, #DIV/0!, \"m\")", "#DIV/0!"},
        {"CONVERT(1, {\"m\",\"km\"}, \"m\")", "{1,1000}"},
        {"CONVERT(1, \"m\")", "#VALUE!"},
    };
    check_cases(testing::empty_workbook(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
