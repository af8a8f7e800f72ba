#pragma once

#include <functional>
#include <string>

// The home folder of a user of the host, by name; empty when there is no such user.
using HomeOfUser = std::function<std::string(const std::string& user)>;

// A host folder as written, "~" and "~/DIR" taken from home and "~user/DIR" from that
// user's home, as a shell takes them. One whose home is unknown (home empty, no such
// user, or no home_of_user) stays as written.
std::string ExpandHomeFolder(const std::string& written, const std::string& home,
                             const HomeOfUser& home_of_user);
