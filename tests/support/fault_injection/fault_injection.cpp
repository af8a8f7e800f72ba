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
// Three more stand for no error: TERM sends the process SIGTERM before the call, SLEEP waits
// half a second before it, and TOUCH (of a read of a regular file, which is counted for it
// alone) gives the file a new time, as a program writing it meanwhile would; the call is
// then made. The function any counts every counted
// call of every function above, and of link, so any:n:CRASH ends the process at the n-th
// step of whatever it does to its files.
//
// "function:n+:ERRNO" fails the n-th counted call and every one after it, as a file system
// remounted read-only would. KELCONF_TEST_NO_LINKS=1 makes every link fail with EPERM, as
// a file system without hard links does.
//
// KELCONF_TEST_MIRROR=MIRROR=FOLDER makes the names below MIRROR (an empty folder) stand for
// those below FOLDER, as a mirror of FOLDER that vetoes dot names would, as some network
// shares do: a listing (getdents64) leaves out every name that starts with a dot, and stat,
// lstat, open, link, rename, unlink, mkdir and rmdir of such a name fail with ENOENT; stat,
// lstat and fstat give every entry there another device number, and flock there takes a
// lock of its own.
//
// KELCONF_TEST_FAULT=function:n:ERRNO:NAME counts only the calls on a path whose last name
// matches the pattern NAME (as fnmatch matches it): the path opened, the path that the
// descriptor was opened with, or either path of a rename. So write:2:ENOSPC:.kelconf-*
// fails the write of the second file that the program makes for itself, however many other
// files it writes.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/file.h>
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
    {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO},     {"EACCES", EACCES},
    {"EROFS", EROFS},   {"EMFILE", EMFILE}, {"EFBIG", EFBIG}, {"EPERM", EPERM},
    {"CRASH", 0},       {"TERM", -1},       {"SLEEP", -2},    {"TOUCH", -3},
};

constexpr int kCrashStatus = 99;

struct Fault {
    char function[16] = {};
    long call = 0;                     // the counted call that fails, from 1
    const ErrorName* error = nullptr;  // none: no call fails
    char name[NAME_MAX + 1] = {};      // the pattern of the last names counted; empty: all
    long seen = 0;                     // counted calls so far
    bool onwards = false;              // "n+": that call and every one after it fail
};

Fault fault;
bool no_second_names = false;  // KELCONF_TEST_NO_LINKS: link fails with EPERM, as on FAT

// The last name of the path that each open descriptor was opened with, while it is open.
constexpr int kMostDescriptors = 1024;
char opened_names[kMostDescriptors][NAME_MAX + 1];

