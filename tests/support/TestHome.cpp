// Linked into every test program. What the program keeps between runs (the
// recent albums, recovery copies) lives in the user's configuration and
// data folders; a test run keeps it below the build tree instead, so that
// running the tests never writes the developer's own. Programs a test
// starts inherit the same folders. A test that needs a folder of its own
// sets these again for its duration.

#include <cstdlib>
#include <string>
#include <utility>

namespace {

const bool theTestHomeIsSet = [] {
    const char *const home = PAGORA_TEST_HOME;
    for (const auto &[name, folder] : {std::pair{"XDG_CONFIG_HOME", "/config"}, std::pair{"XDG_DATA_HOME", "/data"},
                                       std::pair{"XDG_CACHE_HOME", "/cache"}})
        ::setenv(name, (std::string(home) + folder).c_str(), 1);
    return true;
}();

} // namespace
