#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// g++ says __SANITIZE_ADDRESS__, clang __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KELCONF_ADDRESS_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELCONF_ADDRESS_SANITIZED
#endif
#endif

// The environment that preloads the fault library into the program, so that one host call
// fails ("write:2:ENOSPC"); its calls are counted across the run. KELCONF_FAULT_INJECTION
// is the library's path, defined for the tests that start the program.
inline std::vector<std::string> FaultEnvironment(const std::string& fault) {
    std::vector<std::string> environment = {"LD_PRELOAD=" KELCONF_FAULT_INJECTION,
                                            "KELCONF_TEST_FAULT=" + fault};
#ifdef KELCONF_ADDRESS_SANITIZED
    // A sanitizer runtime linked dynamically (g++) wants to be the first library loaded;
    // the preloaded one needs nothing of it.
    const char* options = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") +
                          ":verify_asan_link_order=0");
#endif
    return environment;
}