__attribute__((constructor)) void ReadFault() {
    const char* text = std::getenv("KELCONF_TEST_FAULT");
    char function[16] = {};
    long call = 0;
    char error_name[16] = {};
    char name[NAME_MAX + 1] = {};
    int taken = 0;
    if (text == nullptr || std::sscanf(text, "%15[a-z0-9]:%ld%n", function, &call, &taken) < 2) {
        return;
    }
    const bool onwards = text[taken] == '+';
    if (std::sscanf(text + taken + (onwards ? 1 : 0), ":%15[A-Z]:%255s", error_name, name) < 1) {
        return;
    }
    for (const ErrorName& error : kErrorNames) {
        if (std::strcmp(error.name, error_name) == 0) {
            std::strcpy(fault.function, function);
            fault.call = call;
            fault.error = &error;
            std::strcpy(fault.name, name);
            fault.onwards = onwards;
        }
    }
    no_second_names = std::getenv("KELCONF_TEST_NO_LINKS") != nullptr;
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
    return fault.error != nullptr &&
           (std::strcmp(fault.function, function) == 0 || std::strcmp(fault.function, "any") == 0);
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
    ++fault.seen;
    if (fault.onwards && fault.seen > fault.call) {
        return true;
    }
    if (fault.seen != fault.call) {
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
    if (fault.error->number == -1) {
        ::raise(SIGTERM);
        return false;
    }
    if (fault.error->number == -2) {
        ::usleep(500000);
        return false;
    }
    return true;
}

int Failure() {
    errno = fault.error->number;
    return -1;
}

// --- The mirror that vetoes dot names.

char mirror[PATH_MAX] = {};         // the folder that stands for the mirror; empty: none
char mirror_target[PATH_MAX] = {};  // the folder that it mirrors
bool mirrored_descriptors[kMostDescriptors];
// Listed with getdents64: their close is not counted, as the close inside closedir was not.
bool listed_descriptors[kMostDescriptors];
constexpr dev_t kMirrorDevice = 0x4d4952;  // told apart from any device of the folder

__attribute__((constructor)) void ReadMirror() {
    const char* folders = std::getenv("KELCONF_TEST_MIRROR");
    const char* equals = folders != nullptr ? std::strchr(folders, '=') : nullptr;
    if (equals != nullptr) {
        std::snprintf(mirror, sizeof mirror, "%.*s", static_cast<int>(equals - folders), folders);
        std::snprintf(mirror_target, sizeof mirror_target, "%s", equals + 1);
    }
}

bool UnderMirror(const char* path) {
    const std::size_t length = std::strlen(mirror);
    return length > 0 && std::strncmp(path, mirror, length) == 0 &&
           (path[length] == '\0' || path[length] == '/');
}

// A name below the mirror that starts with a dot, or lies in a folder that does.
bool MirrorHides(const char* path) {
    if (!UnderMirror(path)) {
        return false;
    }
    for (const char* at = path + std::strlen(mirror); *at != '\0'; ++at) {
        if (at[0] == '/' && at[1] == '.' && at[2] != '/' && at[2] != '\0' &&
            !(at[2] == '.' && (at[3] == '/' || at[3] == '\0'))) {
            return true;
        }
    }
    return false;
}

// The name below the mirrored folder that a name below the mirror stands for; any other
// name as it is. Two at a time, for the calls that take two names.
const char* Redirected(const char* path) {
    static thread_local char names[2][PATH_MAX];
    static thread_local int next = 0;
    if (!UnderMirror(path)) {
        return path;
    }
    char* name = names[next];
    next = 1 - next;
    std::snprintf(name, PATH_MAX, "%s%s", mirror_target, path + std::strlen(mirror));
    return name;
}

int Hidden() {
    errno = ENOENT;
    return -1;
}

void NoteMirrored(int descriptor, const char* path) {
    if (descriptor >= 0 && descriptor < kMostDescriptors) {
        mirrored_descriptors[descriptor] = UnderMirror(path);
    }
}

bool IsMirrored(int descriptor) {
    return descriptor >= 0 && descriptor < kMostDescriptors && mirrored_descriptors[descriptor];
}

mode_t ModeOf(int flags, va_list arguments) {
    const bool has_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return has_mode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

using OpenFunction = int(const char*, int, ...);

// Only an open that creates a file is counted.
int OpenCounted(OpenFunction* real, const char* path, int flags, mode_t mode) {
    if (MirrorHides(path)) {
        return Hidden();
    }
    if (Targets("open") && (flags & O_CREAT) != 0 && NameCounts(LastNameOf(path)) && FailsNow()) {
        return Failure();
    }
    const int descriptor = real(Redirected(path), flags, mode);
    NoteOpened(descriptor, path);
    NoteMirrored(descriptor, path);
    return descriptor;
}

using StatFunction = int(const char*, struct stat*);

// A stat or lstat: a name the mirror hides is missing, and every entry under the mirror is
// on a device of its own.
int StatThroughMirror(StatFunction* real, const char* path, struct stat* status) {
    if (MirrorHides(path)) {
        return Hidden();
    }
    const int result = real(Redirected(path), status);
    if (result == 0 && UnderMirror(path)) {
        status->st_dev = kMirrorDevice;
    }
    return result;
}

}  // namespace

extern "C" {

int stat(const char* path, struct stat* status) noexcept {
    static auto* const real = Real<StatFunction>("stat");
    return StatThroughMirror(real, path, status);
}

int lstat(const char* path, struct stat* status) noexcept {
    static auto* const real = Real<StatFunction>("lstat");
    return StatThroughMirror(real, path, status);
}

int fstat(int descriptor, struct stat* status) noexcept {
    static auto* const real = Real<int(int, struct stat*)>("fstat");
    const int result = real(descriptor, status);
    if (result == 0 && IsMirrored(descriptor)) {
        status->st_dev = kMirrorDevice;
    }
    return result;
}

// The entries that a name the mirror hides would be are cut out of what the kernel gave.
ssize_t getdents64(int descriptor, void* entries, size_t size) {
    static auto* const real = Real<ssize_t(int, void*, size_t)>("getdents64");
    if (descriptor >= 0 && descriptor < kMostDescriptors) {
        listed_descriptors[descriptor] = true;
    }
    for (;;) {
        const ssize_t filled = real(descriptor, entries, size);
        if (filled <= 0 || !IsMirrored(descriptor)) {
            return filled;
        }
        char* const bytes = static_cast<char*>(entries);
        ssize_t kept = 0;
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(bytes + at);
            const unsigned short length = entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] != '.' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                std::memmove(bytes + kept, bytes + at, length);
                kept += length;
            }
            at += length;
        }
        if (kept > 0) {
            return kept;  // a buffer of hidden names only is read past, as if it were none
        }
    }
}

