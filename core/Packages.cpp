// Downloadable categories: source, installed packages, glue and retrieval (see Packages.h).
//
// Index: 1. configuration  2. installed packages  3. glue with the shared lists
//        4. the index  5. retrieval (worker side, then main-thread side)
//        6. without threads (the page): the browser fetches first, the worker's
//           steps then run on the main thread over the fetched bytes
#include "core/Packages.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "core/Codes.h"
#include "engine/AssetPackage.h"
#include "engine/Download.h"
#include "engine/Engine.h"
#include "engine/FetchFirst.h"
#include "engine/Log.h"
#include "engine/PackageArchive.h"
#include "engine/Resources.h"
#include "engine/Threads.h"

namespace fs = std::filesystem;

namespace packages {

struct Retrieval::Job {
  int categoryID = 0;
  std::string source;
  fs::path dataDir;
  TimeLimits limits;
  WordList otherWords;  // copies of the stored words of the other categories, for the size check
  engine::DownloadProgress progress;
  // Stays 0 until the worker has found the index entry, and Poll gives no percentage until then.
  std::atomic<std::uint64_t> size{0};
  std::atomic<bool> finished{false};  // the worker has returned
  mutable std::mutex mutex;           // guards state and message; held while the package is renamed in
  State state = State::Running;
  std::string message;
};

namespace {

// ---- 1. Configuration -------------------------------------------------------

struct Worker {
  // Kept beside the thread so ReapFinishedWorkers can see whether a join would return promptly.
  // The thread must be joined before the entry is erased, since destroying a joinable std::thread
  // ends the program.
  std::shared_ptr<Retrieval::Job> job;
  std::thread thread;
};

// The reading of the index and its icons on a worker; quitting cancels its downloads.
struct IndexJob {
  engine::DownloadProgress progress;
  std::atomic<bool> done{false};
};

struct Shared {
  fs::path dataDir;
  std::string source;
  TimeLimits limits;
  std::optional<PackageIndex> index;
  bool indexUnreachable = false;  // the last reading of the index failed
  int indexGeneration = 0;
  std::map<int, Manifest> installed;  // loaded packages by category id
  std::vector<Worker> workers;
  std::shared_ptr<IndexJob> indexJob;
  std::thread indexWorker;
};
Shared& Registry() {
  static Shared shared;
  return shared;
}

// The limits of one download of at most `maxBytes`: unless a test set a deadline,
// it must end within a minute plus the time the bytes take at 16 KiB/s.
engine::DownloadLimits LimitsFor(std::uint64_t maxBytes, const TimeLimits& limits) {
  constexpr long kDeadlineBaseSeconds = 60;
  constexpr std::uint64_t kSlowestBytesPerSecond = 16 * 1024;
  const long deadline = limits.deadlineSeconds > 0
                            ? limits.deadlineSeconds
                            : kDeadlineBaseSeconds + static_cast<long>(maxBytes / kSlowestBytesPerSecond);
  return {maxBytes, limits.stallSeconds, deadline};
}

fs::path InstalledRoot(const fs::path& dataDir) { return dataDir / "packages"; }
fs::path StagingRoot(const fs::path& dataDir) { return dataDir / "package-staging"; }
fs::path IconsFolder(const fs::path& dataDir) { return dataDir / "package-icons"; }

// Gives nothing for a missing, unreadable or oversized file. The size is asked before opening, so
// a huge file is not read into memory.
std::optional<std::string> ReadSmallFile(const fs::path& file, std::size_t limit) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > limit) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) return std::nullopt;
  return text.str();
}

// Writes beside and renames, so a reader never sees half a file.
bool WriteFileAtomically(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // In the same folder as the target, so the rename stays within one file system and replaces the
  // old file in one step.
  const fs::path partial = file.string() + ".part";
  {
    // The inner scope closes the stream before the rename. The flush makes a failed write, such as
    // on a full disk, show in the stream state while the partial file can still be dropped.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      fs::remove(partial, ec);
      return false;
    }
  }
  fs::rename(partial, file, ec);
  if (ec) fs::remove(partial, ec);
  return !ec;
}

