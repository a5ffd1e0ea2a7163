/*
 * Carries SIGTERM and SIGINT out of the signal handler through a pipe: the handler writes the
 * signal's number as one byte, and the notifier wakes the event loop, where arrived() acts on the
 * run. The constructing thread must therefore run an event loop. Pipe and saved handlers are
 * process-wide, so only one StopSignals may exist at a time.
 */
#include "stop_signals.h"

#include "batch/batch_run.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace vistrel::cli {

namespace {

// The write end of the pipe the handler reports through (the one thing a handler may do).
std::atomic<int> reportFd{-1};
int pipeFds[2] = {-1, -1};
struct sigaction earlierTerm {}, earlierInt {};

extern "C" void onStopSignal(int number) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const int fd = reportFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        (void)!::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals(batch::BatchRun& run) : run_(run) {
    // Non-blocking, so a full pipe cannot stall the handler.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their usual effect
    reportFd.store(pipeFds[1]);
    notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { arrived(); });
    grace_.setSingleShot(true);
    grace_.setInterval(kGracePeriod);
    QObject::connect(&grace_, &QTimer::timeout, this, [this] { run_.requestAbort(); });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &earlierTerm);
    ::sigaction(SIGINT, &action, &earlierInt);
}

StopSignals::~StopSignals() {
    // No pipe means no handler was installed.
    if (pipeFds[0] < 0)
        return;
    ::sigaction(SIGTERM, &earlierTerm, nullptr);
    ::sigaction(SIGINT, &earlierInt, nullptr);
    reportFd.store(-1);
    notifier_.reset();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void StopSignals::arrived() {
    unsigned char bytes[16];
    const ssize_t n = ::read(pipeFds[0], bytes, sizeof bytes);
    if (n <= 0)
        return;
    // One read may bring several signals: bytes 15, 2 set signal_ to 15, then abort at once.
    for (ssize_t i = 0; i < n; ++i) {
        if (signal_ == 0) {
            signal_ = bytes[i];
            run_.stopStarting();
            grace_.start();
        } else {
            grace_.stop();
            run_.requestAbort();
        }
    }
}

} // namespace vistrel::cli
