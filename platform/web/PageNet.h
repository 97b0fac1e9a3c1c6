// Downloads, unpacking and checksums in the page. The browser fetches (fetch(),
// streamed, with the byte and stall limits and cancellation of engine/Download.h);
// the bytes are kept for the download that reads them next (engine/FetchFirst.h).
// The archive and checksum checks are those of the desktop's network module, made
// with TarUnpack.h and Sha256.h.
#pragma once

namespace page {

// Installs the fetcher and the network functions (engine::UseLinkedNetModule).
void InstallPageNet();

}  // namespace page
