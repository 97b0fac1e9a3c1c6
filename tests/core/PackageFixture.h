// Test pieces for downloadable categories: archives written with libarchive
// (including the entries a package must refuse), a package source folder with its
// index, and a small HTTP server on 127.0.0.1 that can answer 404, cut a body
// short, stall, or trickle it a few bytes a second.
#pragma once
#include <archive.h>
#include <archive_entry.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/PackageArchive.h"

namespace package_test {

// One entry of a test archive. The path is handed to libarchive as it stands, so a test can also
// write names that a package must refuse. `link` is read for the two link kinds and `data` or
// `zeros` for a plain file; other kinds ignore them.
struct Entry {
  enum class Kind { File, Folder, Symlink, Hardlink, CharDevice, Fifo };
  std::string path;
  std::string data;
  Kind kind = Kind::File;
  std::string link = {};     // target of a link
  std::uint64_t zeros = 0;   // a file of this many zero bytes instead of `data`
};

// The write callback of libarchive; `out` is the string passed to archive_write_open. Returning
// the full length says that the whole block was taken, so libarchive does not offer any of it
// again.
inline la_ssize_t AppendTo(archive*, void* out, const void* buffer, size_t length) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

// A gzip-compressed tar archive of the entries, in the given order.
inline std::string TarGz(const std::vector<Entry>& entries) {
  std::string bytes;
  archive* a = archive_write_new();
  // Compression and format have to be chosen before the archive is opened.
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open(a, &bytes, nullptr, AppendTo, nullptr);
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, 0644);
    switch (e.kind) {
      case Entry::Kind::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        // A tar header stands before its data and states the size, so the size must be known here.
        // A non-zero `zeros` wins over `data`, here and in the writing below.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.zeros ? e.zeros : e.data.size()));
        break;
      case Entry::Kind::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
      case Entry::Kind::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.link.c_str());
        break;
      case Entry::Kind::Hardlink:
        // In tar a hard link is a regular entry that names its target and carries no data of its
        // own, so nothing is written for it after the header.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.link.c_str());
        break;
      case Entry::Kind::CharDevice:
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, makedev(1, 3));
        break;
      case Entry::Kind::Fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
    }
    archive_write_header(a, entry);
    if (e.kind == Entry::Kind::File) {
      if (e.zeros) {
        // Written in blocks of 1 MiB so that a huge entry needs little memory: 2.5 MiB of zeros
        // goes out as 1, 1 and 0.5. Zeros compress very well, which gives a small archive that
        // unpacks to a large file.
        const std::string block(1 << 20, '\0');
        for (std::uint64_t left = e.zeros; left > 0;) {
          const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
          archive_write_data(a, block.data(), n);
          left -= n;
        }
      } else {
        archive_write_data(a, e.data.data(), e.data.size());
      }
    }
    archive_entry_free(entry);
  }
  // Closing writes the end of the archive and the last compressed bytes through AppendTo, so
  // `bytes` is complete from here on.
  archive_write_close(a);
  archive_write_free(a);
  return bytes;
}

// The 8 bytes of the PNG signature followed by plain text: enough for a check of the file's first
// bytes, but not an image that decodes.
inline const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";

inline nlohmann::json ManifestJson(int categoryID, const std::vector<int>& wordIDs) {
  // Made an array explicitly, so that a manifest without words holds [] and not null.
  nlohmann::json words = nlohmann::json::array();
  for (int id : wordIDs)
    words.push_back({{"wordID", id}, {"wordNameEn", "thing " + std::to_string(id)},
                     {"wordNameFr", "la chose " + std::to_string(id)}});
  return {{"format", 1}, {"categoryID", categoryID}, {"names", {{"en", "Things"}, {"fr", "Choses"}}}, {"words", words}};
}

