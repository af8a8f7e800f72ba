#pragma once

#include <string>

// The home folder of a user of the host ("~user"); empty when there is no such user.
std::string HomeFolderOfUser(const std::string& user);

// The folder where programs keep their settings for the running user on this host
// (LOCALAPPDATA on Windows); empty on hosts without one.
std::string LocalApplicationDataFolder();
