#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/host/host_user.h"

namespace {

// A variable of the environment as UTF-8; empty when unset.
std::string EnvironmentVariable(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return std::filesystem::path(value).string();
}

}  // namespace

// The profiles of the users lie side by side, in the folder that holds the running user's.
std::string HomeFolderOfUser(const std::string& user) {
    const std::string own_profile = EnvironmentVariable(L"USERPROFILE");
    if (own_profile.empty() || user.empty()) {
        return {};
    }
    const std::filesystem::path profile =
        std::filesystem::path(own_profile).parent_path() / std::filesystem::path(user);
    std::error_code error;
    return std::filesystem::is_directory(profile, error) ? profile.string() : std::string();
}

std::string LocalApplicationDataFolder() {
    return EnvironmentVariable(L"LOCALAPPDATA");
}
