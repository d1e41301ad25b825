// Runs the built adconfig binary on real files in a scratch folder, the way a developer would.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ads/config/string_cipher.hpp"
#include "tests/apps/adconfig/run_adconfig.hpp"

namespace {

namespace fs = std::filesystem;

// Every test works in its own scratch folder, which starts with one plain document, and runs the
// binary as a separate process. run() hands over arguments, a pass phrase and a file for standard
// input, and returns the exit status with both captured output streams. The tests then compare
// these and the files left in the folder with what they expect, in places using the cipher library
// directly to seal or open a document. Across the commands, 0 means success, 1 a document or file
// that cannot be processed, and 2 a wrong command line or an unusable pass phrase.
constexpr const char* kCliPass = "Qx7-cli-Phrase-e2e";
// Opens document-1.b64 of the shared vectors, whose plain text is document-1.xml.
constexpr const char* kVectorPass = "Vector1Pass2026";

using adconfigtest::Outcome;
using adconfigtest::read_file;

void write_bytes(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // binary is started on it.
    std::ofstream(path, std::ios::binary) << bytes;
}

class AdconfigCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // finished name is read back from the same string.
        std::string tmpl = (fs::temp_directory_path() / "adconfig-test-XXXXXX").string();
        // A failure here skips the test body but not TearDown, which then finds dir_ still empty.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        plain_ = read_file(fs::path(ADGAME_VECTORS_DIR) / "document-1.xml");
        write_bytes(dir_ / "plain.xml", plain_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const char* name) const { return dir_ / name; }

    // A null pass leaves the variable unset, which differs from an empty one. Standard input
    // defaults to /dev/null, so a command that reads it meets the end at once instead of waiting
    // on a terminal.
    Outcome run(const std::vector<std::string>& args, const char* pass,
                const fs::path& stdin_path = "/dev/null") const {
        return adconfigtest::run_adconfig(args, pass, dir_, stdin_path);
    }

    fs::path dir_;
    // The exact bytes of plain.xml, against which decrypted output is compared.
    std::string plain_;
};

TEST_F(AdconfigCli, RoundTripThroughFiles) {
    const Outcome sealed = run({"encrypt", path("plain.xml"), path("sealed.b64")}, kCliPass);
    ASSERT_EQ(sealed.status, 0) << sealed.err;
    EXPECT_EQ(sealed.out, "");
    // The vector is no tidy document: encrypt says what lint finds in it, and seals it anyway.
    std::istringstream findings(sealed.err);
    for (std::string line; std::getline(findings, line);)
        EXPECT_EQ(line.rfind("adconfig encrypt: " + path("plain.xml").string() + ":", 0), 0u)
            << line;
    const std::string document = read_file(path("sealed.b64"));
    // Opened by the library rather than by the binary's decrypt, so that encrypt is judged
    // separately.
    EXPECT_EQ(ads::StringCipher::decrypt(document, kCliPass).text, plain_);

    const Outcome opened = run({"decrypt", path("sealed.b64"), path("opened.xml")}, kCliPass);
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.err, "");
    EXPECT_EQ(read_file(path("opened.xml")), plain_);
}

TEST_F(AdconfigCli, RoundTripThroughStandardStreams) {
    // With no file named, the document comes from standard input and the result goes to standard
    // output.
    const Outcome sealed = run({"encrypt"}, kCliPass, path("plain.xml"));
    ASSERT_EQ(sealed.status, 0) << sealed.err;
    write_bytes(path("sealed.b64"), sealed.out);

    // "-" names the standard streams explicitly.
    const Outcome opened = run({"decrypt", "-", "-"}, kCliPass, path("sealed.b64"));
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out, plain_);
}

TEST_F(AdconfigCli, DecryptsTheSharedDocumentWithAPassPhraseFile) {
    // The line end is not part of the phrase; were it kept, the document would not open.
    write_bytes(path("pass.txt"), std::string(kVectorPass) + "\n");
    // The environment holds a wrong phrase on purpose, so success proves that the file was used.
    // No output is named, so the text arrives on standard output.
    const Outcome opened = run({"decrypt", "--passphrase-file", path("pass.txt"),
                                (fs::path(ADGAME_VECTORS_DIR) / "document-1.b64").string()},
                               "not this one");
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out, plain_) << "the file wins over the environment";
}

TEST_F(AdconfigCli, HelpOnEveryCommand) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"encrypt", "--help"}, {"decrypt", "-h"}}) {
        // Run without a pass phrase: help has to work before one is set up.
        const Outcome help = run(args, nullptr);
        EXPECT_EQ(help.status, 0) << args.front();
        EXPECT_NE(help.out.find("Usage: adconfig"), std::string::npos) << help.out;
    }
    EXPECT_NE(run({"decrypt", "--help"}, nullptr).out.find("ADCONFIG_PASSPHRASE"),
              std::string::npos);
}

