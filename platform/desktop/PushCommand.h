// `motmot push --topic TOPIC KEY=VALUE...`: hands a push message to the game
// installed in a data directory, through its inbox folder.
//
// Exit status: 0 when the message was put into the inbox; 1 when it was not
// delivered because the installation is not subscribed to the topic (or its
// subscriptions or inbox cannot be used); 2 for bad arguments. The message is
// written atomically (a hidden temporary file renamed into place), so the game
// never reads half a message.
#pragma once
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace desktop {

// `args` are the words after "push".
int RunPushCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args,
                   std::ostream& out = std::cout, std::ostream& err = std::cerr);

}  // namespace desktop