// Workers log through the main thread: the log and its test sink belong to it.
void LogFromWorker(std::string line) {
  engine::Engine::Get().PostToMainThread([line = std::move(line)] { engine::Log(line); });
}

// Looks at the leading signature only, PNG or JPEG. That is enough to turn away an HTML error page
// delivered in place of an icon, but it does not prove that the picture can be decoded.
bool LooksLikePicture(std::string_view bytes) {
  return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0 || bytes.rfind("\xff\xd8\xff", 0) == 0;
}

// ---- 2. Installed packages --------------------------------------------------

// The category id of an installed folder's name ("category12" → 12), or 0.
int CategoryOfFolderName(const std::string& name) {
  const std::string prefix = "category";
  if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return 0;
  int id = 0;
  auto [end, error] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), id);
  // The digits must run to the end, and the name must be the one PackageName would build.
  // "category12x" fails the first test and "category012" the last, so two folders cannot stand for
  // one category.
  if (error != std::errc() || end != name.data() + name.size() || PackageName(id) != name) return 0;
  return id >= kFirstCategoryID && id <= kLastCategoryID ? id : 0;
}

// The names of the regular files in `folder` (one listing, not a look-up per word).
std::set<std::string> RegularFilesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.insert(it->path().filename().string());
  return names;
}

// The manifest of an unpacked package folder, checked against its category id.
Parsed<Manifest> ReadManifestOf(const fs::path& folder, int categoryID) {
  auto bytes = ReadSmallFile(folder / "manifest.json", kMaxManifestBytes);
  if (!bytes) return {std::nullopt, "The package has no readable manifest."};
  Parsed<Manifest> manifest = ParseManifest(*bytes);
  if (manifest.value && manifest.value->categoryID != categoryID)
    return {std::nullopt, "The package is for category " + std::to_string(manifest.value->categoryID) +
                              ", not " + std::to_string(categoryID) + "."};
  if (!manifest.value) return manifest;
  const std::set<std::string> pictures = RegularFilesIn(folder / "images");
  for (const Word& word : manifest.value->words)
    if (!pictures.count(std::to_string(word.wordID) + ".png"))
      return {std::nullopt, "The package has no picture for word " + std::to_string(word.wordID) + "."};
  return manifest;
}

// At start-up `replace` is false, so an icon already in the folder stays; after a retrieval the
// package's icon wins. An unreadable icon or one that is no picture leaves things as they were.
void CopyIconOf(const fs::path& folder, int categoryID, bool replace) {
  const fs::path icon = IconsFolder(Registry().dataDir) / (std::to_string(categoryID) + ".png");
  std::error_code ec;
  if (!replace && fs::exists(icon, ec)) return;
  if (auto bytes = ReadSmallFile(folder / "icon.png", kMaxIconBytes); bytes && LooksLikePicture(*bytes))
    WriteFileAtomically(icon, *bytes);
}

// Loads an installed package in the engine and mounts it; main thread.
bool LoadPackage(int categoryID, Manifest manifest) {
  const std::string name = PackageName(categoryID);
  // The same category can be retrieved again, so a copy already loaded is released before the
  // folder is loaded anew.
  engine::AssetPackages::Unload(name);
  auto package = engine::AssetPackages::Load(name);
  if (!package) return false;
  engine::Resources::Mount(GlobalsManager::resourcePath, package->folder());
  Registry().installed[categoryID] = std::move(manifest);
  auto& loaded = GlobalsManager::loadedAssetPackages;
  // Any earlier entry of that name is dropped first, so the list holds one package per name.
  loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [&](const auto& p) { return p->name() == name; }),
               loaded.end());
  loaded.push_back(package);
  return true;
}

// ---- 3. Glue with the shared lists ------------------------------------------

