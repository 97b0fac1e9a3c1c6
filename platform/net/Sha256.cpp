// SHA-256 with libcrypto, inside the network module (see engine/PackageArchive.h).
#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

#include "platform/net/NetParts.h"

namespace net {
namespace {

// High half of each byte first: 0x3f becomes "3f", and a SHA-256 digest of 32 bytes gives 64
// characters.
std::string ToHex(const unsigned char* digest, unsigned int length) {
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace

std::string Sha256Of(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return ToHex(digest.data(), length);
}

// The caller owns the context until Sha256Finish frees it. A null result may be passed on:
// Sha256Add ignores it and Sha256Finish answers "".
void* Sha256Start() {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1) return ctx;
  EVP_MD_CTX_free(ctx);
  return nullptr;
}

void Sha256Add(void* context, const char* bytes, std::size_t size) {
  if (context && size > 0) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context), bytes, size);
}

// Frees the context whether or not the digest could be made, so the pointer must not be used
// again.
std::string Sha256Finish(void* context) {
  if (!context) return "";
  auto* ctx = static_cast<EVP_MD_CTX*>(context);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const bool done = EVP_DigestFinal_ex(ctx, digest.data(), &length) == 1;
  EVP_MD_CTX_free(ctx);
  return done ? ToHex(digest.data(), length) : "";
}

std::string Sha256OfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return "";
  std::array<char, 64 * 1024> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    // The last, short read puts the stream in a failed state but still delivers bytes, so gcount
    // decides: a file of 100000 bytes is hashed as 65536 and then 34464.
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end also stops the loop; only bad() tells a read error, where the digest would
  // cover just part of the file.
  if (in.bad()) return "";
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest.data(), &length);
  return ToHex(digest.data(), length);
}

}  // namespace net
