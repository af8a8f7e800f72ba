// Preloaded into the program under test (LD_PRELOAD), this library makes one host file call
// fail. KELCONF_TEST_FAULT=function:n:ERRNO (for example write:2:ENOSPC) fails the n-th
// counted call of that function with that errno and says so on standard error. Counted are:
// open and open64 when they create a file (O_CREAT); write, pwrite (pwrite64 too), fsync and
// close on a regular file or a folder (not on a pipe or a terminal); rename and unlink of a
// regular file. A failing close still closes the descriptor, as the host does. Every other
// call passes through unchanged.
//
// The ERRNO CRASH ends the process at once instead, with _exit(kCrashStatus) before the call
// is made, as a crash or a power cut would end it.
//
// KELCONF_TEST_FAULT=function:n:ERRNO:NAME counts only the calls on a path whose last name
// matches the pattern NAME (as fnmatch matches it): the path opened, the path that the
// descriptor was opened with, or either path of a rename. So write:2:ENOSPC:.kelconf-*
// fails the write of the second file that the program makes for itself, however many other
// files it writes.

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct ErrorName {
    const char* name;
    int number;
};

constexpr ErrorName kErrorNames[] = {
    {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO},     {"EACCES", EACCES}, {"EROFS", EROFS},
    {"EMFILE", EMFILE}, {"EFBIG", EFBIG},   {"EPERM", EPERM}, {"CRASH", 0},
};

constexpr int kCrashStatus = 99;

struct Fault {
    char function[16] = {};
    long call = 0;                     // the counted call that fails, from 1
    const ErrorName* error = nullptr;  // none: no call fails
    char name[NAME_MAX + 1] = {};      // the pattern of the last names counted; empty: all
    long seen = 0;                     // counted calls so far
};

Fault fault;

// The last name of the path that each open descriptor was opened with, while it is open.
constexpr int kMostDescriptors = 1024;
char opened_names[kMostDescriptors][NAME_MAX + 1];

__attribute__((constructor)) void ReadFault() {
    const char* text = std::getenv("KELCONF_TEST_FAULT");
    char function[16] = {};
    long call = 0;
    char error_name[16] = {};
    char name[NAME_MAX + 1] = {};
    if (text == nullptr || std::sscanf(text, "%15[a-z0-9]:%ld:%15[A-Z]:%255s", function, &call,
                                       error_name, name) < 3) {
        return;
    }
    for (const ErrorName& error : kErrorNames) {
        if (std::strcmp(error.name, error_name) == 0) {
            std::strcpy(fault.function, function);
            fault.call = call;
            fault.error = &error;
            std::strcpy(fault.name, name);
        }
    }
}

const char* LastNameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? path : slash + 1;
}

// The name that counts for a descriptor: the last name of the path it was opened with.
const char* NameOfDescriptor(int descriptor) {
    return descriptor >= 0 && descriptor < kMostDescriptors ? opened_names[descriptor] : "";
}

void NoteOpened(int descriptor, const char* path) {
    if (descriptor >= 0 && descriptor < kMostDescriptors) {
        std::snprintf(opened_names[descriptor], sizeof opened_names[descriptor], "%s",
                      LastNameOf(path));
    }
}

void NoteClosed(int descriptor) {
    if (descriptor >= 0 && descriptor < kMostDescriptors) {
        opened_names[descriptor][0] = '\0';
    }
}

bool NameCounts(const char* name) {
    return fault.name[0] == '\0' || ::fnmatch(fault.name, name, 0) == 0;
}

