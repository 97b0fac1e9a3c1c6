// The sentence a player reads for each reason a download fails, as the retrieval,
// the network module and the page word them.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Messages.h"
#include "widgets/DownloadReasons.h"

namespace {

// Feeds raw English failure texts to ReasonForPlayer and compares the sentences that come back.
// The first test walks a table and expects English. The second installs a small German catalogue
// and expects the number found in the reason to end up inside the translated sentence. The
// catalogue in use is state shared by the whole process, so the second test sets it back to null
// when it is done.
TEST(DownloadReasons, EachReasonReadsAsTheSentenceForWhatHappened) {
  // Sentences that several rows share, because different raw reasons fold into one: a wrong
  // checksum, surplus bytes, a link in the archive and a malformed manifest all read as damaged.
  const std::string connection = "The server cannot be reached. Check your connection and try again.";
  const std::string damaged = "The downloaded category is damaged. Try again later.";
  // Expected both when the module cannot be opened and when its table version differs; a missing
  // module has a sentence of its own.
  const std::string module = "Downloads are not available: the network module motmot-net.so cannot be used.";
  struct Case {
    const char* reason;
    std::string shown;
  } cases[] = {
      {"The server answered 404 for http://host/packages/category2.tar.gz.",
       "The server could not send the category (error 404). Try again later."},
      {"The download of https://host/index.json failed: Could not resolve hostname (host).", connection},
      {"The download failed: NetworkError when attempting to fetch resource.", connection},
      {"The download stalled: no data came for a while.", "The download stalled. Check your connection and try again."},
      {"The download is incomplete: 10 of 2048 bytes arrived.",
       "The download is incomplete. Check your connection and try again."},
      {"The download is larger than the 4096 bytes announced.", damaged},
      {"The download is damaged: its checksum is wrong.", damaged},
      {"The archive holds a link: \"images/1.png\".", damaged},
      {"Manifest word 3: \"wordID\" is not a whole number.", damaged},
      // A reason inside the list's reason is the one shown; an unknown one leaves the list's own.
      {"The package list cannot be read. The server answered 503 for http://host/index.json.",
       "The server could not send the category (error 503). Try again later."},
      {"The package list cannot be read. The index: \"categories\" is not a list.", damaged},
      {"The package list cannot be read. Something new.", "The list of categories cannot be read. Try again later."},
      {"Could not create /home/a/.local/share/motmot/package-staging/2: No space left on device.",
       "There is not enough free space on the disk."},
      {"Could not put the package in place: Permission denied.", "The category cannot be saved on this device."},
      {"The retrieval was cancelled.", "The download was cancelled."},
      {"The network module motmot-net.so is missing.",
       "Downloads are not available: the network module motmot-net.so is missing."},
      {"The network module motmot-net.so cannot be opened: libcurl.so.4: cannot open shared object file.", module},
      {"The network module motmot-net.so is not of this build (table version 2 expected).", module},
      {"A reason no one wrote yet.", "Try again later."},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the raw reason
  // names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(ReasonForPlayer(c.reason), c.shown) << c.reason;
}

TEST(DownloadReasons, TheSentenceIsTranslatedWithItsValues) {
  std::string error;
  // The msgid holds the placeholder {1}, not a number, so the sentence has to be looked up as a
  // template first and given its 500 afterwards.
  auto german = engine::MessageCatalogue::Parse(R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "The server could not send the category (error {1}). Try again later."
msgstr "Der Server konnte die Kategorie nicht senden (Fehler {1}). Versuch es später noch einmal."
)",
                                                error);
  // Stops the test here if parsing failed, since the next line dereferences the result.
  ASSERT_TRUE(german) << error;
  engine::SetInterface(std::make_shared<engine::MessageCatalogue>(*german), false);
  EXPECT_EQ(ReasonForPlayer("The server answered 500 for http://host/a."),
            "Der Server konnte die Kategorie nicht senden (Fehler 500). Versuch es später noch einmal.");
  // Without this the German catalogue would stay in use for tests that run later in the same
  // process. The EXPECT above does not return on failure, so this line is still reached.
  engine::SetInterface(nullptr, false);
}

}  // namespace
