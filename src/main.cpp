// Process entry of the lumaro executable. Until the application shell stands it only prints its
// name and version, so that the build and the README's run command have something real to start.
#include <cstdio>
#include <cstring>

#include "ondrel_version.hpp"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("%s %s\n", ondrel::kProductName, ondrel::kVersion);
    return 0;
}
