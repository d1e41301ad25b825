#pragma once
// The adconfig subcommands. Each one is a setup function that declares its options on its own
// CLI11 subcommand and hands back what to run once the command line has parsed; main.cpp lists
// them in one table, so a new command is a setup function here plus one row there.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

namespace adconfig {

enum ExitStatus : int {
    kSuccess = 0,
    kFailure = 1,  // the command ran and the work failed: bad document, unreadable file
    kUsage = 2,    // the command line or the environment is wrong
};

using Runner = std::function<int()>;

struct Command {
    const char* name;
    const char* summary;
    Runner (*setup)(CLI::App& sub);
};

Runner setup_encrypt(CLI::App& sub);
Runner setup_decrypt(CLI::App& sub);
Runner setup_inspect(CLI::App& sub);
Runner setup_lint(CLI::App& sub);

// ---- shared by the commands ----

inline constexpr const char* kPassPhraseVariable = "ADCONFIG_PASSPHRASE";

// Input and output paths; empty or "-" stands for standard input or output.
struct Files {
    std::string in;
    std::string out;
};

void add_files(CLI::App& sub, Files& files, const char* in_help, const char* out_help);

// The pass phrase is never taken from the command line, where other users can read it in the
// process list and it lands in shell history: only a file or the environment.
struct PassPhraseSource {
    std::string file;
};

void add_pass_phrase_option(CLI::App& sub, PassPhraseSource& source);

// The pass phrase, or nullopt after telling the user on stderr why there is none; the caller
// then exits with kUsage.
std::optional<std::string> resolve_pass_phrase(const char* command, const PassPhraseSource& source);

struct Input {
    bool ok = false;
    std::string text;
};

// Whole input as bytes; on failure the reason is already on stderr.
Input read_input(const char* command, const std::string& path);

// Writes the whole output; false after telling why on stderr. A regular file is replaced in
// one step, so a failed write leaves its old content.
bool write_output(const char* command, const std::string& path, const std::string& bytes);

// "adconfig <command>: <what>" on stderr.
void report(const char* command, const std::string& what);

// How a path shows up in messages.
std::string display_name(const std::string& path, bool is_input);

// ---- lint, shared with encrypt ----

struct Finding {
    std::size_t line = 0;  // 0: the document as a whole
    std::string where;     // the attribute or element concerned; may be empty
    std::string what;
};

// Where a document sits in the loading chain; `any` checks only what holds everywhere.
enum class Role { any, packaged, account, game };

// "packaged", "account", "game"; "" is any; nullopt for anything else.
std::optional<Role> role_named(std::string_view name);

// Findings in one decrypted document, by line.
std::vector<Finding> lint_text(const std::string& text, Role role);

// "DOCUMENT[:LINE]: ATTRIBUTE: what is wrong", as lint prints it.
std::string format_finding(const std::string& document, const Finding& f);

// What a document or a pass-phrase file may hold: far more than any real one, and little
// enough that reading it costs nothing.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxPassPhraseFileBytes = 4096;

// Whole file as bytes ("-" or empty: standard input), or the reason it cannot be had
// ("cannot open: ...", "is a directory, not a file", "is not a regular file ...", "is larger
// than ..."). A named path must be a regular file: a FIFO or a device could hang or never end.
// Unlike read_input it reports nothing, since inspect and lint fold the reason into their own
// output.
base::Result<std::string> read_whole_file(const std::string& path,
                                          std::size_t limit = kMaxDocumentBytes);

}  // namespace adconfig