std::shared_ptr<Category> FindCategory(const CategoryList& list, int id) {
  for (const auto& category : list)
    if (category && category->categoryID == id) return category;
  return nullptr;
}

// Inserts before the first category with a larger id, so a list ordered by id stays so.
void InsertById(CategoryList& list, std::shared_ptr<Category> category) {
  // With ids 1, 3, 7 a new 5 goes before 7; a new 9 finds no larger id and goes to the end. It
  // does not look for duplicates, so the callers use FindCategory first.
  auto at = std::find_if(list.begin(), list.end(),
                         [&](const auto& c) { return c && c->categoryID > category->categoryID; });
  list.insert(at, std::move(category));
}

// The names of `from` written over those of `into`; progress stays. True when one changed.
bool TakeNames(Word& into, const Word& from) {
  std::vector<const std::string*> names;
  VisitWordNames(from, [&](std::string_view, const std::string& name) { names.push_back(&name); });
  bool changed = false;
  std::size_t i = 0;
  VisitWordNames(into, [&](std::string_view, std::string& name) {
    changed = changed || name != *names[i];
    name = *names[i++];
  });
  return changed;
}

// The words of the manifest's category in `list` become the manifest's: words it
// no longer has are dropped (a replaced package), the others take its names and
// keep their progress, and the new ones are added. True when the list changed.
bool MatchManifest(WordList& list, const Manifest& manifest) {
  std::map<int, const Word*> wanted;
  for (const Word& word : manifest.words) wanted[word.wordID] = &word;
  const std::size_t before = list.size();
  std::erase_if(list, [&](const auto& word) {
    return word && word->categoryID == manifest.categoryID && !wanted.count(word->wordID);
  });
  bool changed = list.size() != before;
  std::set<int> present;
  for (const auto& word : list) {
    if (!word) continue;
    present.insert(word->wordID);
    if (auto it = wanted.find(word->wordID); it != wanted.end() && word->categoryID == manifest.categoryID)
      changed = TakeNames(*word, *it->second) || changed;
  }
  for (const Word& word : manifest.words)
    if (present.insert(word.wordID).second) {
      list.push_back(std::make_shared<Word>(word));
      changed = true;
    }
  return changed;
}

// ---- 4. The index -----------------------------------------------------------

// Fetches the icons of the index into the icons folder; a bad one is skipped.
void FetchIcons(const PackageIndex& index, const std::string& source, const fs::path& dataDir,
                const TimeLimits& limits, engine::DownloadProgress& progress) {
  for (const IndexEntry& entry : index.categories) {
    if (progress.cancel) return;
    std::string bytes;
    auto result = engine::DownloadToMemory(engine::JoinUrl(source, entry.icon), bytes,
                                           LimitsFor(kMaxIconBytes, limits), progress);
    if (!result.ok() || !LooksLikePicture(bytes)) {
      LogFromWorker("Packages: no icon for category " + std::to_string(entry.id) + ": " +
                  (result.ok() ? "not a picture." : result.error));
      continue;
    }
    const fs::path file = IconsFolder(dataDir) / (std::to_string(entry.id) + ".png");
    if (ReadSmallFile(file, kMaxIconBytes) != bytes) WriteFileAtomically(file, bytes);
  }
}

// The index of the source; the error says why there is none.
Parsed<PackageIndex> FetchIndex(const std::string& source, const TimeLimits& limits,
                                engine::DownloadProgress& progress) {
  std::string bytes;
  auto result = engine::DownloadToMemory(engine::JoinUrl(source, "index.json"), bytes,
                                         LimitsFor(kMaxIndexBytes, limits), progress);
  if (!result.ok()) return {std::nullopt, result.error};
  return ParseIndex(bytes);
}

