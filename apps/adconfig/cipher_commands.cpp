// encrypt and decrypt: the whole document in, the whole result out, and the output file is
// only touched once the work has succeeded, so a failed run never clobbers it.

#include <memory>

#include "ads/config/string_cipher.hpp"
#include "apps/adconfig/commands.hpp"

namespace adconfig {
namespace {

struct CipherArgs {
    Files files;
    PassPhraseSource pass;
};

using Transform = ads::CipherResult (*)(std::string_view text, std::string_view passPhrase);

// Gives the cipher call the exact Transform signature, so run() can take either direction as a
// plain function pointer.
ads::CipherResult encrypt(std::string_view text, std::string_view pass) {
    return ads::StringCipher::Encrypt(text, pass);
}

ads::CipherResult decrypt(std::string_view text, std::string_view pass) {
    return ads::StringCipher::Decrypt(text, pass);
}

// The pass phrase is settled before the input is read, so a missing one ends with kUsage and no
// input consumed; later failures give kFailure. writeOutput() is reached only with a successful
// result.
int run(const char* command, const CipherArgs& args, Transform transform) {
    std::optional<std::string> pass = resolvePassPhrase(command, args.pass);
    if (!pass) return kUsage;
    Input input = readInput(command, args.files.in);
    if (!input.ok) return kFailure;
    const ads::CipherResult result = transform(input.text, *pass);
    if (!result.ok) {
        report(command, displayName(args.files.in, true) + ": " + result.error);
        return kFailure;
    }
    return writeOutput(command, args.files.out, result.text) ? kSuccess : kFailure;
}

Runner setup(CLI::App& sub, const char* command, const char* inHelp, const char* outHelp,
             Transform transform) {
    // Shared because the options registered below fill these fields when the command line is
    // parsed, after this function has returned; the Runner's copy of the pointer keeps them alive
    // until the command runs.
    auto args = std::make_shared<CipherArgs>();
    addFiles(sub, args->files, inHelp, outHelp);
    addPassPhraseOption(sub, args->pass);
    // command is captured as a bare pointer and must outlive the Runner, which the string literals
    // passed by setupEncrypt() and setupDecrypt() do.
    return [args, command, transform] { return run(command, *args, transform); };
}

}  // namespace

Runner setupEncrypt(CLI::App& sub) {
    return setup(sub, "encrypt", "Plain XML document (UTF-8); standard input if absent or -",
                 "Sealed document; standard output if absent or -", encrypt);
}

Runner setupDecrypt(CLI::App& sub) {
    return setup(sub, "decrypt", "Sealed document; standard input if absent or -",
                 "Plain XML document; standard output if absent or -", decrypt);
}

}  // namespace adconfig
