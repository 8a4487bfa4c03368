#include "platform/state_registry.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::platform {
namespace {

struct DataDir {
    std::string path;
};

TEST(StateRegistry, FirstRegistrationWinsAndLookupIsByType) {
    StateRegistry registry;
    EXPECT_EQ(registry.try_get<DataDir>(), nullptr);
    EXPECT_TRUE(registry.emplace<DataDir>(DataDir{"/a"}));
    DataDir* first = registry.try_get<DataDir>();
    EXPECT_FALSE(registry.emplace<DataDir>(DataDir{"/b"}));
    EXPECT_EQ(registry.try_get<DataDir>(), first) << "never replaced: pointers stay valid";
    EXPECT_EQ(first->path, "/a");
    EXPECT_EQ(registry.try_get<std::string>(), nullptr) << "types do not mix";
}

TEST(StateRegistry, ReadableFromManyThreadsWhileOthersRegister) {
    StateRegistry registry;
    registry.emplace<int>(42);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                const int* v = registry.try_get<int>();
                if (v == nullptr || *v != 42) ++wrong;
            }
        });
    }
    registry.emplace<DataDir>(DataDir{"/x"});
    registry.emplace<double>(1.5);
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(registry.has<double>());
}

}  // namespace
}  // namespace ondrel::platform