// Joins a freshly read index, once the start screen has filled the shared list.
void AdoptIndex(PackageIndex index) {
  Registry().index = std::move(index);
  Registry().indexUnreachable = false;
  ++Registry().indexGeneration;
  if (!GlobalsManager::categoryList.empty() && JoinCategories(GlobalsManager::categoryList))
    GlobalsManager::SaveCategoryValuesJSON();
}

// The lists say so, and offer to try again.
void MarkIndexUnreachable() {
  Registry().indexUnreachable = true;
  ++Registry().indexGeneration;
}

// The index worker's work: the index and its icons read, then handed to the main
// thread; the job is done at the end, whatever happened.
void ReadIndexAndIcons(const std::string& source, const fs::path& dataDir, const TimeLimits& limits, IndexJob& job) {
  struct MarkDone {
    std::atomic<bool>& done;
    ~MarkDone() { done = true; }
  } markDone{job.done};
  Parsed<PackageIndex> index = FetchIndex(source, limits, job.progress);
  if (!index.value) {
    LogFromWorker("Packages: the package list of " + source + " cannot be read: " + index.error);
    if (!job.progress.cancel) engine::Engine::Get().PostToMainThread(MarkIndexUnreachable);
    return;
  }
  for (const std::string& reason : index.value->leftOut)
    LogFromWorker("Packages: a category of " + source + " is left out: " + reason);
  FetchIcons(*index.value, source, dataDir, limits, job.progress);
  if (job.progress.cancel) return;
  engine::Engine::Get().PostToMainThread([index = std::move(*index.value)]() mutable { AdoptIndex(std::move(index)); });
}

// ---- 5. Retrieval: worker side ----------------------------------------------

using Job = Retrieval::Job;

// The first outcome wins: after a cancel, the worker's own error does not replace the message, and
// a finished job is left alone. It takes the mutex, which is not recursive, so the caller must not
// hold it.
void Fail(Job& job, std::string message) {
  std::lock_guard<std::mutex> lock(job.mutex);
  if (job.state == Retrieval::State::Running) {
    job.state = Retrieval::State::Failed;
    job.message = std::move(message);
  }
}

// Puts the unpacked folder in place of the installed one; the old one is removed.
std::string RenameIntoPlace(const fs::path& unpacked, const fs::path& target, const fs::path& scratch) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // The old copy goes into the scratch folder, so the worker's clean-up of that folder deletes it.
  // Until then it can be moved back.
  const fs::path previous = scratch / "previous";
  const bool hadPrevious = fs::exists(target, ec);
  if (hadPrevious) {
    fs::rename(target, previous, ec);
    if (ec) return "Could not move the old copy of the package aside: " + ec.message() + ".";
  }
  fs::rename(unpacked, target, ec);
  if (ec) {
    // The move back has its own error code, so the message below still gives the reason of the
    // failed rename.
    std::error_code restore;
    if (hadPrevious) fs::rename(previous, target, restore);
    return "Could not put the package in place: " + ec.message() + ".";
  }
  return "";
}

void FinishOnMainThread(const std::shared_ptr<Job>& job, Manifest manifest);

// The word list with the package's words must still read back at the next start
// (the stored list's limits), or the progress of every word would be set aside.
std::string CheckStoredListRoom(const Job& job, const Manifest& manifest) {
  WordList joined = job.otherWords;
  for (const Word& word : manifest.words) joined.push_back(std::make_shared<Word>(word));
  try {
    GlobalsManager::JsonHelper::CheckLimits(GlobalsManager::JsonHelper::ToJson(joined));
  } catch (const std::invalid_argument& error) {
    return "The category's " + std::to_string(manifest.words.size()) +
           " words do not fit in the stored word list (it would be " + error.what() + ").";
  }
  return "";
}