// The entries of a good package of category `id` with words id*1000+1 and +2.
inline std::vector<Entry> GoodPackage(int id) {
  // For id 7 the words are 7001 and 7002. Both get a picture but just the first gets a sound, and
  // the soundsfr folder has no entry of its own, unlike images. Tests can alter or add to the
  // returned list before packing it.
  const int first = id * 1000 + 1, second = id * 1000 + 2;
  return {{"manifest.json", ManifestJson(id, {first, second}).dump()},
          {"icon.png", kPng},
          {"images/", "", Entry::Kind::Folder},
          {"images/" + std::to_string(first) + ".png", kPng},
          {"images/" + std::to_string(second) + ".png", kPng},
          {"soundsfr/" + std::to_string(first) + ".ogg", "OggS"}};
}

// Size and checksum are computed from the archive passed in, so the entry matches it. To test a
// mismatch, change the returned JSON or serve other bytes.
inline nlohmann::json IndexEntryJson(int id, const std::string& archive, const std::string& address) {
  return {{"id", id},
          {"names", {{"en", "Things " + std::to_string(id)}, {"fr", "Choses"}}},
          {"icon", "icon" + std::to_string(id) + ".png"},
          {"size", archive.size()},
          {"sha256", engine::Sha256Of(archive)},
          {"address", address}};
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Files served by path ("/index.json"); anything else is a 404.
class HttpServer {
 public:
  // The header announces the full body in all these cases, so a client can tell that it was cut:
  // with 100 bytes and a cutAfter of 40 it is promised 100 and gets 40. The default sends
  // everything.
  struct Reply {
    std::string body;
    std::size_t cutAfter = std::string::npos;  // close the connection after this many body bytes
    bool stall = false;                         // after cutAfter bytes, send nothing until stopped
    int trickle = 0;                            // after cutAfter bytes, send this many bytes a second
  };

  // The port is left at 0, so the system picks a free one and getsockname reads it back; servers
  // in parallel tests do not collide. The thread starts last, once the listener and the port are
  // set.
  HttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HttpServer() {
    // The order matters. The flag ends stalled and trickling replies, the shutdown wakes the
    // thread waiting in accept, and that thread is joined before connections_ is walked, because
    // it is the one that adds to it.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
    for (auto& t : connections_) t.join();
  }

  // Takes effect for later requests; a reply already being sent works on its own copy.
  void Set(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(reply);
  }
  void Remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.erase(path);
  }
  // Ends with a slash while the keys of replies_ start with one: Url() + "index.json" asks for
  // "/index.json".
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void Serve() {
    while (!stopping_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      // A thread for each connection lets other requests be served while one reply stalls or
      // trickles.
      connections_.emplace_back([this, client] { Answer(client); });
    }
  }

  void Answer(int client) {
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the request headers, which may arrive in several
    // pieces. The method and the headers are not looked at.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // In "GET /index.json HTTP/1.1" the first space is at 3, so the path starts at 4 and runs to
    // the next space. A connection closed without a request gives an empty path: npos + 1 wraps to
    // 0.
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Reply reply;
    bool found = false;
    {
      // The reply is copied and the lock released before anything is sent, so a slow reply does
      // not block Set or Remove.
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = replies_.find(path);
      if (it != replies_.end()) {
        reply = it->second;
        found = true;
      }
    }
    std::string head = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    if (!found) reply.body = "not here";
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    Send(client, head);
    Send(client, reply.body.substr(0, reply.cutAfter));
    // One byte at a time, at an even pace: a trickle of 10 waits 100 ms before each byte. With the
    // default cutAfter the loop does not run, as the body has already gone out whole.
    for (std::size_t at = reply.cutAfter; reply.trickle > 0 && at < reply.body.size() && !stopping_; ++at) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000 / reply.trickle));
      if (!Send(client, reply.body.substr(at, 1))) break;
    }
    while (reply.stall && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(client);
  }

  // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that has
  // hung up into a false result; otherwise SIGPIPE could end the test process.
  static bool Send(int client, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor sets it while the accept and connection threads read it.
  std::atomic<bool> stopping_{false};
  // Guards replies_, which the test changes while connection threads look paths up.
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::thread thread_;
  // Finished threads stay here until the destructor joins them.
  std::vector<std::thread> connections_;
};

}  // namespace package_test
