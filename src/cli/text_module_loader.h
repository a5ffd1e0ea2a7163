#pragma once
// Loading the text module ("vistrel-cli-text.so" beside the program) and finding its calls.
#include <string>

namespace vistrel::cli {

// The address of a call of the text module beside the running program; the module is loaded on
// first use and never unloaded (Qt keeps global state made there until the process ends).
// Throws Error("Text drawing is not available: ...") when it cannot be loaded or lacks the call.
void* textModuleSymbol(const char* symbol);

} // namespace vistrel::cli
