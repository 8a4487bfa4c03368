// Generated rows and formats through both formats: JSON to record to JSON and MessagePack to record
// to MessagePack give the same text and bytes back, and the two forms of one record read back to
// the same record (compared by what each writes). The other records of a sheet and a workbook are
// generated as JSON from their descriptors, once with objects only and once with array forms,
// shuffled keys and the other spellings mixed in.
#include "serde/tests/json_generator.hpp"
#include "sheets/api/cell_window.hpp"
#include "sheets/model/chart.hpp"
#include "sheets/model/cell.hpp"
#include "sheets/model/conditional_format.hpp"
#include "sheets/model/data_source.hpp"
#include "sheets/model/edit_records.hpp"
#include "sheets/model/filter.hpp"
#include "sheets/model/format.hpp"
#include "sheets/model/page.hpp"
#include "sheets/model/pivot.hpp"
#include "sheets/model/sheet.hpp"
#include "sheets/model/table_comment.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/tests/model/serde_cases.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

namespace ondrel::sheets::testing_serde {
namespace {

class Generator {
public:
    explicit Generator(std::uint64_t seed) : rng_(seed) {}

    std::vector<Row> rows(std::size_t count) {
        std::vector<Row> out(count);
        for (Row& row : out) {
            row.cells.resize(below(12));
            for (Cell& cell : row.cells) cell = this->cell();
        }
        return out;
    }

    CellFormat format() {
        CellFormat f;
        f.bold = coin();
        f.italic = coin();
        if (coin()) f.underline = static_cast<UnderlineStyle>(below(4));
        maybe_text(f.color);
        maybe_text(f.bg_color);
        maybe_text(f.align);
        maybe_text(f.num_format);
        maybe_text(f.pattern_type);
        maybe_text(f.font_family);
        if (coin()) f.font_size = finite();
        maybe_text(f.border);
        if (coin()) f.borders = borders();
        maybe_text(f.valign);
        f.wrap_text = coin();
        if (coin()) f.text_rotation = static_cast<std::int16_t>(rng_());
        if (coin()) f.indent = static_cast<std::uint8_t>(rng_());
        f.shrink_to_fit = coin();
        f.strike = coin();
        maybe_text(f.font_scheme);
        f.quote_prefix = coin();
        if (coin()) f.locked = coin();
        if (coin()) f.formula_hidden = coin();
        maybe_text(f.vert_align);
        if (coin()) f.font_family_id = static_cast<std::uint8_t>(rng_());
        if (coin()) f.font_charset = static_cast<std::uint8_t>(rng_());
        maybe_text(f.gradient_fill_xml);
        if (coin()) f.style_xf_id = static_cast<std::uint32_t>(rng_());
        return f;
    }

private:
    Cell cell() {
        Cell c(value());
        if (coin()) c.formula = text();
        switch (below(3)) {
            case 0: break;
            case 1: c.format = make_format_index(static_cast<std::uint32_t>(rng_())); break;
            default: c.format = make_format(format()); break;
        }
        if (below(4) == 0) c.hyperlink_mut() = text();
        if (below(4) == 0) c.array_formula_mut() = ArrayFormula{text()};
        if (below(4) == 0) {
            auto& runs = c.rich_text_mut().emplace();
            runs.resize(below(4));
            for (TextRun& run : runs) run = this->run();
        }
        return c;
    }

    CellValue value() {
        switch (below(6)) {
            case 0: return CellValue::string(text());
            case 1: return CellValue::number(number());
            case 2: return CellValue::boolean(coin());
            case 3: return CellValue::empty();
            case 4: return CellValue::error(text());
            default: return CellValue::datetime(text());
        }
    }

    TextRun run() {
        TextRun r;
        r.text = text();
        r.bold = coin();
        r.italic = coin();
        if (coin()) r.underline = static_cast<UnderlineStyle>(below(4));
        r.strike = coin();
        maybe_text(r.vert_align);
        maybe_text(r.color);
        maybe_text(r.font_family);
        if (coin()) r.font_size = finite();
        return r;
    }

    CellBorders borders() {
        CellBorders b;
        for (auto* edge : {&b.top, &b.right, &b.bottom, &b.left, &b.diagonal}) {
            if (!coin()) continue;
            edge->emplace().style = text();
            maybe_text((*edge)->color);
        }
        b.diagonal_up = coin();
        b.diagonal_down = coin();
        return b;
    }

