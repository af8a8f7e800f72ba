/*
 * Looks users up in the password database with getpwnam and reports no local settings folder.
 */
#include <pwd.h>

#include "platform/host/host_user.h"

std::string HomeFolderOfUser(const std::string& user) {
    const passwd* entry = ::getpwnam(user.c_str());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

std::string LocalApplicationDataFolder() {
    return {};
}
