#pragma once
// The output format the editor's probe writes (the "fmt" setting), and what Save proposes for it.
#include "core/encode_format.h"

#include <string>
#include <utility>

namespace vistrel {

class SettingsStore;

EncodeFormat storedOutputFormat(const SettingsStore& settings);
// The Save dialog's filter and suffix for a file of the format.
std::pair<std::string, std::string> saveFilterAndSuffixFor(EncodeFormat format);

} // namespace vistrel
