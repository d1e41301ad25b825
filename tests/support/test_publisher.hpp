#pragma once
// The game's own publisher for tests that play the whole game: an in-process server on a free
// port of 127.0.0.1 serving the account and game documents and the promotion pictures of
// content/, and a packaged assets folder whose Data.xml sends the loading chain there. A test
// played this way sees the same answers whatever else listens on this machine (a developer's
// `make run` holds the port the build's own Data.xml names).

#include <filesystem>
#include <string>

#include "local_server.hpp"
#include "scratch.hpp"
#include "sealed_documents.hpp"

namespace testsupport {

class TestPublisher {
  public:
    // Nothing: every address answers 404, so the loading chain ends after Data.xml as it does
    // with no network, but at the same frame each run.
    enum class Serves { Documents, Nothing };

    // The assets folder is made as folder/assets.
    explicit TestPublisher(const std::filesystem::path& folder, Serves serves = Serves::Documents)
        : assets_(folder / "assets") {
        namespace fs = std::filesystem;
        const std::string base = "http://127.0.0.1:" + std::to_string(server_.port());
        if (serves == Serves::Documents) {
            const fs::path published = folder / "publisher";
            write_publisher_folder(published, base);
            for (const auto& entry : fs::recursive_directory_iterator(published))
                if (entry.is_regular_file())
                    server_.serve("/" + fs::relative(entry.path(), published).generic_string(),
                                  read_bytes(entry.path()));
        }
        write_packaged_assets(assets_, base);
    }

    const std::filesystem::path& assets_dir() const { return assets_; }
    LocalServer& server() { return server_; }

  private:
    LocalServer server_;
    std::filesystem::path assets_;
};

// One publisher for the whole test binary, made at first use, with its assets folder.
inline const std::filesystem::path& shared_test_assets() {
    static TempDir folder;
    static TestPublisher publisher(folder.path());
    return publisher.assets_dir();
}

}  // namespace testsupport
