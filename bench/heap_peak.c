/* Preloaded into a program (LD_PRELOAD), this library keeps the peak of the bytes that the
 * program holds from malloc at once, and writes it, in bytes, to the file that
 * HEAP_PEAK_FILE names when the program exits. The program must be single-threaded. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* glibc's own allocator entry points. The wrappers below must call these and not malloc or free,
   which would lead straight back into the wrappers. */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

static size_t held;
static size_t peak;

/* Counts the usable size and not the size asked for, because Given can only learn the usable size
   from the block later and both must move held by the same amount. A NULL from a failed allocation
   passes through uncounted. */
static void* Taken(void* block) {
    if (block != NULL) {
        held += malloc_usable_size(block);
        if (held > peak) {
            peak = held;
        }
    }
    return block;
}

static void Given(void* block) {
    if (block != NULL) {
        held -= malloc_usable_size(block);
    }
}

void* malloc(size_t size) {
    return Taken(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) {
    return Taken(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
    /* The size has to be read before the call, which may free or move the block. */
    const size_t old = block != NULL ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    /* A NULL for a nonzero size means failure: the old block is still held and stays counted. For
       size 0 glibc frees the block and returns NULL, so it is taken off. Growing a block of 104
       usable bytes to 200 moves held by -104, then +200. */
    if (moved != NULL || size == 0) {
        held -= old;
    }
    return Taken(moved);
}

void* memalign(size_t alignment, size_t size) {
    return Taken(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) {
    return Taken(__libc_memalign(alignment, size));
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    void* taken = __libc_memalign(alignment, size);
    /* The error is the return value, and the caller's pointer is left as it was. */
    if (taken == NULL) {
        return ENOMEM;
    }
    *block = Taken(taken);
    return 0;
}

void free(void* block) {
    /* Must come before the release, since the size is read from the block itself. */
    Given(block);
    __libc_free(block);
}

__attribute__((destructor)) static void WritePeak(void) {
    const char* file = getenv("HEAP_PEAK_FILE");
    if (file == NULL) {
        return;
    }
    char text[32];
    const int length = snprintf(text, sizeof text, "%zu\n", peak);
    const int descriptor = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        if (write(descriptor, text, (size_t)length) != length) {
            perror(file);
        }
        close(descriptor);
    }
}