    // Any double, the ones no JSON number can carry included.
    double number() {
        switch (below(8)) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return coin() ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
            case 2: return coin() ? 0.0 : -0.0;
            case 3: return static_cast<double>(static_cast<std::int64_t>(rng_()) >> below(64));
            default: return finite();
        }
    }

    // A finite double from random bits: subnormals and the extremes of the range come up too.
    double finite() {
        for (;;) {
            const double d = std::bit_cast<double>(rng_());
            if (std::isfinite(d)) return d;
        }
    }

    // Texts with the characters that escaping and UTF-8 lengths depend on.
    std::string text() {
        static constexpr const char* kPieces[] = {"a", "Z", "0", " ", "\"", "\\", "/", "\n", "\t", "\x01", "\x1f",
                                                  "\x7f", "é", "€", "\xF0\x9D\x84\x9E", "=SOMA(A1:B2)", "#N/A"};
        std::string out;
        const std::size_t n = below(3) == 0 ? below(40) : below(6);
        for (std::size_t i = 0; i < n; ++i) out += kPieces[below(std::size(kPieces))];
        return out;
    }

    void maybe_text(std::optional<std::string>& field) {
        if (coin()) field = text();
    }
    bool coin() { return (rng_() & 1) != 0; }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

    std::mt19937_64 rng_;
};

// Writes, reads back and writes again in each format; the record read from one form writes the
// other form unchanged.
template <class T>
void check_round_trips(const T& value) {
    const std::string json = serde::to_json(value);
    const std::vector<std::uint8_t> wire = serde::to_msgpack(value);

    const auto from_text = serde::from_json_text<T>(json);
    ASSERT_TRUE(from_text.has_value()) << from_text.error().message();
    EXPECT_EQ(serde::to_json(*from_text), json);

    const auto parsed = serde::parse_json(json);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    const auto from_value = serde::from_json<T>(*parsed);
    ASSERT_TRUE(from_value.has_value()) << from_value.error().message();
    EXPECT_EQ(serde::to_json(*from_value), json);

    const auto from_bytes = serde::from_msgpack<T>(wire);
    ASSERT_TRUE(from_bytes.has_value()) << from_bytes.error().message();
    EXPECT_TRUE(serde::to_msgpack(*from_bytes) == wire);

    EXPECT_TRUE(serde::to_msgpack(*from_text) == wire);
    EXPECT_EQ(serde::to_json(*from_bytes), json);
}

TEST(SerdeRoundTrip, GeneratedRows) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Generator g(seed);
        check_round_trips(g.rows(30));
    }
}

TEST(SerdeRoundTrip, GeneratedRowAndColumnFormats) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Generator g(seed);
        std::unordered_map<std::uint32_t, CellFormat> row_formats;
        std::vector<ColumnFormatRange> column_formats;
        for (std::uint32_t i = 0; i < 10; ++i) {
            row_formats[i * 7919] = g.format();
            column_formats.push_back(ColumnFormatRange{i, i * 3, g.format()});
        }
        check_round_trips(row_formats);
        check_round_trips(column_formats);
    }
}

