// encrypt and decrypt: the whole document in, the whole result out, and the output file is
// only touched once the work has succeeded, so a failed run never clobbers it.

#include <memory>
#include <string>
#include <vector>

#include "ads/config/string_cipher.hpp"
#include "apps/adconfig/commands.hpp"

namespace adconfig {
namespace {

struct CipherArgs {
    Files files;
    PassPhraseSource pass;
    bool strict = false;
    std::string role;
};

using Transform = ads::CipherResult (*)(std::string_view text, std::string_view pass_phrase);

ads::CipherResult encrypt(std::string_view text, std::string_view pass) {
    return ads::StringCipher::encrypt(text, pass);
}

ads::CipherResult decrypt(std::string_view text, std::string_view pass) {
    return ads::StringCipher::decrypt(text, pass);
}

// What lint would say of the document about to be sealed, on stderr: sealing hides the text,
// so this is the last moment a person reads it. False when --strict refuses to seal.
bool lint_before_sealing(const CipherArgs& args, const std::string& text) {
    const std::vector<Finding> findings = lint_text(text, *role_named(args.role));
    const std::string name = display_name(args.files.in, true);
    for (const Finding& f : findings) report("encrypt", format_finding(name, f));
    if (findings.empty() || !args.strict) return true;
    report("encrypt", std::to_string(findings.size()) + " finding" +
                          (findings.size() == 1 ? "" : "s") +
                          "; --strict seals only a document lint finds clean");
    return false;
}

int run(const char* command, const CipherArgs& args, Transform transform) {
    std::optional<std::string> pass = resolve_pass_phrase(command, args.pass);
    if (!pass) return kUsage;
    Input input = read_input(command, args.files.in);
    if (!input.ok) return kFailure;
    if (transform == encrypt && !lint_before_sealing(args, input.text)) return kFailure;
    const ads::CipherResult result = transform(input.text, *pass);
    if (!result.ok) {
        report(command, display_name(args.files.in, true) + ": " + result.error);
        return kFailure;
    }
    return write_output(command, args.files.out, result.text) ? kSuccess : kFailure;
}

Runner setup(CLI::App& sub, const char* command, const char* in_help, const char* out_help,
             Transform transform) {
    auto args = std::make_shared<CipherArgs>();
    add_files(sub, args->files, in_help, out_help);
    add_pass_phrase_option(sub, args->pass);
    if (transform == encrypt) {
        sub.footer(
            "Before sealing, prints on stderr what `adconfig lint` finds in the document; the "
            "document is sealed anyway unless --strict is given.");
        sub.add_flag("--strict", args->strict,
                     "Refuse to seal (exit 1, output untouched) when lint has findings");
        sub.add_option("--role", args->role,
                       "Where the document sits in the loading chain (packaged, account, game), "
                       "for lint's role rules")
            ->check(CLI::IsMember({"packaged", "account", "game"}));
    }
    return [args, command, transform] { return run(command, *args, transform); };
}

}  // namespace

Runner setup_encrypt(CLI::App& sub) {
    return setup(sub, "encrypt", "Plain XML document (UTF-8); standard input if absent or -",
                 "Sealed document; standard output if absent or -", encrypt);
}

Runner setup_decrypt(CLI::App& sub) {
    return setup(sub, "decrypt", "Sealed document; standard input if absent or -",
                 "Plain XML document; standard output if absent or -", decrypt);
}

}  // namespace adconfig
