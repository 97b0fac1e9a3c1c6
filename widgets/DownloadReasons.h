// What the player reads when a download fails. The retrieval's reasons are
// English sentences made on the worker, the network module and the page, with the
// technical detail (addresses, sizes, the system's error) that the log keeps; the
// pop-up shows instead one short sentence in the interface's language that says
// what happened and what to do.
#pragma once
#include <string>
#include <string_view>

// The translated sentence for a retrieval's reason (a general one for a reason no
// pattern knows).
std::string ReasonForPlayer(std::string_view reason);
