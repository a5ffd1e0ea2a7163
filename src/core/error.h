#pragma once
// The one exception type of the picture code: it carries the message the user sees.
#include <stdexcept>
#include <string>
#include <utility>

namespace vistrel {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    // A failure the system gave a reason for ("No space left on device"): the message holds it
    // too, and reason() gives it alone, for reports that name their own stage first.
    Error(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason)) {}

    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

} // namespace vistrel
