// Process entry of the lumaro executable: everything happens in ondrel::app::run.
#include <string>
#include <vector>

#include "core/heap.hpp"
#include "src/lib.hpp"

int main(int argc, char** argv) {
    ondrel::core::keep_freed_heap_memory();
    return ondrel::app::run(std::vector<std::string>(argv, argv + argc));
}
