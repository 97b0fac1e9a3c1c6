// Downloadable categories: the package source, the packages installed in the data
// directory, and the retrieval of one more.
//
// Layout in the data directory:
//   packages/category<id>/    an installed package: manifest.json, icon.png,
//                             images/<wordID>.png, sounds<code>/<wordID>.ogg
//   package-icons/<id>.png    the icons of the index, shown before a download
//   package-staging/          downloads and unpacking in progress (emptied at start)
// An installed package is mounted under the resource root "words", so its pictures
// and recordings are found by the same paths as the built-in ones
// ("words/images/2001", "words/soundsfr/2001"), and the icons under
// "words/category".
//
// Retrieval runs on a worker thread: the index is read again, the archive
// downloaded into the staging folder, its size and SHA-256 checked, unpacked with
// the entry checks and limits of PackageArchive.h, the manifest checked, and the
// folder renamed into place. The main thread then loads the package, joins its
// words to the word list and stores the category with status 4. Any failure
// leaves the installed packages and the stored progress as they were.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/GlobalsManager.h"
#include "core/PackageIndex.h"

namespace packages {

// The package source (a folder address holding index.json) and the data
// directory. Mounts the icons; does not load anything yet.
void Configure(const std::filesystem::path& dataDir, const std::string& sourceUrl);
const std::string& SourceUrl();
const std::filesystem::path& DataDir();
// How long a download may take: `stallSeconds` without a byte, or in all
// `deadlineSeconds` (0: a minute plus the time its size takes at 16 KiB/s).
// Tests shorten them.
struct TimeLimits {
  long stallSeconds = 30;
  long deadlineSeconds = 0;
};
void SetTimeLimits(const TimeLimits& limits);

// "category" + id, the asset package name of a category.
std::string PackageName(int categoryID);
std::filesystem::path InstalledFolder(int categoryID);

// Start-up: clears what an interrupted retrieval left, then loads every
// installed package whose manifest reads (a broken one is skipped and logged).
void LoadInstalled();
// The manifest of a loaded package, or nullptr.
const Manifest* InstalledManifest(int categoryID);
// The gender ("m", "f") of the French name of a loaded package's word; "" when unknown.
std::string FrenchGenderOf(int categoryID, int wordID);

// Core glue. Joins the categories of the last index read (status 3) and of the
// installed packages (status 4) to `list`, sorted by id after the built-in one;
// a status 3 category whose package is loaded becomes 4. True when it changed.
bool JoinCategories(CategoryList& list);
// Adds the words of the loaded packages that `list` does not hold. True when it changed.
bool JoinWords(WordList& list);

// Reads the index on a worker thread; when it arrives, its categories join the
// shared list, which is then stored. A source that cannot be read changes no
// category; it marks the index unreachable (a new generation) until a reading succeeds.
void RefreshIndex();
// The last index read, or nullptr.
const PackageIndex* CurrentIndex();
// How many indexes have joined the shared list so far: a screen built from the
// list builds itself again when this changes.
int IndexGeneration();
// True when the last reading of the index failed (no source answered, or no index).
bool IndexUnreachable();

class Retrieval {
 public:
  enum class State { Running, Succeeded, Failed };
  struct Status {
    State state = State::Running;
    int percent = -1;     // of the download, -1 before the size is known
    std::string message;  // why it failed
  };
  // Starts fetching the category; the returned job is polled from the main thread.
  static std::shared_ptr<Retrieval> Start(int categoryID);
  Status Poll() const;
  // Stops the job as soon as it can; nothing is installed after this.
  void Cancel();
  int categoryID() const;

  struct Job;
  explicit Retrieval(std::shared_ptr<Job> job) : job_(std::move(job)) {}

 private:
  std::shared_ptr<Job> job_;
};

// True while the index is being read or a retrieval's worker runs (main thread).
bool BackgroundWorkPending();
// Cancels every running job and download (the index and its icons too) and waits
// for the workers (quit, tests).
void StopAll();
// Forgets the configuration, the index and the installed packages (tests).
void ResetForTests();

}  // namespace packages