int mkdir(const char* path, mode_t mode) noexcept {
    if (MirrorHides(path)) {
        return Hidden();
    }
    static auto* const real = Real<int(const char*, mode_t)>("mkdir");
    return real(Redirected(path), mode);
}

int rmdir(const char* path) noexcept {
    if (MirrorHides(path)) {
        return Hidden();
    }
    static auto* const real = Real<int(const char*)>("rmdir");
    return real(Redirected(path));
}

// The mirror keeps its locks apart from those of the folder it mirrors.
int flock(int descriptor, int operation) noexcept {
    if (IsMirrored(descriptor)) {
        return 0;
    }
    static auto* const real = Real<int(int, int)>("flock");
    return real(descriptor, operation);
}

int link(const char* path, const char* name) noexcept {
    if (MirrorHides(path) || MirrorHides(name)) {
        return Hidden();
    }
    if (no_second_names) {
        errno = EPERM;
        return -1;
    }
    if (Targets("link") && IsFileAt(path) &&
        (NameCounts(LastNameOf(path)) || NameCounts(LastNameOf(name))) && FailsNow()) {
        return Failure();
    }
    static auto* const real = Real<int(const char*, const char*)>("link");
    return real(Redirected(path), Redirected(name));
}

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
    if (MirrorHides(path)) {
        return Hidden();
    }
    if (Targets("unlink") && IsFileAt(path) && NameCounts(LastNameOf(path)) && FailsNow()) {
        return Failure();
    }
    static auto* const real = Real<int(const char*)>("unlink");
    return real(Redirected(path));
}

// TOUCH on a read gives the file a new time first, as another program that writes it while
// kelconf reads it would.
ssize_t read(int descriptor, void* bytes, size_t count) {
    if (Targets("read") && IsFileOrFolder(descriptor) && NameCounts(NameOfDescriptor(descriptor)) &&
        FailsNow()) {
        if (fault.error->number != -3) {
            return Failure();
        }
        const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        ::futimens(descriptor, times);
    }
    static auto* const real = Real<ssize_t(int, void*, size_t)>("read");
    return real(descriptor, bytes, count);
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
    const bool listed =
        descriptor >= 0 && descriptor < kMostDescriptors && listed_descriptors[descriptor];
    const bool fails = Targets("close") && !listed && IsFileOrFolder(descriptor) &&
                       NameCounts(NameOfDescriptor(descriptor)) && FailsNow();
    NoteClosed(descriptor);
    if (descriptor >= 0 && descriptor < kMostDescriptors) {
        mirrored_descriptors[descriptor] = false;
        listed_descriptors[descriptor] = false;
    }
    if (fails) {
        real(descriptor);
        return Failure();
    }
    return real(descriptor);
}

int rename(const char* old_path, const char* new_path) noexcept {
    if (MirrorHides(old_path) || MirrorHides(new_path)) {
        return Hidden();
    }
    const bool named = NameCounts(LastNameOf(old_path)) || NameCounts(LastNameOf(new_path));
    if (Targets("rename") && IsFileAt(old_path) && named && FailsNow()) {
        return Failure();
    }
    static auto* const real = Real<int(const char*, const char*)>("rename");
    return real(Redirected(old_path), Redirected(new_path));
}

}  // extern "C"
