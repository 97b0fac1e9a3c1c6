// The network module's one exported entry: the table of its functions (see
// engine/NetModule.h). Everything else in the module is hidden.
#include "engine/NetModule.h"

#include "platform/net/NetParts.h"

extern "C" __attribute__((visibility("default"))) const engine::NetModuleTable* motmot_net_module(int version) {
  static constexpr engine::NetModuleTable kTable{
      engine::kNetModuleVersion, net::CurlDownloadToMemory, net::CurlDownloadToFile, net::UnpackWithLibarchive,
      net::Sha256Of,             net::Sha256OfFile,       net::Sha256Start,          net::Sha256Add,
      net::Sha256Finish,
  };
  return version == engine::kNetModuleVersion ? &kTable : nullptr;
}