// Every step of a retrieval that does not touch the shared state; on success the
// package is in place and `installed` holds its manifest.
std::string RunRetrieval(const std::shared_ptr<Job>& job, const fs::path& scratch, std::optional<Manifest>& installed) {
  Parsed<PackageIndex> index = FetchIndex(job->source, job->limits, job->progress);
  if (!index.value) return "The package list cannot be read. " + index.error;
  const IndexEntry* entry = index.value->Find(job->categoryID);
  if (!entry) return "This category is not offered by the package source.";
  job->size = entry->size;

  std::error_code ec;
  fs::create_directories(scratch, ec);
  if (ec) return "Could not create " + scratch.string() + ": " + ec.message() + ".";
  const fs::path archive = scratch / "archive";
  auto download = engine::DownloadToFile(engine::JoinUrl(job->source, entry->address), archive,
                                         LimitsFor(entry->size, job->limits), job->progress);
  if (!download.ok()) return download.error;
  if (download.bytes != entry->size)
    return "The download is incomplete: " + std::to_string(download.bytes) + " of " + std::to_string(entry->size) +
           " bytes arrived.";
  if (engine::Sha256OfFile(archive) != entry->sha256) return "The download is damaged: its checksum is wrong.";

  const fs::path unpacked = scratch / "content";
  fs::create_directories(unpacked, ec);
  const engine::UnpackLimits limits{kMaxArchiveBytes, kMaxPackageEntries};
  if (std::string error = engine::UnpackArchive(archive, unpacked, limits, &job->progress.cancel); !error.empty())
    return error;
  fs::remove(archive, ec);
  Parsed<Manifest> manifest = ReadManifestOf(unpacked, job->categoryID);
  if (!manifest.value) return manifest.error;
  if (std::string error = CheckStoredListRoom(*job, *manifest.value); !error.empty()) return error;

  std::lock_guard<std::mutex> lock(job->mutex);
  if (job->progress.cancel) return "The retrieval was cancelled.";
  const fs::path target = InstalledRoot(job->dataDir) / PackageName(job->categoryID);
  if (std::string error = RenameIntoPlace(unpacked, target, scratch); !error.empty()) return error;
  installed = std::move(manifest.value);
  return "";
}

// The worker: the retrieval, then the clean-up of its scratch folder, then the
// outcome (so whoever polls sees a finished job with nothing left behind).
void WorkerMain(std::shared_ptr<Job> job, fs::path scratch) {
  std::optional<Manifest> installed;
  std::string error = RunRetrieval(job, scratch, installed);
  std::error_code ec;
  fs::remove_all(scratch, ec);
  if (installed) {
    // The worker has only changed files so far. Loading the package and joining the lists touch
    // shared state, so they are posted to the main thread, with the job kept alive by the captured
    // pointer.
    auto finish = [job, m = std::move(*installed)]() mutable { FinishOnMainThread(job, std::move(m)); };
    engine::Engine::Get().PostToMainThread(std::move(finish));
  } else {
    LogFromWorker("Packages: category " + std::to_string(job->categoryID) + " not installed: " + error);
    Fail(*job, error);
  }
  // Says that the worker is done, not that the job has its outcome: after a success the state
  // stays Running until FinishOnMainThread has run.
  job->finished = true;
}

// ---- 5. Retrieval: main-thread side -----------------------------------------

void FinishOnMainThread(const std::shared_ptr<Job>& job, Manifest manifest) {
  const int id = job->categoryID;
  // The package folder is already in place, so the icon is read from there and replaces the one
  // shown so far.
  CopyIconOf(InstalledFolder(id), id, true);
  if (!LoadPackage(id, std::move(manifest))) {
    Fail(*job, "The package could not be loaded.");
    return;
  }
  // Reads the installed manifests, so it has to follow LoadPackage, which adds the new one.
  JoinWords(GlobalsManager::wordList);
  // A category already in the list is switched to Downloaded whatever its status was. One that is
  // not listed is inserted by JoinCategories with that status.
  if (auto category = FindCategory(GlobalsManager::categoryList, id))
    category->categoryStatus = CategoryStatus::Downloaded;
  else
    JoinCategories(GlobalsManager::categoryList);
  GlobalsManager::SaveWordValuesJSON();
  GlobalsManager::SaveCategoryValuesJSON();
  // Set last, so whoever polls Succeeded finds words, categories and stored values up to date. The
  // state is not tested first: a cancel that arrived after the rename still ends as Succeeded,
  // which matches the installed package.
  std::lock_guard<std::mutex> lock(job->mutex);
  job->state = Retrieval::State::Succeeded;
}

