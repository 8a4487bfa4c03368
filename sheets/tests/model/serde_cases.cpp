#include "sheets/tests/model/serde_cases.hpp"

namespace ondrel::sheets::testing_serde {

TEST_P(Goldens, WritesBothFormsAndReadsThemBack) { GetParam().check(); }

TEST_P(Reads, GivesTheRecordOrTheExactError) { EXPECT_EQ(GetParam().read(GetParam().input), GetParam().expected); }

}  // namespace ondrel::sheets::testing_serde