// One value spelt twice from the same content: as objects in declaration order and in every form
// the descriptors accept. Both spellings read (from text and from a parsed tree) to one record,
// which then survives both round trips.
template <class T>
void check_generated(std::uint64_t seed) {
    using serde::testing_support::JsonGenerator;
    const serde::Codec& codec = serde::codec_of<T>();
    // Cell values carry their number by a hand-written codec: a few spellings of each kind.
    const std::vector<std::string> cell_values = {
        R"({"type":"number","value":-1.5})", R"(["number",3])",          R"({"value":"NaN","type":"number"})",
        R"({"type":"string","value":"Sul"})", R"(["bool",false])",        R"({"type":"empty"})",
        R"(["empty",null])",                  R"({"type":"error","value":"#N/A"})", R"(["datetime","2026-12-17"])"};
    // A pivot source is told apart by reading (its record count is bounded): both shapes, in
    // object and array form.
    const std::vector<std::string> pivot_sources = {
        R"({"headers":["a"],"records":[[["number",1]],[]]})", R"([["a","b"],[]])",
        R"({"headers":["a"],"rows":2,"columns":[{"values":[["string","x"]],"idx":[0]},null]})",
        R"([[],0,[[[],[]]]])"};
    auto generator = [&](std::uint64_t form_seed, JsonGenerator::Forms forms) {
        JsonGenerator g(seed, form_seed, forms);
        g.with_samples(serde::codec_of<CellValue>(), cell_values);
        g.with_samples(serde::codec_of<OrigemNoFio>(), pivot_sources);
        return g.value(codec);
    };
    const std::string plain = generator(seed, JsonGenerator::Forms::ObjectsOnly);
    const std::string mixed = generator(~seed, JsonGenerator::Forms::Any);
    SCOPED_TRACE(plain);
    SCOPED_TRACE(mixed);

    const auto from_plain = serde::from_json_text<T>(plain);
    ASSERT_TRUE(from_plain.has_value()) << from_plain.error().message();
    const auto from_mixed = serde::from_json_text<T>(mixed);
    ASSERT_TRUE(from_mixed.has_value()) << from_mixed.error().message();
    const std::string written = serde::to_json(*from_plain);
    EXPECT_EQ(serde::to_json(*from_mixed), written);
    EXPECT_EQ(from_tree<T>(mixed), written);
    check_round_trips(*from_mixed);
}

template <class T>
void check_generated_many() {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        check_generated<T>(seed);
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(SerdeRoundTrip, GeneratedConditionalFormatRules) { check_generated_many<std::vector<ConditionalFormatRule>>(); }
TEST(SerdeRoundTrip, GeneratedAutoFilters) { check_generated_many<AutoFilter>(); }
TEST(SerdeRoundTrip, GeneratedSortStates) { check_generated_many<SortState>(); }
TEST(SerdeRoundTrip, GeneratedDataValidations) { check_generated_many<std::vector<DataValidation>>(); }
TEST(SerdeRoundTrip, GeneratedProtection) {
    check_generated_many<SheetProtection>();
    check_generated_many<WorkbookProtection>();
}
TEST(SerdeRoundTrip, GeneratedPageSetups) { check_generated_many<PageSetup>(); }
TEST(SerdeRoundTrip, GeneratedChartsAndDrawings) {
    check_generated_many<std::vector<SheetsChart>>();
    check_generated_many<ChartInsertSpec>();
    check_generated_many<std::vector<SheetDrawingObject>>();
}
TEST(SerdeRoundTrip, GeneratedSparklinesAndTables) {
    check_generated_many<std::vector<Sparkline>>();
    check_generated_many<SparklineSpec>();
    check_generated_many<std::vector<SheetsTable>>();
}
TEST(SerdeRoundTrip, GeneratedIndexMapsAndRuns) {
    check_generated_many<IndexMap<double>>();
    check_generated_many<IndexMap<std::uint8_t>>();
    check_generated_many<IndexMap<bool>>();
    check_generated_many<std::vector<SizeRange>>();
    check_generated_many<std::vector<HiddenRange>>();
}
TEST(SerdeRoundTrip, GeneratedRegions) { check_generated_many<CfRegion>(); }
TEST(SerdeRoundTrip, GeneratedComments) {
    check_generated_many<std::vector<CellComment>>();
    check_generated_many<std::vector<ThreadedComment>>();
    check_generated_many<std::vector<Person>>();
}
TEST(SerdeRoundTrip, GeneratedExternalLinks) { check_generated_many<std::vector<ExternalLink>>(); }
TEST(SerdeRoundTrip, GeneratedPivots) {
    check_generated_many<std::vector<PivotTable>>();
    check_generated_many<PivotUpdateRequest>();
    check_generated_many<PivotUpdateResult>();
}
TEST(SerdeRoundTrip, GeneratedDataTablesAndStyles) {
    check_generated_many<std::vector<DataTable>>();
    check_generated_many<std::vector<CellStyleDef>>();
}
// Whole workbooks: every record family a sheet and a workbook hold, nested as they travel.
TEST(SerdeRoundTrip, GeneratedWorkbooks) {
    check_generated_many<Workbook>();
    check_generated_many<WorkbookPreview>();
    check_generated_many<SheetWindow>();
}
TEST(SerdeRoundTrip, GeneratedQueriesAndSqliteOrigins) {
    check_generated_many<std::vector<ConsultaSalva>>();
    check_generated_many<std::vector<PreviaDeDados>>();
    check_generated_many<OrigemSqlite>();
}
TEST(SerdeRoundTrip, GeneratedEditRecords) {
    check_generated_many<RecomputeResult>();
    check_generated_many<std::vector<AbaParcial>>();
    check_generated_many<IdaDaAuditoria>();
    check_generated_many<IdaDaAvaliacao>();
    check_generated_many<std::vector<DiferencaDaAba>>();
    check_generated_many<CsvImportOptions>();
    check_generated_many<std::vector<SolverConstraintDto>>();
    check_generated_many<ResultadoDeImportacao>();
}

}  // namespace
}  // namespace ondrel::sheets::testing_serde
