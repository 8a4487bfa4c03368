// The heap setting made at start: a large buffer freed and taken again stays mapped, so its
// second use faults no pages in.
#include "core/heap.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

namespace ondrel::core {
namespace {

long minor_faults() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Page faults of one fill of a freshly allocated buffer of `bytes`.
long faults_of_one_use(size_t bytes) {
    const long before = minor_faults();
    auto* buffer = static_cast<char*>(std::malloc(bytes));
    std::memset(buffer, 1, bytes);
    // Keeps the fill from being optimised away with the free.
    volatile char sink = buffer[bytes - 1];
    (void)sink;
    std::free(buffer);
    return minor_faults() - before;
}

TEST(Heap, ReusedLargeBuffersStayMapped) {
    keep_freed_heap_memory();
    for (const size_t bytes : {size_t{256} << 10, size_t{4} << 20, size_t{24} << 20}) {
        SCOPED_TRACE(bytes);
        faults_of_one_use(bytes);  // the first use maps the pages
        const long pages = static_cast<long>(bytes / 4096);
        EXPECT_LT(faults_of_one_use(bytes), pages / 20) << "the buffer went back to the system when freed";
    }
}

}  // namespace
}  // namespace ondrel::core
