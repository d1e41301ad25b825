// adconfig lint over documents with many findings, run as a person runs it: the built binary
// on a file. Every unknown attribute is one finding with its line, so the time must grow with
// the size of the document, not with its square. With line numbers found by counting from the
// start of the text for each finding, 20,000 attributes took 3.1 s and 200,000 took 378 s;
// with the index of line starts, 0.09 s and 0.74 s (same machine, optimised build with debug
// information, on a loaded machine).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

// One ADDIDs element with `count` attributes the reading pass does not know, one per line.
std::filesystem::path document(long count) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("bench-lint-" + std::to_string(::getpid()) + "-" + std::to_string(count) + ".xml");
    std::ofstream out(path, std::ios::binary);
    out << "<Root>\n<ADDIDs\n";
    for (long i = 0; i < count; ++i) out << "  Unknown" << i << "=\"v\"\n";
    out << "/>\n</Root>\n";
    return path;
}

int run_lint(const std::filesystem::path& file) {
    std::string binary = ADCONFIG_BINARY, command = "lint", plain = "--plain", name = file;
    char* argv[] = {binary.data(), command.data(), plain.data(), name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_LintUnknownAttributes(benchmark::State& state) {
    const auto file = document(state.range(0));
    for (auto _ : state) {
        if (run_lint(file) != 1) {  // 1: it ran and reported findings
            state.SkipWithError("adconfig lint did not run to its findings");
            break;
        }
    }
    std::filesystem::remove(file);
    state.counters["attributes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LintUnknownAttributes)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
