// The GL driver libraries are loaded at run time and unloaded before the process ends, which
// leaves the leak checker unable to say whose allocations it finds there (tests/lsan.supp
// names those libraries). Loading them once more, never to be unloaded, keeps them named.

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

class KeepDriversLoaded : public ::testing::Environment {
  public:
    void SetUp() override {
        for (const char* lib : {"libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KeepDriversLoaded);

}  // namespace
