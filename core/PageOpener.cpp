// Pages opened with a word when they cannot be (see PageOpener.h).
#include "core/PageOpener.h"

#include "core/Toast.h"
#include "engine/Messages.h"
#include "engine/Services.h"

void OpenPage(const std::string& url, std::function<void(bool opened)> then) {
  engine::PlatformServices().OpenURL(url, [then = std::move(then)](bool opened) {
    if (!opened) ShowToast(engine::Tr("The page could not be opened."));
    if (then) then(opened);
  });
}
