// adconfig: seals, opens and checks the ad configuration documents.

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "apps/adconfig/commands.hpp"

namespace {

constexpr adconfig::Command kCommands[] = {
    {"encrypt", "Seal a plain XML document with a fresh salt and initialisation vector",
     adconfig::setup_encrypt},
    {"decrypt", "Open a sealed document and write its XML", adconfig::setup_decrypt},
    {"inspect",
     "Apply packaged, account and game documents as a device would; print the result as JSON",
     adconfig::setup_inspect},
    {"lint", "Report what a person should fix in documents", adconfig::setup_lint},
};

// CLI11 would echo unexpected arguments back, and a pass phrase typed on the command line by
// mistake would then land on stderr. Name only what looks like an option, cut at any '='.
void report_extras(const std::vector<std::string>& extras) {
    std::string named;
    for (const std::string& arg : extras) {
        if (arg.size() > 1 && arg[0] == '-') {
            named += (named.empty() ? "" : ", ") + arg.substr(0, arg.find('='));
        }
    }
    std::cerr << "adconfig: " << extras.size() << " unexpected argument"
              << (extras.size() == 1 ? "" : "s");
    if (!named.empty()) std::cerr << " (" << named << ")";
    std::cerr << '\n';
    if (named.find("pass") != std::string::npos) {
        std::cerr << "The pass phrase is read only from --passphrase-file or "
                  << adconfig::kPassPhraseVariable << ".\n";
    }
    std::cerr << "Run with --help for more information.\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Seals, opens and checks ad configuration documents."};
    app.name("adconfig");
    app.require_subcommand(1);

    std::vector<std::pair<CLI::App*, adconfig::Runner>> commands;
    for (const adconfig::Command& command : kCommands) {
        CLI::App* sub = app.add_subcommand(command.name, command.summary);
        commands.emplace_back(sub, command.setup(*sub));
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError&) {
        report_extras(app.remaining(true));
        return adconfig::kUsage;
    } catch (const CLI::ParseError& e) {
        // Help is a success; everything else CLI11 rejects is a usage error.
        const int printed = app.exit(e);
        return printed == 0 ? adconfig::kSuccess : adconfig::kUsage;
    }

    for (auto& [sub, run] : commands) {
        if (sub->parsed()) return run();
    }
    return adconfig::kUsage;
}
