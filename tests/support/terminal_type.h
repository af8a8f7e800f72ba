#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// TERM set (or, given nothing, removed) for the life of the object, then given back.
class ScopedTerminalType {
  public:
    explicit ScopedTerminalType(const std::optional<std::string>& term) {
        if (const char* old = std::getenv("TERM")) {
            old_term_ = old;
        }
        Set(term);
    }
    ~ScopedTerminalType() {
        Set(old_term_);
    }
    ScopedTerminalType(const ScopedTerminalType&) = delete;
    ScopedTerminalType& operator=(const ScopedTerminalType&) = delete;

  private:
    static void Set(const std::optional<std::string>& term) {
        if (term) {
            ::setenv("TERM", term->c_str(), 1);
        } else {
            ::unsetenv("TERM");
        }
    }

    std::optional<std::string> old_term_;
};