struct Failing {
    const char* name;
    std::vector<std::string> args;  // "@x" is the scratch file x
    const char* pass;               // nullptr: variable not set
    int status;
    // Only a fragment that must occur on standard error, so the wording around it is free to
    // change.
    const char* err_part;
};

TEST_F(AdconfigCli, FailuresExitWithTheirStatusAndNeverShowThePassPhrase) {
    // A valid document, so that the cases using it fail for their pass phrase or options and not
    // for their input.
    ASSERT_EQ(run({"encrypt", path("plain.xml"), path("sealed.b64")}, kCliPass).status, 0);
    // The byte 0xFF occurs nowhere in valid UTF-8.
    write_bytes(path("not-utf8.xml"), "<a>\xff</a>");
    write_bytes(path("garbage.b64"), "this is not a document");
    // Nothing is left once the line end is taken off, so this counts as an empty phrase.
    write_bytes(path("empty-pass.txt"), "\n");
    fs::create_directory(path("folder"));
    // A named string, because the table keeps only a pointer into it.
    const std::string wrong_pass = "Wrong-cli-Phrase-e2e";

    // Status 1 is for documents and files, 2 for the command line and the pass phrase. A folder
    // therefore gives 1 as input or output but 2 as pass phrase file. PassPhraseOnCommandLine puts
    // the real phrase among the arguments, where an error message quoting the rejected option
    // would reveal it.
    const Failing cases[] = {
        {"WrongPassPhrase",
         {"decrypt", "@sealed.b64", "@out.xml"},
         wrong_pass.c_str(),
         1,
         "wrong pass phrase"},
        {"NotADocument", {"decrypt", "@garbage.b64", "@out.xml"}, kCliPass, 1, "not valid Base64"},
        {"PlainTextNotUtf8", {"encrypt", "@not-utf8.xml", "@out.xml"}, kCliPass, 1, "UTF-8"},
        {"MissingInput", {"decrypt", "@absent.b64", "@out.xml"}, kCliPass, 1, "absent.b64"},
        {"NoPassPhrase", {"decrypt", "@sealed.b64", "@out.xml"}, nullptr, 2, "no pass phrase"},
        {"EmptyPassPhrase", {"encrypt", "@plain.xml", "@out.xml"}, "", 2, "no pass phrase"},
        {"EmptyPassPhraseFile",
         {"decrypt", "--passphrase-file", "@empty-pass.txt", "@sealed.b64"},
         kCliPass,
         2,
         "is empty"},
        {"AbsentPassPhraseFile",
         {"decrypt", "--passphrase-file", "@nope.txt", "@sealed.b64"},
         kCliPass,
         2,
         "nope.txt"},
        {"PassPhraseOnCommandLine",
         {"decrypt", std::string("--passphrase=") + kCliPass, "@sealed.b64"},
         nullptr,
         2,
         "--passphrase-file"},
        {"InputIsAFolder", {"decrypt", "@folder", "@out.xml"}, kCliPass, 1, "is a directory"},
        {"OutputIsAFolder", {"encrypt", "@plain.xml", "@folder"}, kCliPass, 1, "is a directory"},
        {"PassPhraseFileIsAFolder",
         {"decrypt", "--passphrase-file", "@folder", "@sealed.b64", "@out.xml"},
         kCliPass,
         2,
         "is a directory"},
        {"NoCommand", {}, kCliPass, 2, "subcommand"},
        {"UnknownOption", {"encrypt", "--fast"}, kCliPass, 2, "--fast"},
        {"TooManyFiles", {"decrypt", "@a", "@b", "@c"}, kCliPass, 2, "unexpected"},
    };
    for (const Failing& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            // "@sealed.b64" becomes the full path of sealed.b64 in the scratch folder; anything
            // else is passed on unchanged.
            args.push_back(a.starts_with("@") ? path(a.substr(1).c_str()).string() : a);
        }
        const Outcome r = run(args, c.pass);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        // Both phrases are looked for in every case, whichever was given.
        EXPECT_EQ(r.err.find(kCliPass), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(wrong_pass), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find(kCliPass), std::string::npos);
        // No case may create out.xml, and it is not removed in between, so one leftover would fail
        // the later cases as well.
        EXPECT_FALSE(fs::exists(path("out.xml"))) << "a failed run leaves no output file";
    }
    // lint reports on standard output, one finding per document.
    const Outcome lint = run({"lint", "--plain", path("folder")}, nullptr);
    EXPECT_EQ(lint.status, 1);
    EXPECT_NE(lint.out.find("folder: is a directory"), std::string::npos) << lint.out;
}

}  // namespace

