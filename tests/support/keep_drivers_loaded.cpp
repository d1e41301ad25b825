// Tests that draw with GL, and the leak checker. The GL driver libraries are loaded at run time and
// unloaded before the process ends, which leaves the leak checker unable to say whose
// allocations it finds there (tests/lsan.supp names those libraries). Loading them once more,
// never to be unloaded, keeps them named.
//
// The leak checker also walks every thread's dynamically allocated TLS, and on a loaded machine,
// with the driver's and SDL's threads just gone, it has read a torn record and crashed ("Tracer
// caught signal 11") after every test had passed. Here it leaves thread-local storage out of
// its scan: nothing of ours is held only there, and what the dynamic loader keeps there is
// suppressed by name.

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

// Read by the sanitizer runtime at start-up, before LSAN_OPTIONS, which still wins flag by flag.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}

// libssl sets up a per-thread error record when it is loaded; with thread-local storage left
// out of the scan, that record reads as leaked. The configuration cipher's own use of the
// library is checked without this by the ad layer's tests.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libcrypto.so\n";
}
