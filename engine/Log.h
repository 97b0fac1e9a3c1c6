// Engine log: one line per message on standard error, with an optional sink
// that tests use to read what was logged.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

void Log(std::string_view line);

// Replaces the sink (nullptr restores standard error); returns the previous one.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace engine
