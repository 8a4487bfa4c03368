#pragma once
// Test tables of the model's JSON and MessagePack forms.
//
// A golden row holds one record and its two forms written out by hand: the record must write
// exactly that text and those bytes, and each form must read back to a record that writes them
// again (so the JSON and the MessagePack readers give the same record). Edge rows reuse the
// engine's Case: one input through one reader, shown as the record written back as compact JSON
// or as the exact error text.
#include "serde/serde.hpp"
#include "serde/tests/support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace ondrel::sheets::testing_serde {

using serde::testing_support::bytes;
using serde::testing_support::Case;
using serde::testing_support::from_msgpack_spec;
using serde::testing_support::from_text;
using serde::testing_support::from_tree;
using serde::testing_support::hex;

// A record with a few members set: made<CellFormat>([](auto& f) { f.bold = true; }).
template <class T, class Set>
T made(Set set) {
    T value{};
    set(value);
    return value;
}

struct Golden {
    const char* what;
    std::function<void()> check;
    friend void PrintTo(const Golden& g, std::ostream* os) { *os << g.what; }
};

template <class T, class Make>
Golden golden(const char* what, Make make, std::string json, std::string msgpack) {
    return {what, [make, json, msgpack] {
                const T value = make();
                const auto wire = bytes(msgpack);
                EXPECT_EQ(serde::to_json(value), json);
                EXPECT_EQ(hex(serde::to_msgpack(value)), hex(wire));

                const auto from_text = serde::from_json_text<T>(json);
                ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
                EXPECT_EQ(hex(serde::to_msgpack(*from_text)), hex(wire));
                EXPECT_EQ(from_tree<T>(json), json);

                const auto from_bytes = serde::from_msgpack<T>(wire);
                ASSERT_TRUE(from_bytes.has_value()) << from_bytes.error().message();
                EXPECT_EQ(serde::to_json(*from_bytes), json);
            }};
}

// The JSON form alone, for records whose MessagePack form is fixed elsewhere: the record writes
// exactly that text, and the text read back (from text and from a parsed tree) writes it again.
template <class T, class Make>
Golden golden_json(const char* what, Make make, std::string json) {
    return {what, [make, json] {
                EXPECT_EQ(serde::to_json(make()), json);
                const auto from_text = serde::from_json_text<T>(json);
                ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
                EXPECT_EQ(serde::to_json(*from_text), json);
                EXPECT_EQ(from_tree<T>(json), json);
            }};
}

class Goldens : public testing::TestWithParam<Golden> {};
class Reads : public testing::TestWithParam<Case> {};

}  // namespace ondrel::sheets::testing_serde
