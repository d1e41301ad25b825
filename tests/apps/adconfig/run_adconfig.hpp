/*
 * Spawns a child process, waits for it to end and returns its exit status with both output streams
 * as strings. run_adconfig first builds the environment and argument arrays, then points
 * descriptors 0, 1 and 2 at files, and calls read_file on the two capture files once the child is
 * gone. Calls that share a scratch_dir also share those capture files, which are truncated at each
 * start, so such calls have to run one after another.
 */
#pragma once
// Runs the built adconfig binary as a developer would: its own environment (with or without
// ADCONFIG_PASSPHRASE), standard input from a file, standard output and error captured.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace adconfigtest {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// pass == nullptr runs without ADCONFIG_PASSPHRASE in the environment at all. The captured
// streams go through files in scratch_dir.
inline Outcome run_adconfig(const std::vector<std::string>& args, const char* pass,
                            const std::filesystem::path& scratch_dir,
                            const std::filesystem::path& stdin_file = "/dev/null") {
    std::vector<std::string> env_store;
    // The 20 compared characters include the equals sign, so a variable whose name merely begins
    // with ADCONFIG_PASSPHRASE is kept.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "ADCONFIG_PASSPHRASE=", 20) != 0) env_store.emplace_back(*e);
    if (pass != nullptr) env_store.push_back(std::string("ADCONFIG_PASSPHRASE=") + pass);
    std::vector<char*> envp;
    // The pointers refer into the strings of env_store, so the store has to be complete by now: a
    // later push_back could reallocate it and leave them dangling.
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> arg_store{ADCONFIG_BINARY};
    arg_store.insert(arg_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : arg_store) argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto out_file = scratch_dir / ".stdout";
    const auto err_file = scratch_dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdin_file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    Outcome result;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, so rc itself goes to
    // strerror.
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
        return result;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child ended by a signal gives -1, which no real exit code (0 to 255) can equal.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = read_file(out_file);
    result.err = read_file(err_file);
    return result;
}

}  // namespace adconfigtest
