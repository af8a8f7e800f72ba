/* Runs two sides side by side as whole processes, in pairs, and prints the median of each
 * side's wall time, the median of the pairs' ratios (side A over side B) and the median of
 * each side's peak resident set. A side is one command or several run one after another,
 * their times added and their peaks the largest. Each pair runs its sides in turn, the
 * order swapped from one pair to the next, so that both meet the same disk and caches.
 *
 *   paired_runs PAIRS SIDE_A --- SIDE_B
 *   SIDE:    COMMAND [+++ COMMAND]...
 *   COMMAND: [<INPUT] [@FOLDER] PROGRAM ARGUMENT...
 *
 * A command reads INPUT (else /dev/null), runs in FOLDER (else here), and writes to
 * /dev/null; its standard error is shown only when it fails, which stops the run. One run
 * of each side before the pairs warms the caches. Prints one line:
 *   a_ms=... b_ms=... ratio=... a_kib=... b_kib=...
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

struct Command {
    const char* input;
    const char* folder;
    char** argv; /* ends with NULL */
};

struct Side {
    struct Command commands[8];
    int count;
};

struct Measure {
    double milliseconds;
    long peak_kib;
};

static int errors_file = -1;

static void Fail(const char* what) {
    perror(what);
    exit(2);
}

/* Splits argv[from..to) at "+++" into the commands of a side, cutting the tokens in place;
 * argv[to] is NULL. */
static struct Side ParseSide(char** argv, int from, int to) {
    struct Side side = {.count = 0};
    int start = from;
    for (int i = from; i <= to; ++i) {
        if (i < to && strcmp(argv[i], "+++") != 0) {
            continue;
        }
        if (side.count == 8 || start == i) {
            fprintf(stderr, "paired_runs: a side has an empty or a ninth command\n");
            exit(64);
        }
        struct Command* command = &side.commands[side.count++];
        command->input = "/dev/null";
        command->folder = NULL;
        int first = start;
        while (first < i && (argv[first][0] == '<' || argv[first][0] == '@')) {
            if (argv[first][0] == '<') {
                command->input = argv[first] + 1;
            } else {
                command->folder = argv[first] + 1;
            }
            ++first;
        }
        if (first == i) {
            fprintf(stderr, "paired_runs: a command names no program\n");
            exit(64);
        }
        if (i < to) {
            argv[i] = NULL; /* the side's last command ends at its own NULL */
        }
        command->argv = &argv[first];
        start = i + 1;
    }
    return side;
}

static double Milliseconds(const struct timespec* from, const struct timespec* to) {
    return (double)(to->tv_sec - from->tv_sec) * 1e3 + (double)(to->tv_nsec - from->tv_nsec) / 1e6;
}

static void ShowErrorsAndStop(const struct Command* command, int status) {
    fprintf(stderr, "paired_runs: %s ended with status %d:\n", command->argv[0],
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    char buffer[4096];
    ssize_t count;
    lseek(errors_file, 0, SEEK_SET);
    while ((count = read(errors_file, buffer, sizeof buffer)) > 0) {
        fwrite(buffer, 1, (size_t)count, stderr);
    }
    exit(1);
}

static struct Measure RunCommand(const struct Command* command) {
    if (ftruncate(errors_file, 0) != 0 || lseek(errors_file, 0, SEEK_SET) != 0) {
        Fail("errors file");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, command->input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors_file, 2);
    if (command->folder != NULL) {
        posix_spawn_file_actions_addchdir_np(&actions, command->folder);
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child;
    if (posix_spawn(&child, command->argv[0], &actions, NULL, command->argv, environ) != 0) {
        Fail(command->argv[0]);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) {
        Fail("wait4");
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ShowErrorsAndStop(command, status);
    }
    return (struct Measure){.milliseconds = Milliseconds(&start, &end),
                            .peak_kib = usage.ru_maxrss};
}

static struct Measure RunSide(const struct Side* side) {
    struct Measure total = {.milliseconds = 0, .peak_kib = 0};
    for (int i = 0; i < side->count; ++i) {
        const struct Measure one = RunCommand(&side->commands[i]);
        total.milliseconds += one.milliseconds;
        if (one.peak_kib > total.peak_kib) {
            total.peak_kib = one.peak_kib;
        }
    }
    return total;
}

static int CompareDoubles(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double Median(double* values, int count) {
    qsort(values, (size_t)count, sizeof *values, CompareDoubles);
    return count % 2 == 1 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
    int split = 0;
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "---") == 0) {
            split = i;
        }
    }
    const int pairs = argc > 1 ? atoi(argv[1]) : 0;
    if (argc < 5 || pairs < 1 || split <= 2 || split >= argc - 1) {
        fprintf(stderr, "usage: paired_runs PAIRS SIDE_A --- SIDE_B\n");
        return 64;
    }
    argv[split] = NULL;
    const struct Side a = ParseSide(argv, 2, split);
    const struct Side b = ParseSide(argv, split + 1, argc);

    char errors_name[] = "/tmp/paired_runs_errors.XXXXXX";
    errors_file = mkstemp(errors_name);
    if (errors_file < 0) {
        Fail("mkstemp");
    }
    unlink(errors_name);

    RunSide(&a);
    RunSide(&b);
    double* a_ms = calloc((size_t)pairs, sizeof(double));
    double* b_ms = calloc((size_t)pairs, sizeof(double));
    double* ratios = calloc((size_t)pairs, sizeof(double));
    double* a_kib = calloc((size_t)pairs, sizeof(double));
    double* b_kib = calloc((size_t)pairs, sizeof(double));
    for (int i = 0; i < pairs; ++i) {
        struct Measure measure_a, measure_b;
        if (i % 2 == 0) {
            measure_a = RunSide(&a);
            measure_b = RunSide(&b);
        } else {
            measure_b = RunSide(&b);
            measure_a = RunSide(&a);
        }
        a_ms[i] = measure_a.milliseconds;
        b_ms[i] = measure_b.milliseconds;
        ratios[i] = measure_a.milliseconds / measure_b.milliseconds;
        a_kib[i] = (double)measure_a.peak_kib;
        b_kib[i] = (double)measure_b.peak_kib;
    }
    printf("a_ms=%.3f b_ms=%.3f ratio=%.3f a_kib=%.0f b_kib=%.0f\n", Median(a_ms, pairs),
           Median(b_ms, pairs), Median(ratios, pairs), Median(a_kib, pairs), Median(b_kib, pairs));
    return 0;
}
