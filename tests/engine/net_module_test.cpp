// The network module: found and opened on first use, its checksums right, and a
// module that is missing, not a library or not ours refused with a sentence.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/NetModule.h"
#include "tests/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// The well-known SHA-256 test value for the three bytes "abc". The tests reach it by three routes:
// from a string, from a file and through the table of an opened module.
constexpr const char* kAbcSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class NetModuleTest : public ::testing::Test {
 protected:

  // A shared library this program has loaded that is not the module.
  static fs::path OtherLibrary() {
    // dladdr gives the file that holds the address of a SQLite function: a real library that can
    // be opened but lacks the module's entry.
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &info), 0);
    return info.dli_fname;
  }
  // The module this test program would open, found the way the game finds it.
  static fs::path BuiltModule() {
    for (const fs::path& candidate : engine::NetModuleCandidates())
      if (fs::exists(candidate)) return candidate;
    // ADD_FAILURE does not leave the function, so the caller still gets a path, an empty one.
    ADD_FAILURE() << "no network module among the candidates";
    return {};
  }

  ScratchFolder scratch{"motmot-net-module-test"};
  fs::path folder = scratch.path();
};

TEST_F(NetModuleTest, IsOpenedOnFirstUseAndItsChecksumsAreSha256) {
  std::string error;
  const engine::NetModuleTable* module = engine::NetModule(error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->version, engine::kNetModuleVersion);
  // The same pointer means the second call handed back the table that was already open.
  EXPECT_EQ(engine::NetModule(error), module) << "opened once";

  EXPECT_EQ(engine::Sha256Of("abc"), kAbcSha256);
  EXPECT_EQ(engine::Sha256Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is hashed. No newline is written, so the digest equals that of the string.
  std::ofstream(folder / "abc") << "abc";
  EXPECT_EQ(engine::Sha256OfFile(folder / "abc"), kAbcSha256);
  EXPECT_EQ(engine::Sha256OfFile(folder / "absent"), "") << "an unreadable file has no checksum";
}

// Beside the program (the build tree), then in the installed module folder next
// to the program's (/usr/games and /usr/lib/motmot).
TEST_F(NetModuleTest, IsLookedForBesideTheProgramUnlessTheEnvironmentNamesIt) {
  const std::vector<fs::path> usual = engine::NetModuleCandidates();
  ASSERT_GE(usual.size(), 2u);
  const fs::path programFolder = fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(usual[0], programFolder / "motmot-net.so");
  EXPECT_EQ(usual[1], programFolder.parent_path() / "lib" / "motmot" / "motmot-net.so");

  ASSERT_EQ(setenv("MOTMOT_NET_MODULE", "/elsewhere/net.so", 1), 0);
  const std::vector<fs::path> chosen = engine::NetModuleCandidates();
  unsetenv("MOTMOT_NET_MODULE");
  EXPECT_EQ(chosen, std::vector<fs::path>{"/elsewhere/net.so"});
}

TEST_F(NetModuleTest, TheFirstCandidateThatExistsIsOpenedOrRefusedWithASentence) {
  std::ofstream(folder / "text.so") << "not a library";
  const fs::path absent = folder / "absent" / "motmot-net.so";
  struct Case {
    std::vector<fs::path> candidates;
    std::string says;  // empty: opens
  };
  // Absent files are passed over, so {absent, built} opens the second. A file that exists ends the
  // search even when it fails: {text.so, built} is refused although a good module follows.
  const Case cases[] = {
      {{absent}, "The network module motmot-net.so is missing."},
      {{}, "The network module motmot-net.so is missing."},
      {{folder / "text.so"}, "The network module text.so cannot be opened: "},
      {{OtherLibrary()}, "has no entry motmot_net_module."},
      {{absent, BuiltModule()}, ""},
      {{folder / "text.so", BuiltModule()}, "cannot be opened: "},
  };
  for (const Case& c : cases) {
    const engine::OpenedNetModule opened = engine::OpenNetModule(c.candidates);
    const std::string first = c.candidates.empty() ? "none" : c.candidates.front().string();
    if (c.says.empty()) {
      ASSERT_NE(opened.table, nullptr) << first << ": " << opened.error;
      EXPECT_EQ(opened.table->sha256Of("abc"), kAbcSha256);
    } else {
      EXPECT_EQ(opened.table, nullptr) << first;
      EXPECT_NE(opened.error.find(c.says), std::string::npos) << first << ": " << opened.error;
      EXPECT_EQ(opened.error.find('\n'), std::string::npos) << "one line: " << opened.error;
      // The sentence may name the file but not its folder, which matters most where the reason
      // comes from the system's loader.
      EXPECT_EQ(opened.error.find(folder.string()), std::string::npos) << "shown in the game: " << opened.error;
    }
  }
}

}  // namespace