namespace {

// Caps the size of files this process and its children may write, for the span of a scope.
class FileSizeCap {
  public:
    explicit FileSizeCap(rlim_t bytes) {
        // The old limits are kept for the destructor. Only the soft limit is lowered below; with
        // the hard limit untouched, an ordinary process may raise the soft one again.
        getrlimit(RLIMIT_FSIZE, &saved_);
        // An ignored signal stays ignored across exec, so this reaches the binary started within
        // the scope, as the limit does.
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the cap fails (EFBIG) instead of killing
        rlimit cap = saved_;
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

  private:
    rlimit saved_{};
};

// Inputs that never end or never start: a named path must be a regular file of bounded size,
// and standard input is read to a bound. Each of these hung or read without end before.
TEST_F(AdconfigCli, EndlessOrSilentInputsAreRefusedAndNeverHang) {
    ASSERT_EQ(run({"encrypt", path("plain.xml"), path("sealed.b64")}, kCliPass).status, 0);
    // Opening a pipe for reading normally blocks until a writer comes, so the binary has to look
    // at the file type before it reads.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);  // nobody ever writes to it
    write_bytes(path("big.xml"), "");
    // 16 << 20 is 16777216, the largest input accepted; one byte more must be refused.
    fs::resize_file(path("big.xml"), (std::uintmax_t{16} << 20) + 1);  // sparse: costs nothing
    // One byte over the 4096 allowed for a pass phrase file.
    write_bytes(path("long-pass.txt"), std::string(4097, 'p'));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* err_part;
        // Cases that give only four values keep this default; the endless standard input case
        // replaces it.
        const char* stdin_path = "/dev/null";
    };
    const std::string not_regular = "is not a regular file";
    const Case cases[] = {
        {"PassPhraseFromFifo",
         {"decrypt", "--passphrase-file", "@fifo", "@sealed.b64"},
         2,
         not_regular.c_str()},
        {"PassPhraseFromDevZero",
         {"decrypt", "--passphrase-file", "/dev/zero", "@sealed.b64"},
         2,
         not_regular.c_str()},
        {"PassPhraseFileTooLong",
         {"decrypt", "--passphrase-file", "@long-pass.txt", "@sealed.b64"},
         2,
         "larger than the 4096 bytes"},
        {"EncryptFifo", {"encrypt", "@fifo", "@out.xml"}, 1, not_regular.c_str()},
        {"DecryptDevZero", {"decrypt", "/dev/zero", "@out.xml"}, 1, not_regular.c_str()},
        {"EncryptTooLarge", {"encrypt", "@big.xml", "@out.xml"}, 1, "larger than the 16777216"},
        {"EncryptEndlessStandardInput",
         {"encrypt", "-", "@out.xml"},
         1,
         "larger than the 16777216",
         "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(a.starts_with("@") ? path(a.substr(1).c_str()).string() : a);
        const Outcome r = run(args, kCliPass, c.stdin_path);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("out.xml")));
    }
    // lint and inspect fold the reason into their report.
    for (const char* command : {"lint", "inspect"})
        for (const std::string& input : {path("fifo").string(), std::string("/dev/zero")}) {
            // Two commands on two inputs make four runs, and the trace tells which one failed.
            SCOPED_TRACE(std::string(command) + " " + input);
            const Outcome r = command == std::string("lint")
                                  ? run({command, "--plain", input}, nullptr)
                                  : run({command, input}, kCliPass);
            EXPECT_NE(r.status, 0);
            // Both streams are searched together, so the check does not depend on which one a
            // command reports to.
            EXPECT_NE((r.out + r.err).find(not_regular), std::string::npos) << r.out << r.err;
        }
}

TEST_F(AdconfigCli, OutputThatFailsPartWayLeavesTheOldFileAsItWas) {
    // A document larger than the cap: its output cannot be written whole.
    const std::string big = "<Root><!-- " + std::string(64 * 1024, 'x') + " --></Root>";
    // Sealed before the cap is set, because the cap would limit this process's own writes too.
    write_bytes(path("big.b64"), ads::StringCipher::encrypt(big, kCliPass).text);
    write_bytes(path("opened.xml"), "old content");
    // Declared outside the block, so that the result is checked after the limit has been restored.
    Outcome r;
    {
        FileSizeCap cap(16 * 1024);
        r = run({"decrypt", path("big.b64"), path("opened.xml")}, kCliPass);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + path("opened.xml").string()), std::string::npos)
        << r.err;
    // The failed run had already begun writing, so the new content must not have gone straight
    // into the named file.
    EXPECT_EQ(read_file(path("opened.xml")), "old content");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    // Directory order is unspecified. The two dot files are the captured streams of the run; any
    // temporary output file left over would appear as an extra name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".stderr", ".stdout", "big.b64", "opened.xml",
                                               "plain.xml"}))
        << "no partial file is left behind";

    // Without the cap the same run replaces the file, keeping its permissions.
    fs::permissions(path("opened.xml"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(run({"decrypt", path("big.b64"), path("opened.xml")}, kCliPass).status, 0);
    EXPECT_EQ(read_file(path("opened.xml")), big);
    // Owner-only is narrower than what a new file commonly gets, so a replacement that did not
    // carry the permissions over would show here.
    EXPECT_EQ(fs::status(path("opened.xml")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
