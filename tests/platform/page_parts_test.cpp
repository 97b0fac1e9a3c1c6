// The page's own checksum and archive reader, held against the desktop's network
// module (libcrypto, libarchive): the same digests, the same files, the same refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <zlib.h>

#include "engine/PackageArchive.h"
#include "platform/web/Sha256.h"
#include "platform/web/TarUnpack.h"

namespace {

namespace fs = std::filesystem;

TEST(PageSha256, GivesTheDigestsOfLibcryptoWhateverTheChunks) {
  // A fixed, published digest anchors the page's code by itself, before the comparisons with the
  // other implementation.
  EXPECT_EQ(page::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A fixed seed makes the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // The sizes sit around the 64-byte block. Padding takes one byte and the length eight, so 55
  // bytes still fit one block (55 + 1 + 8 = 64) and 56 need a second.
  for (std::size_t size : {0u, 55u, 56u, 63u, 64u, 65u, 1000u, 100000u}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    page::Sha256 chunked;
    // 37 does not divide 64, so chunks straddle block borders. For size 0 Add is never called.
    for (std::size_t at = 0; at < size; at += 37) chunked.Add(std::string_view(bytes).substr(at, 37));
    const std::string expected = engine::Sha256Of(bytes);
    EXPECT_EQ(chunked.HexDigest(), expected) << size;
    EXPECT_EQ(page::Sha256Hex(bytes), expected) << size;
  }
}

// A USTAR entry as Python's tarfile writes them (name, mode, size, type, checksum).
std::string Entry(const std::string& name, const std::string& body, char type = '0') {
  std::string header(512, '\0');
  name.copy(header.data(), std::min<std::size_t>(name.size(), 100));
  std::snprintf(header.data() + 100, 8, "%07o", 0644);
  // Sizes are octal text: a body of 2000 bytes is written as 00000003720.
  std::snprintf(header.data() + 124, 12, "%011o", static_cast<unsigned>(body.size()));
  std::snprintf(header.data() + 136, 12, "%011o", 0u);
  header[156] = type;
  if (type == '1' || type == '2') std::memcpy(header.data() + 157, "other.png", 9);  // the link's target
  // Split in two because "\000" would be read as a single octal escape and lose the version
  // digits.
  std::memcpy(header.data() + 257, "ustar\0" "00", 8);
  // The checksum is taken with its own field filled with spaces, and after every other field is
  // set; a later change to the header would make it wrong.
  std::memset(header.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(header.data() + 148, 8, "%06o", sum);
  header[155] = ' ';
  std::string padded = body;
  // Bodies fill whole 512-byte blocks: 1 byte grows to 512, 2000 to 2048, and an empty body adds
  // nothing.
  padded.resize((body.size() + 511) / 512 * 512, '\0');
  return header + padded;
}

// Two zero blocks of 512 bytes mark the end of a tar archive.
std::string End() { return std::string(1024, '\0'); }

class PageTar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders.
    root_ = fs::temp_directory_path() / ("motmot-page-tar-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes `tar`, gzip-compressed, and unpacks it with both readers into fresh folders.
  std::pair<std::string, std::string> UnpackBoth(const std::string& tar, engine::UnpackLimits limits = {}) {
    // The new number also names the two output folders, so no call unpacks over the files of an
    // earlier one.
    const fs::path archive = root_ / ("a" + std::to_string(++serial_) + ".tar.gz");
    gzFile out = gzopen(archive.c_str(), "wb");
    gzwrite(out, tar.data(), static_cast<unsigned>(tar.size()));
    gzclose(out);
    return {Unpack(archive, limits, true), Unpack(archive, limits, false)};
  }
  std::string Unpack(const fs::path& archive, engine::UnpackLimits limits, bool byPage) {
    const fs::path folder = root_ / ((byPage ? "page" : "desktop") + std::to_string(serial_));
    fs::create_directories(folder);
    // Both readers return an empty string on success and a sentence for the user on refusal.
    return byPage ? page::UnpackTar(archive, folder, limits, nullptr) : engine::UnpackArchive(archive, folder, limits);
  }
  fs::path root_;
  int serial_ = 0;
};

TEST_F(PageTar, RefusesWhatTheDesktopRefusesWithTheSameSentence) {
  const struct {
    const char* what;
    std::string tar;
    engine::UnpackLimits limits;
  } cases[] = {
      {"a path out of the folder", Entry("../evil.png", "x") + End(), {}},
      {"an absolute path", Entry("/etc/evil", "x") + End(), {}},
      {"a symbolic link", Entry("images/1.png", "", '2') + End(), {}},
      {"a hard link", Entry("images/1.png", "", '1') + End(), {}},
      {"a device", Entry("dev", "", '3') + End(), {}},
      {"too many entries", Entry("a", "1") + Entry("b", "2") + Entry("c", "3") + End(), {1 << 20, 2}},
      {"too many bytes", Entry("big", std::string(3 << 20, 'b')) + End(), {2 << 20, 10}},
      {"a file twice", Entry("a.png", "1") + Entry("a.png", "2") + End(), {}},
      {"no entry", End(), {}},
  };
  for (const auto& c : cases) {
    auto [byPage, byDesktop] = UnpackBoth(c.tar, c.limits);
    // Checked first, because two empty results would also be equal.
    EXPECT_FALSE(byDesktop.empty()) << c.what;
    EXPECT_EQ(byPage, byDesktop) << c.what;
  }
}

TEST_F(PageTar, RefusesDamagedArchives) {
  std::string bad = Entry("a.png", "1234") + End();
  // Byte 150 is a digit of the checksum field, so flipping its lowest bit changes the stored sum
  // but not the header it covers.
  bad[150] ^= 1;  // the header's checksum
  // The second archive stops at byte 1200: the header and 688 of the 2000 bytes it promises.
  for (const std::string& tar : {bad, Entry("a.png", std::string(2000, 'a')).substr(0, 1200)}) {
    auto [byPage, byDesktop] = UnpackBoth(tar);
    EXPECT_EQ(byPage.rfind("The archive is damaged", 0), 0u) << byPage;
    EXPECT_FALSE(byDesktop.empty());
  }
}

// A real package of the build unpacks to the same files with both readers.
TEST_F(PageTar, UnpacksAPackageOfTheBuildAsLibarchiveDoes) {
  const fs::path archive = fs::path(MOTMOT_RESOURCES).parent_path() / "packages" / "category2.tar.gz";
  if (!fs::exists(archive)) GTEST_SKIP() << archive << " is not built";
  ASSERT_EQ(Unpack(archive, {}, true), "");
  ASSERT_EQ(Unpack(archive, {}, false), "");
  // Unpack was called directly, so serial_ is still 0 and gives these names.
  const fs::path byPage = root_ / "page0", byDesktop = root_ / "desktop0";
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(byDesktop)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const fs::path twin = byPage / fs::relative(entry.path(), byDesktop);
    ASSERT_TRUE(fs::exists(twin)) << twin;
    std::ifstream a(entry.path(), std::ios::binary), b(twin, std::ios::binary);
    // With both ends given, files of different length compare as unequal.
    EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {})) << twin;
  }
  // Keeps the test from passing on an empty or nearly empty folder, where the loop would compare
  // little.
  EXPECT_GT(files, 20u);
}

}  // namespace
