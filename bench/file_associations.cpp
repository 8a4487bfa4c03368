// File associations on a freedesktop desktop, in temporary XDG folders: associating, listing and
// undoing all 20 supported extensions, beside xdg-mime setting and querying the default of the
// same MIME types (one xdg-mime process per operation, as a script would do it).
//   bench_file_associations [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop_associations.hpp"
#include "src/file_associations.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace ondrel;

struct Desktop {
    Desktop() {
        std::string pattern = (fs::temp_directory_path() / "ondrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        home = pattern;
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (home / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (home / "none").c_str(), 1);
        ::setenv("XDG_CURRENT_DESKTOP", "X-Bench", 1);
        fs::create_directories(home / "data" / "applications");
        fs::create_directories(home / "config");
        for (const std::string& prog_id : app::association_classes()) {
            const std::string ext = prog_id.substr(prog_id.find('.') + 1);
            exts.push_back(ext);
            mimes.insert(std::string(*platform::mime_type_of_extension(ext)));
        }
    }
    ~Desktop() { fs::remove_all(home); }

    platform::DesktopAssociationRegistry registry() const {
        return platform::DesktopAssociationRegistry(home / "registro-do-usuario.json",
                                                    platform::current_desktop_association_folders(),
                                                    app::association_classes());
    }

    fs::path home;
    std::vector<std::string> exts;
    std::set<std::string> mimes;
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

void BM_AssociateListUndoAll(benchmark::State& state) {
    Desktop& d = desktop();
    const fs::path program = "/opt/Ondrel/lumaro";
    for (auto _ : state) {
        auto registry = d.registry();
        for (const std::string& prog_id : app::association_classes()) {
            const std::string ext = prog_id.substr(prog_id.find('.') + 1);
            auto entry = app::set_file_associations(registry, program, ext, prog_id, std::nullopt, true);
            if (!entry || !entry->associated) state.SkipWithError("associação falhou");
        }
        auto listed = app::list_file_associations(true, registry);
        benchmark::DoNotOptimize(listed);
        for (const std::string& prog_id : app::association_classes()) {
            const std::string ext = prog_id.substr(prog_id.find('.') + 1);
            auto entry = app::set_file_associations(registry, program, ext, prog_id, std::nullopt, false);
            if (!entry || entry->associated) state.SkipWithError("desfazer falhou");
        }
    }
}
BENCHMARK(BM_AssociateListUndoAll)->Unit(benchmark::kMillisecond);

int run_quietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

// The same types, set and read back by xdg-mime: one default per MIME type, then a query of each.
void BM_XdgMimeDefaultAndQuery(benchmark::State& state) {
    Desktop& d = desktop();
    for (auto _ : state) {
        for (const std::string& mime : d.mimes) run_quietly({"xdg-mime", "default", "outro-editor.desktop", mime});
        for (const std::string& ext : d.exts) {
            run_quietly({"xdg-mime", "query", "default", std::string(*platform::mime_type_of_extension(ext))});
        }
    }
}
BENCHMARK(BM_XdgMimeDefaultAndQuery)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
