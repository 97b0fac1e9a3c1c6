// SHA-256 (FIPS 180-4) for the page, which links no cryptography library: the
// checksum of a downloaded archive, compared with its index entry.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace page {

class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  // Lower-case hex of the digest of everything added; ends the use of this object.
  std::string HexDigest();

 private:
  void Block(const std::uint8_t* block);
  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

std::string Sha256Hex(std::string_view bytes);

}  // namespace page
