#include "support/run_kelconf.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace {

void DrainInto(int fd, std::string& text, bool& open) {
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
        open = false;
    }
}

}  // namespace

RunResult RunKelconfWith(const std::vector<std::string>& arguments, const std::string& host_folder,
                         std::string_view typed, const std::vector<std::string>& environment) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
        throw std::runtime_error("pipe");
    }
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.rfind("KELCONF_", 0) != 0) {
            env_text.push_back(entry);
        }
    }
    env_text.insert(env_text.end(), environment.begin(), environment.end());

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            ::close(fd);
        }
        if (::chdir(host_folder.c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<char*> argv;
        std::string program = KELCONF_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> args = arguments;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env_text) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

    RunResult result;
    std::size_t written = 0;
    bool in_open = true, out_open = true, err_open = true;
    if (typed.empty()) {
        ::close(in_pipe[1]);
        in_open = false;
    }
    while (out_open || err_open) {
        pollfd fds[3] = {
            {out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
        const nfds_t count = in_open ? 3 : 2;
        if (!out_open)
            fds[0].fd = -1;
        if (!err_open)
            fds[1].fd = -1;
        if (::poll(fds, count, 20000) <= 0) {
            break;  // a hung program: give up and report what it wrote
        }
        if (fds[0].revents != 0)
            DrainInto(out_pipe[0], result.transcript, out_open);
        if (fds[1].revents != 0)
            DrainInto(err_pipe[0], result.errors, err_open);
        if (in_open && fds[2].revents != 0) {
            const ssize_t put = ::write(in_pipe[1], typed.data() + written, typed.size() - written);
            if (put > 0)
                written += static_cast<std::size_t>(put);
            if (put < 0 && errno != EAGAIN && errno != EINTR)
                written = typed.size();
            if (written == typed.size()) {
                ::close(in_pipe[1]);
                in_open = false;
            }
        }
    }
    if (in_open)
        ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    int status = 0;
    if (out_open || err_open) {
        ::kill(pid, SIGKILL);
    }
    ::waitpid(pid, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult RunKelconf(const TempDrive& drive, std::string_view working_directory,
                     std::string_view typed, const RunOptions& options) {
    std::vector<std::string> arguments;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DosView& view = drive.view();
        const DosDrive& mapped = view.drives[static_cast<std::size_t>(letter - 'A')];
        if (mapped.mapped) {
            arguments.push_back("--drive");
            arguments.push_back(std::string(1, letter) + "=" + mapped.root.string());
        }
    }
    if (!options.path_variable.empty()) {
        arguments.push_back("--path");
        arguments.push_back(options.path_variable);
    }
    arguments.insert(arguments.end(), options.extra_arguments.begin(),
                     options.extra_arguments.end());
    return RunKelconfWith(arguments, drive.Host(working_directory).string(), typed);
}
