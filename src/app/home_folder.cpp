/*
 * Replaces a leading ~ or ~user with a home folder and keeps the text from the first slash on.
 */
#include "app/home_folder.h"

std::string ExpandHomeFolder(const std::string& written, const std::string& home,
                             const HomeOfUser& home_of_user) {
    if (written.empty() || written.front() != '~') {
        return written;
    }
    const std::size_t slash = written.find('/');
    // In "~ann/x" the slash is at 4, so 3 letters are taken; without one, npos takes the rest.
    const std::string user = written.substr(1, slash == std::string::npos ? slash : slash - 1);
    const std::string user_home =
        user.empty() ? home : (home_of_user ? home_of_user(user) : std::string());
    if (user_home.empty()) {
        return written;
    }
    return user_home + (slash == std::string::npos ? "" : written.substr(slash));
}
