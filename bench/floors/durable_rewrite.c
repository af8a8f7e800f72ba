/* The floor of a save: a bare durable rewrite of the given files of one folder. Each is
 * read whole; then each is written into a new file beside it, flushed to disk and renamed
 * over the old one; then the folder is flushed once. Usage: durable_rewrite FOLDER NAME... */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

struct File {
    char path[4096];
    char new_path[4096];
    char* bytes;
    size_t length;
};

static void Require(int done, const char* what) {
    if (!done) {
        perror(what);
        exit(1);
    }
}

static void ReadWhole(struct File* file) {
    const int descriptor = open(file->path, O_RDONLY | O_CLOEXEC);
    struct stat status;
    Require(descriptor >= 0 && fstat(descriptor, &status) == 0, file->path);
    file->length = (size_t)status.st_size;
    file->bytes = malloc(file->length + 1);
    size_t total = 0;
    while (total < file->length) {
        const ssize_t count = read(descriptor, file->bytes + total, file->length - total);
        Require(count > 0, file->path);
        total += (size_t)count;
    }
    close(descriptor);
}

static void WriteBeside(const struct File* file) {
    const int descriptor = open(file->new_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    Require(descriptor >= 0, file->new_path);
    size_t total = 0;
    while (total < file->length) {
        const ssize_t count = write(descriptor, file->bytes + total, file->length - total);
        Require(count > 0, file->new_path);
        total += (size_t)count;
    }
    Require(fsync(descriptor) == 0, file->new_path);
    Require(close(descriptor) == 0, file->new_path);
    Require(rename(file->new_path, file->path) == 0, file->path);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: durable_rewrite FOLDER NAME...\n");
        return 64;
    }
    const int count = argc - 2;
    struct File* files = calloc((size_t)count, sizeof *files);
    for (int i = 0; i < count; ++i) {
        snprintf(files[i].path, sizeof files[i].path, "%s/%s", argv[1], argv[i + 2]);
        snprintf(files[i].new_path, sizeof files[i].new_path, "%s/.%s.new", argv[1], argv[i + 2]);
        ReadWhole(&files[i]);
    }
    for (int i = 0; i < count; ++i) {
        WriteBeside(&files[i]);
    }
    const int folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(folder >= 0 && fsync(folder) == 0 && close(folder) == 0, argv[1]);
    return 0;
}
