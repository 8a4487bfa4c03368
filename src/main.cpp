// Process entry of the lumaro executable: everything happens in ondrel::app::run.
#include <string>
#include <vector>

#include "src/lib.hpp"

int main(int argc, char** argv) { return ondrel::app::run(std::vector<std::string>(argv, argv + argc)); }
