// https is checked for real: a server with a certificate nobody vouches for, or one issued
// for another host, is refused; trusting the certificate explicitly lets the request through.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <thread>

#include "platform/device/web_fetch.hpp"
#include "test_support.hpp"

namespace device {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both members are move-only, so the struct is handed on by move or by reference and each OpenSSL
// object is freed exactly once.
struct SelfSigned {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> cert{nullptr, X509_free};
};

SelfSigned make_certificate(const char* subject_alt_name) {
    SelfSigned out;
    out.key.reset(EVP_EC_gen("P-256"));
    out.cert.reset(X509_new());
    X509* x = out.cert.get();
    // The stored version counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Offsets are seconds from now, so the certificate is valid from an hour ago to an hour ahead
    // and expiry cannot be why a case fails.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, out.key.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("adgame test"), -1, -1, 0);
    // Issuer equals subject, which together with CA:TRUE and keyCertSign below lets the
    // certificate act as its own trust root.
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_subject_alt_name, subject_alt_name},
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy, so the local extension still has to be freed.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    X509_sign(x, out.key.get(), EVP_sha256());
    return out;
}

void write_pem(const SelfSigned& c, const fs::path& file) {
    BIO* bio = BIO_new_file(file.c_str(), "w");
    PEM_write_bio_X509(bio, c.cert.get());
    BIO_free(bio);
}

class TlsServer {
  public:
    explicit TlsServer(const SelfSigned& c) : server_(c.cert.get(), c.key.get()) {
        server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure hello", "text/plain");
        });
        // Binding before the thread starts makes the port known to url() and lets two servers run
        // side by side.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        test::wait_until([this] { return server_.is_running(); });
    }
    // stop() makes the listening call return; without it join() would block, and destroying an
    // unjoined thread ends the process.
    ~TlsServer() {
        server_.stop();
        thread_.join();
    }
    bool valid() const { return server_.is_valid() && port_ > 0; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

TEST(WebFetchTls, CertificateAndHostAreChecked) {
    test::TempDir dir;
    const SelfSigned for_this_host = make_certificate("IP:127.0.0.1");
    const SelfSigned for_other_host = make_certificate("DNS:game.example");
    write_pem(for_this_host, dir / "this.pem");
    write_pem(for_other_host, dir / "other.pem");
    TlsServer this_host(for_this_host), other_host(for_other_host);
    ASSERT_TRUE(this_host.valid());
    ASSERT_TRUE(other_host.valid());

    struct Case {
        const char* name;
        std::string url;
        std::string ca_file;
        bool ok;
    };
    const Case cases[] = {
        {"unknown issuer", this_host.url(), "", false},
        {"trusted", this_host.url(), (dir / "this.pem").string(), true},
        {"trusted but for another host", other_host.url(), (dir / "other.pem").string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FetchOptions options;
        options.ca_file = c.ca_file;
        // Shorter than the 3000 ms wait below, so a stalled request can report its own timeout
        // first.
        options.total_timeout = 2s;
        WebFetch fetch(dir.path(), options);
        auto r = fetch.get(c.url);
        ASSERT_TRUE(test::wait_until(
            [&] {
                fetch.poll();
                return r->done();
            },
            3000ms));
        EXPECT_EQ(r->ok(), c.ok) << r->error();
        if (c.ok) {
            EXPECT_EQ(r->text(), "secure hello");
        } else {
            // Searching backwards from position 0 makes this a prefix test.
            EXPECT_EQ(r->error().rfind("certificate check failed", 0), 0u) << r->error();
            EXPECT_TRUE(r->bytes().empty());
        }
    }
}

}  // namespace
}  // namespace device
