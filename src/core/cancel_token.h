#pragma once
// How long work learns that its result is no longer wanted. A CancelToken is a shared flag:
// copies share it, so the thread that asked for the work keeps one and the work another. The
// codecs and measures take the flag itself (flag()) and look at it between batches of rows;
// longer steps call throwIfCancelled() between them. Work that stops throws Cancelled, which
// says nothing is wrong with the input.
#include <exception>

#include <atomic>
#include <memory>

namespace vistrel {

// Thrown by work whose cancel token was set: the caller no longer wants the result (a newer
// request superseded it, or the user stopped it). Not an Error: nothing is wrong with the input,
// so a handler that reports Errors never shows it as one; catch it before std::exception.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

// Throws Cancelled when flag is given and set.
inline void throwIfCancelled(const std::atomic<bool>* flag) {
    if (flag && flag->load(std::memory_order_relaxed))
        throw Cancelled();
}

class CancelToken {
public:
    CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    // Asks every holder of this token to stop; stays set.
    void cancel() const { flag_->store(true); }
    bool cancelled() const { return flag_->load(); }
    void throwIfCancelled() const { vistrel::throwIfCancelled(flag_.get()); }
    // The flag for the calls that take one (codecs, SSIM, the searches); valid while a copy of
    // this token lives.
    const std::atomic<bool>* flag() const { return flag_.get(); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

} // namespace vistrel
