#include "process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex running;
std::set<pid_t> children;
bool stopping = false;

} // namespace

int Process::run(const std::vector<std::string>& args, const std::string& outputFile,
                 const std::string& errorFile)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The panel blocks its stop signals and ignores SIGPIPE; children get the defaults back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int started;
    {
        std::lock_guard lock(running);
        started = stopping ? -1 : posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environ);
        if (started == 0)
            children.insert(pid);
    }
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(running);
        children.erase(pid);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Process::killAll()
{
    std::lock_guard lock(running);
    stopping = true;
    for (const pid_t pid : children)
        ::kill(pid, SIGKILL);
}

bool Process::found(const std::string& program)
{
    return run({"sh", "-c", "command -v \"$0\" >/dev/null", program}) == 0;
}