template <typename Function>
Function* Real(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

bool Targets(const char* function) {
    return fault.error != nullptr && std::strcmp(fault.function, function) == 0;
}

bool IsFileOrFolder(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 &&
           (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
}

bool IsFileAt(const char* path) {
    struct stat status {};
    return ::lstat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// Counts one call; true when it is the one that fails, which is then reported.
bool FailsNow() {
    if (++fault.seen != fault.call) {
        return false;
    }
    char text[96];
    const int length =
        std::snprintf(text, sizeof text, "kelconf test fault: %s %ld fails with %s\n",
                      fault.function, fault.call, fault.error->name);
    static auto* const real_write = Real<ssize_t(int, const void*, size_t)>("write");
    [[maybe_unused]] const ssize_t reported =
        real_write(STDERR_FILENO, text, static_cast<size_t>(length));
    if (fault.error->number == 0) {
        ::_exit(kCrashStatus);
    }
    return true;
}

int Failure() {
    errno = fault.error->number;
    return -1;
}

mode_t ModeOf(int flags, va_list arguments) {
    const bool has_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return has_mode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

using OpenFunction = int(const char*, int, ...);

// Only an open that creates a file is counted.
int OpenCounted(OpenFunction* real, const char* path, int flags, mode_t mode) {
    if (Targets("open") && (flags & O_CREAT) != 0 && NameCounts(LastNameOf(path)) && FailsNow()) {
        return Failure();
    }
    const int descriptor = real(path, flags, mode);
    NoteOpened(descriptor, path);
    return descriptor;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    static auto* const real = Real<OpenFunction>("open");
    return OpenCounted(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    static auto* const real = Real<OpenFunction>("open64");
    return OpenCounted(real, path, flags, mode);
}

ssize_t write(int descriptor, const void* bytes, size_t count) {
    if (Targets("write") && IsFileOrFolder(descriptor) &&
        NameCounts(NameOfDescriptor(descriptor)) && FailsNow()) {
        return Failure();
    }
    static auto* const real = Real<ssize_t(int, const void*, size_t)>("write");
    return real(descriptor, bytes, count);
}

using PwriteFunction = ssize_t(int, const void*, size_t, off_t);

ssize_t PwriteCounted(const char* name, int descriptor, const void* bytes, size_t count,
                      off_t offset) {
    if (Targets("pwrite") && IsFileOrFolder(descriptor) &&
        NameCounts(NameOfDescriptor(descriptor)) && FailsNow()) {
        return Failure();
    }
    static auto* const real = Real<PwriteFunction>(name);
    return real(descriptor, bytes, count, offset);
}

ssize_t pwrite(int descriptor, const void* bytes, size_t count, off_t offset) {
    return PwriteCounted("pwrite", descriptor, bytes, count, offset);
}

ssize_t pwrite64(int descriptor, const void* bytes, size_t count, off_t offset) {
    return PwriteCounted("pwrite64", descriptor, bytes, count, offset);
}

int unlink(const char* path) noexcept {
    if (Targets("unlink") && IsFileAt(path) && NameCounts(LastNameOf(path)) && FailsNow()) {
        return Failure();
    }
    static auto* const real = Real<int(const char*)>("unlink");
    return real(path);
}

int fsync(int descriptor) {
    if (Targets("fsync") && IsFileOrFolder(descriptor) &&
        NameCounts(NameOfDescriptor(descriptor)) && FailsNow()) {
        return Failure();
    }
    static auto* const real = Real<int(int)>("fsync");
    return real(descriptor);
}

int close(int descriptor) {
    static auto* const real = Real<int(int)>("close");
    const bool fails = Targets("close") && IsFileOrFolder(descriptor) &&
                       NameCounts(NameOfDescriptor(descriptor)) && FailsNow();
    NoteClosed(descriptor);
    if (fails) {
        real(descriptor);
        return Failure();
    }
    return real(descriptor);
}

int rename(const char* old_path, const char* new_path) noexcept {
    const bool named = NameCounts(LastNameOf(old_path)) || NameCounts(LastNameOf(new_path));
    if (Targets("rename") && IsFileAt(old_path) && named && FailsNow()) {
        return Failure();
    }
    static auto* const real = Real<int(const char*, const char*)>("rename");
    return real(old_path, new_path);
}

}  // extern "C"
