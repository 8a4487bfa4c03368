// The file-backed hive: keys without regard to letter case, trees deleted with their subkeys only,
// missing keys and values counted as success, and a refused write reported with the operation.
#include <gtest/gtest.h>

#include <vector>

#include "core/tests/temp_dir.hpp"
#include "platform/user_registry.hpp"

namespace ondrel::platform {
namespace {

TEST(FileUserRegistry, KeysValuesAndTrees) {
    ondrel::testing::TempDir dir;
    FileUserRegistry hive(dir / "sub" / "hive.json");
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\.docx", ""), std::nullopt);
    EXPECT_TRUE(hive.apply_registry_op(DeleteValue{"Software\\Nada", "x"}));
    EXPECT_TRUE(hive.apply_registry_op(DeleteTree{"Software\\Nada"}));

    ASSERT_TRUE(hive.apply_registry_op(SetString{"Software\\Classes\\A", "", "a"}));
    ASSERT_TRUE(hive.apply_registry_op(SetString{"Software\\Classes\\A\\shell", "", "open"}));
    ASSERT_TRUE(hive.apply_registry_op(SetString{"Software\\Classes\\AB", "", "ab"}));
    ASSERT_TRUE(hive.apply_registry_op(SetString{"Software\\Classes\\A", "nome", "valor"}));
    EXPECT_EQ(hive.read_user_string("software\\CLASSES\\a", ""), "a");
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A", "nome"), "valor");
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A", "NOME"), std::nullopt);

    ASSERT_TRUE(hive.apply_registry_op(DeleteValue{"Software\\Classes\\A", "nome"}));
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A", "nome"), std::nullopt);
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A", ""), "a");

    ASSERT_TRUE(hive.apply_registry_op(DeleteTree{"Software\\Classes\\a"}));
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A", ""), std::nullopt);
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A\\shell", ""), std::nullopt);
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\AB", ""), "ab");

    // Another reader of the same file sees the changes.
    FileUserRegistry again(dir / "sub" / "hive.json");
    EXPECT_EQ(again.read_user_string("Software\\Classes\\AB", ""), "ab");
}

// A run written at once keeps the order of its operations: a tree deleted in the middle takes what
// was set before it and leaves what is set after it.
TEST(FileUserRegistry, ARunKeepsTheOrderOfItsOperations) {
    ondrel::testing::TempDir dir;
    FileUserRegistry hive(dir / "hive.json");
    const std::vector<RegistryOp> run = {
        SetString{"Software\\Classes\\A\\shell", "", "open"},
        SetString{"Software\\Classes\\A", "x", "1"},
        DeleteTree{"Software\\Classes\\A"},
        SetString{"Software\\Classes\\A", "", "a"},
        SetString{"Software\\Classes\\B", "y", "2"},
        DeleteValue{"Software\\Classes\\B", "y"},
    };
    ASSERT_TRUE(hive.apply_registry_ops(run));
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A\\shell", ""), std::nullopt);
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A", "x"), std::nullopt);
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\A", ""), "a");
    EXPECT_EQ(hive.read_user_string("Software\\Classes\\B", "y"), std::nullopt);
}

TEST(FileUserRegistry, RefusedWriteNamesTheOperation) {
    ondrel::testing::TempDir dir;
    std::filesystem::create_directory(dir / "hive.json");  // a folder where the file should be
    FileUserRegistry hive(dir / "hive.json");
    auto set = hive.apply_registry_op(DeleteTree{"Software\\Classes\\Lumaro.docx"});
    ASSERT_FALSE(set);
    EXPECT_TRUE(set.error().starts_with(R"(registro do usuário recusou DeleteTree { key: "Software\\Classes\\Lumaro.docx" }: )"))
        << set.error();
}

}  // namespace
}  // namespace ondrel::platform