// ---- 6. Without threads -----------------------------------------------------

// Fetches the addresses one after the other, then calls `then` (a fetch that failed
// gives its reason again when the work reads the address).
void FetchAllFirst(std::vector<std::string> urls, engine::DownloadLimits limits, std::function<void()> then) {
  if (urls.empty()) {
    then();
    return;
  }
  const std::string url = urls.front();
  urls.erase(urls.begin());
  engine::FetchFirst(url, limits, std::make_shared<engine::DownloadProgress>(),
                     [urls = std::move(urls), limits, then = std::move(then)](const engine::DownloadResult&) mutable {
                       FetchAllFirst(std::move(urls), limits, std::move(then));
                     });
}

// The index, then its icons, fetched; then the worker's reading of them.
void RefreshIndexFetchingFirst(std::shared_ptr<IndexJob> job) {
  const std::string source = Registry().source;
  const TimeLimits limits = Registry().limits;
  const std::string indexUrl = engine::JoinUrl(source, "index.json");
  FetchAllFirst({indexUrl}, LimitsFor(kMaxIndexBytes, limits), [source, limits, indexUrl, job] {
    engine::DownloadProgress progress;
    // Read once here for the icon addresses, then again (fetched anew) by the worker's steps.
    Parsed<PackageIndex> index = FetchIndex(source, limits, progress);
    std::vector<std::string> urls{indexUrl};
    if (index.value)
      for (const IndexEntry& entry : index.value->categories) urls.push_back(engine::JoinUrl(source, entry.icon));
    FetchAllFirst(std::move(urls), LimitsFor(std::max(kMaxIconBytes, kMaxIndexBytes), limits),
                  [source, limits, job] { ReadIndexAndIcons(source, Registry().dataDir, limits, *job); });
  });
}

// The index fetched, then the archive it names (with its size as the limit and the
// job's progress), then the worker's steps over them.
void RetrieveFetchingFirst(const std::shared_ptr<Job>& job, const fs::path& scratch) {
  const std::string indexUrl = engine::JoinUrl(job->source, "index.json");
  const engine::DownloadLimits indexLimits = LimitsFor(kMaxIndexBytes, job->limits);
  FetchAllFirst({indexUrl}, indexLimits, [job, scratch, indexUrl, indexLimits] {
    engine::DownloadProgress progress;
    Parsed<PackageIndex> index = FetchIndex(job->source, job->limits, progress);
    const IndexEntry* entry = index.value ? index.value->Find(job->categoryID) : nullptr;
    auto work = [job, scratch] { WorkerMain(job, scratch); };
    if (!entry) {  // the steps say why
      FetchAllFirst({indexUrl}, indexLimits, work);
      return;
    }
    const std::string archiveUrl = engine::JoinUrl(job->source, entry->address);
    job->size = entry->size;
    engine::FetchFirst(archiveUrl, LimitsFor(entry->size, job->limits),
                       std::shared_ptr<engine::DownloadProgress>(job, &job->progress),
                       [work, indexUrl, indexLimits](const engine::DownloadResult&) {
                         FetchAllFirst({indexUrl}, indexLimits, work);
                       });
  });
}

