// Resource files fetched when first needed (see PageFiles.h).
#include "platform/web/PageFiles.h"

#include <emscripten.h>

#include "engine/Resources.h"

namespace page {
namespace {

// 1 when the server holds `file` and it is not in the page's file system yet (its
// fetch is then started, once).
EM_JS(int, page_request_file, (const char* file), { return Module.motmotRequestFile(UTF8ToString(file)) ? 1 : 0; });
EM_JS(int, page_take_arrivals, (), {
  const n = Module.motmotArrivals;
  Module.motmotArrivals = 0;
  return n;
});

}  // namespace

void InstallArrivingFiles() {
  engine::Resources::SetArrivingFiles([](const std::filesystem::path& file) { return page_request_file(file.c_str()) != 0; });
}

int TakeArrivals() { return page_take_arrivals(); }

}  // namespace page
