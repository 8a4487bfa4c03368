#include "function_table.hpp"

#include "sheets/formula/dispatcher.hpp"
#include "sheets/formula/names.hpp"
#include "sheets/formula/supported_function.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::sheets::formula {
namespace {

// The check answers from the dispatcher's own registration: a name it calls supported must
// evaluate to something other than #NAME?, and a catalogued name it calls unsupported must not
// (its implementation is missing, so the dispatcher answers #NAME?). Arguments are left out, so
// each function stops at its argument count without touching a workbook.
TEST(SupportedFunction, AgreesWithTheDispatcherOverTheWholeCatalogue) {
    for (const CatalogueEntry& entry : function_catalogue()) {
        const std::string name(entry.name);
        const bool supported = is_supported_function(name);
        const EvalResult result = testing::evaluate_file_form(testing::empty_workbook(), name + "()");
        const bool name_error = result && result->is_error() && result->as_error() == ErrorValue::Name;
        EXPECT_EQ(supported, !name_error) << name << " gave " << testing::show(result);
        if (const auto display = en_to_pt_name(entry.name)) {
            EXPECT_EQ(is_supported_function(*display), supported) << *display;
        }
    }
}

TEST(SupportedFunction, PrefixesCaseAndLanguage) {
    struct Case {
        const char* name;
        bool supported;
    };
    const Case cases[] = {
        {"SUM", true},        {"soma", true},          {"SOMA", true},      {"_xlfn.SUM", true},
        {"_XLFN.soma", true}, {"_xlfn.LET", true},     {"lambda", true},    {"_xlpm.LAMBDA", true},
        {"DAYS360", true},    {"dias360", true},       {"MÁXIMOA", true},   {"_xlfn.AGGREGATE", true},
        {"WEBSERVICE", false}, {"CUBEVALUE", false},   {"", false},         {"_xlfn.", false},
        {"SUMX", false},      {"_xlfn.WEBSERVICE", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_supported_function(c.name), c.supported) << c.name;
    // The accented Portuguese name follows its English one, whichever way that one is answered.
    EXPECT_EQ(is_supported_function("MÉDIA"), is_supported_function("AVERAGE"));
    EXPECT_EQ(is_supported_function("XLOOKUP"), find_function("XLOOKUP") != nullptr);
}

}  // namespace
}  // namespace ondrel::sheets::formula