void ReapFinishedWorkers() {
  auto& workers = Registry().workers;
  // The iterator moves on only when nothing is erased; erase already returns the next one.
  for (auto it = workers.begin(); it != workers.end();) {
    if (it->job->finished) {
      it->thread.join();
      it = workers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

// ---- 1. Configuration -------------------------------------------------------

void Configure(const fs::path& dataDir, const std::string& sourceUrl) {
  Registry().dataDir = dataDir;
  Registry().source = sourceUrl;
  engine::AssetPackages::SetRoot(InstalledRoot(dataDir));
  engine::Resources::Mount(GlobalsManager::resourcePath + "/category", IconsFolder(dataDir));
}

const std::string& SourceUrl() { return Registry().source; }
const fs::path& DataDir() { return Registry().dataDir; }
void SetTimeLimits(const TimeLimits& limits) { Registry().limits = limits; }

std::string PackageName(int categoryID) { return "category" + std::to_string(categoryID); }
fs::path InstalledFolder(int categoryID) { return InstalledRoot(Registry().dataDir) / PackageName(categoryID); }

// ---- 2. Installed packages --------------------------------------------------

void LoadInstalled() {
  if (Registry().dataDir.empty()) return;
  std::error_code ec;
  // Clears what an interrupted run left behind. Running retrievals have their scratch folders here
  // too, so this must not be called while one is under way.
  fs::remove_all(StagingRoot(Registry().dataDir), ec);
  for (const std::string& name : engine::AssetPackages::Available()) {
    const int id = CategoryOfFolderName(name);
    // Folders with other names are passed over, and so are packages already loaded, which makes a
    // second call harmless.
    if (!id || Registry().installed.count(id)) continue;
    const fs::path folder = InstalledRoot(Registry().dataDir) / name;
    Parsed<Manifest> manifest = ReadManifestOf(folder, id);
    // A bad package is logged and left on disk; the others still load.
    if (!manifest.value) {
      engine::Log("Packages: " + name + " is not loaded: " + manifest.error);
      continue;
    }
    CopyIconOf(folder, id, false);
    LoadPackage(id, std::move(*manifest.value));
  }
}

// The pointer refers into the registry; loading the same category again replaces the contents
// behind it, so do not keep it.
const Manifest* InstalledManifest(int categoryID) {
  auto it = Registry().installed.find(categoryID);
  return it == Registry().installed.end() ? nullptr : &it->second;
}

std::string FrenchGenderOf(int categoryID, int wordID) {
  const Manifest* manifest = InstalledManifest(categoryID);
  if (!manifest) return "";
  auto gender = manifest->frenchGenders.find(wordID);
  return gender == manifest->frenchGenders.end() ? "" : gender->second;
}

// ---- 3. Glue with the shared lists ------------------------------------------

bool JoinCategories(CategoryList& list) {
  // The index goes first and the installed packages second. A category in both is inserted as
  // Downloadable and raised to Downloaded in the same call. One that is installed but no longer
  // offered is added from its manifest.
  bool changed = false;
  if (Registry().index)
    for (const IndexEntry& entry : Registry().index->categories)
      if (!FindCategory(list, entry.id)) {
        InsertById(list, std::make_shared<Category>(CategoryOf(entry)));
        changed = true;
      }
  for (const auto& [id, manifest] : Registry().installed) {
    if (auto category = FindCategory(list, id)) {
      // Only Downloadable is raised, so any other status a category has is kept.
      if (category->categoryStatus == CategoryStatus::Downloadable) {
        category->categoryStatus = CategoryStatus::Downloaded;
        changed = true;
      }
      continue;
    }
    InsertById(list, std::make_shared<Category>(1, id, manifest.names.at("en"), CategoryStatus::Downloaded, id));
    changed = true;
  }
  return changed;
}

bool JoinWords(WordList& list) {
  bool changed = false;
  for (const auto& [id, manifest] : Registry().installed) changed = MatchManifest(list, manifest) || changed;
  return changed;
}

// ---- 4. The index -----------------------------------------------------------

void RefreshIndex() {
  Shared& shared = Registry();
  if (shared.source.empty()) return;
  if (shared.indexWorker.joinable()) {
    if (!shared.indexJob->done) return;
    shared.indexWorker.join();
  }
  shared.indexJob = std::make_shared<IndexJob>();
  if (!engine::kThreadsAvailable) {
    RefreshIndexFetchingFirst(shared.indexJob);
    return;
  }
  shared.indexWorker = std::thread([source = shared.source, dataDir = shared.dataDir, limits = shared.limits,
                                    job = shared.indexJob] { ReadIndexAndIcons(source, dataDir, limits, *job); });
}

// Null until an index has been adopted. The next adopted index replaces the contents, so compare
// IndexGeneration before relying on anything kept from here.
const PackageIndex* CurrentIndex() { return Registry().index ? &*Registry().index : nullptr; }

int IndexGeneration() { return Registry().indexGeneration; }

bool IndexUnreachable() { return Registry().indexUnreachable; }

// ---- 5. Retrieval -----------------------------------------------------------

std::shared_ptr<Retrieval> Retrieval::Start(int categoryID) {
  ReapFinishedWorkers();
  static std::atomic<unsigned> serial{0};
  auto job = std::make_shared<Job>();
  job->categoryID = categoryID;
  job->source = Registry().source;
  job->dataDir = Registry().dataDir;
  job->limits = Registry().limits;
  for (const auto& word : GlobalsManager::wordList)
    if (word && word->categoryID != categoryID) job->otherWords.push_back(std::make_shared<Word>(*word));
  auto retrieval = std::make_shared<Retrieval>(job);
  if (job->source.empty() || job->dataDir.empty()) {
    Fail(*job, "No package source is set.");
    job->finished = true;
    return retrieval;
  }
  const fs::path scratch = StagingRoot(job->dataDir) / (PackageName(categoryID) + "-" + std::to_string(++serial));
  if (engine::kThreadsAvailable)
    Registry().workers.push_back({job, std::thread(WorkerMain, job, scratch)});
  else
    RetrieveFetchingFirst(job, scratch);
  return retrieval;
}

Retrieval::Status Retrieval::Poll() const {
  Status status;
  {
    // State and message are copied under one lock, so they belong together.
    std::lock_guard<std::mutex> lock(job_->mutex);
    status.state = job_->state;
    status.message = job_->message;
  }
  // Read once, so the test and the division use the same value. With 500 of 2000 bytes received
  // the result is 25; the cap holds it at 100 at most.
  const std::uint64_t size = job_->size;
  if (size > 0) status.percent = static_cast<int>(std::min<std::uint64_t>(100, job_->progress.received * 100 / size));
  return status;
}

void Retrieval::Cancel() {
  // The flag is set before Fail waits for the mutex, so a worker that gets the mutex first can
  // still see it. The status changes at once, while the thread winds down by itself.
  job_->progress.cancel = true;
  Fail(*job_, "The retrieval was cancelled.");
}

int Retrieval::categoryID() const { return job_->categoryID; }

bool BackgroundWorkPending() {
  const Shared& shared = Registry();
  if (shared.indexJob && !shared.indexJob->done) return true;
  return std::any_of(shared.workers.begin(), shared.workers.end(), [](const Worker& w) { return !w.job->finished; });
}

void StopAll() {
  Shared& shared = Registry();
  if (shared.indexJob) shared.indexJob->progress.cancel = true;
  for (Worker& worker : shared.workers) worker.job->progress.cancel = true;
  for (Worker& worker : shared.workers) worker.thread.join();
  shared.workers.clear();
  if (shared.indexWorker.joinable()) shared.indexWorker.join();
}

void ResetForTests() {
  StopAll();
  for (const auto& [id, manifest] : Registry().installed) engine::Resources::Unmount(InstalledFolder(id));
  if (!Registry().dataDir.empty()) engine::Resources::Unmount(IconsFolder(Registry().dataDir));
  Registry().installed.clear();
  Registry().index.reset();
  Registry().indexUnreachable = false;
  Registry().source.clear();
  Registry().dataDir.clear();
  Registry().limits = {};
  engine::AssetPackages::UnloadAll();
}

}  // namespace packages
