#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "apps/adconfig/commands.hpp"

namespace adconfig {
namespace {

bool isStdio(const std::string& path) {
    return path.empty() || path == "-";
}

}  // namespace

void addFiles(CLI::App& sub, Files& files, const char* inHelp, const char* outHelp) {
    sub.add_option("IN", files.in, inHelp)->type_name("FILE");
    sub.add_option("OUT", files.out, outHelp)->type_name("FILE");
}

void addPassPhraseOption(CLI::App& sub, PassPhraseSource& source) {
    sub.add_option("--passphrase-file", source.file,
                   "Read the pass phrase from this file (trailing line break dropped); "
                   "otherwise it comes from the ADCONFIG_PASSPHRASE environment variable")
        ->type_name("FILE");
}

std::optional<std::string> resolvePassPhrase(const char* command, const PassPhraseSource& source) {
    if (!source.file.empty()) {
        std::ifstream in(source.file, std::ios::binary);
        if (!in) {
            report(command,
                   "cannot open pass phrase file " + source.file + ": " + std::strerror(errno));
            return std::nullopt;
        }
        std::string phrase((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            report(command, "cannot read pass phrase file " + source.file);
            return std::nullopt;
        }
        while (!phrase.empty() && (phrase.back() == '\n' || phrase.back() == '\r')) {
            phrase.pop_back();
        }
        if (phrase.empty()) {
            report(command, "pass phrase file " + source.file + " is empty");
            return std::nullopt;
        }
        return phrase;
    }
    const char* env = std::getenv(kPassPhraseVariable);
    if (env == nullptr || *env == '\0') {
        report(command, std::string("no pass phrase: set ") + kPassPhraseVariable +
                            " or give --passphrase-file");
        return std::nullopt;
    }
    return std::string(env);
}

std::string displayName(const std::string& path, bool isInput) {
    if (!isStdio(path)) return path;
    return isInput ? "standard input" : "standard output";
}

Input readInput(const char* command, const std::string& path) {
    Input input;
    if (isStdio(path)) {
        input.text.assign(std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>());
        if (std::cin.bad()) {
            report(command, "cannot read standard input");
            return input;
        }
        input.ok = true;
        return input;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report(command, "cannot open " + path + ": " + std::strerror(errno));
        return input;
    }
    input.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        report(command, "cannot read " + path);
        return input;
    }
    input.ok = true;
    return input;
}

bool writeOutput(const char* command, const std::string& path, const std::string& bytes) {
    if (isStdio(path)) {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        if (!std::cout) {
            report(command, "cannot write standard output");
            return false;
        }
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        report(command, "cannot create " + path + ": " + std::strerror(errno));
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        report(command, "cannot write " + path);
        return false;
    }
    return true;
}

void report(const char* command, const std::string& what) {
    std::cerr << "adconfig " << command << ": " << what << '\n';
}

}  // namespace adconfig
