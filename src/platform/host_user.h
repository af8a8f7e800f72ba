#pragma once

#include <string>

// The home folder of a user of the host ("~user"); empty when there is no such user.
std::string HomeFolderOfUser(const std::string& user);
