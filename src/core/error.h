#pragma once
// The one exception type of the picture code: it carries the message the user sees.
#include <stdexcept>
#include <string>

namespace vistrel {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vistrel
