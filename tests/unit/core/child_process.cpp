/*
 * Runs a test body in a forked child and restricts that process, so that crashes, exhausted limits
 * and lost privileges do not touch the test program. runInChild brings back the report through a
 * pipe and the exit code or signal through waitpid. The limits and the change of user apply to the
 * calling process and are hard to undo, so they belong inside the body.
 */
#include "child_process.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <string>

#include <csignal>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vistrel::test {

ChildOutcome runInChild(const std::function<int(std::string& report)>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {-1, 0, "pipe failed"};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {-1, 0, "fork failed"};
    }
    // The alarm ends a body that hangs, by SIGALRM after 60 seconds unless the body changes that.
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be written twice.
    if (pid == 0) {
        ::close(channel[0]);
        ::alarm(60);
        std::string report;
        // Stays 1 when the body throws, so an exception cannot pass for success.
        int code = 1;
        try {
            code = body(report);
        } catch (const std::exception& e) {
            report += std::string("uncaught exception: ") + e.what();
        } catch (...) {
            report += "uncaught exception";
        }
        const char* p = report.data();
        std::size_t left = report.size();
        while (left > 0) {
            const ssize_t n = ::write(channel[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= std::size_t(n);
        }
        ::_exit(code);
    }
    ::close(channel[1]);
    ChildOutcome outcome;
    char buffer[4096];
    ssize_t n;
    // The pipe is emptied before waitpid: a report larger than the pipe's buffer would otherwise
    // block the child in write while the parent waits for it. The end is seen only once every
    // write end is closed, the parent's copy included.
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            outcome.report.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

bool capAddressSpace(std::int64_t headroom) {
    std::ifstream status("/proc/self/status");
    std::string key;
    std::int64_t sizeKb = -1;
    while (status >> key) {
        if (key == "VmSize:") {
            status >> sizeKb;
            break;
        }
    }
    if (sizeKb < 0)
        return false;
    // VmSize is in kB and the headroom in bytes: 1000 kB and 4096 give 1028096.
    const rlim_t limit = rlim_t(sizeKb * 1024 + headroom);
    const rlimit cap{limit, limit};
    return ::setrlimit(RLIMIT_AS, &cap) == 0;
}

bool capCpuSeconds(int seconds) {
    // The soft limit sends SIGXCPU; the hard one, a second later, kills.
    const rlimit cap{rlim_t(seconds), rlim_t(seconds) + 1};
    return ::setrlimit(RLIMIT_CPU, &cap) == 0;
}

long nobodyUid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? long(pw->pw_uid) : -1;
}

long nobodyGid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? long(pw->pw_gid) : -1;
}

bool dropRootToNobody() {
    if (::geteuid() != 0)
        return true;
    const long uid = nobodyUid(), gid = nobodyGid();
    if (uid < 0 || gid < 0)
        return false;
    // Groups go first, because after setuid the process may no longer change them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid_t(gid)) == 0 && ::setuid(uid_t(uid)) == 0 &&
           ::geteuid() == uid_t(uid);
}

} // namespace vistrel::test
