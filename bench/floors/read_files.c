/* The floor of --show: a whole-process read of the given files, each opened, read whole
 * and closed. Usage: read_files FILE... */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static void ReadWhole(const char* path) {
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
        perror(path);
        exit(1);
    }
    char* bytes = malloc((size_t)status.st_size + 1);
    size_t total = 0;
    while (total < (size_t)status.st_size) {
        const ssize_t count = read(descriptor, bytes + total, (size_t)status.st_size - total);
        if (count <= 0) {
            perror(path);
            exit(1);
        }
        total += (size_t)count;
    }
    close(descriptor);
    free(bytes);
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        ReadWhole(argv[i]);
    }
    return 0;
}
