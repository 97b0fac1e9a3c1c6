// The preference store (see PrefStore.h): values in memory, the changes of the
// frame queued until Commit() hands them to the SQLite file in one transaction.
#include "engine/PrefStore.h"

#include "engine/Log.h"
#include "engine/SqlitePrefBackend.h"

namespace engine {

struct PrefStore::Pending : PrefChanges {};

PrefStore::PrefStore() : pending_(std::make_unique<Pending>()), answers_(std::vector<AnswerRow>{}) {}

PrefStore::PrefStore(const std::string& path) : pending_(std::make_unique<Pending>()), path_(path) {
  try {
    backend_ = std::make_unique<PrefBackend>(path);
    backend_->LoadInto(ints_, strings_);
  } catch (const PrefBackendError& error) {
    backend_.reset();
    ints_.clear();
    strings_.clear();
    answers_.emplace();
    ReportFailure(error.what());
    return;
  }
  if (!backend_->IsWritable()) ReportFailure(backend_->WriteProblem());
}

PrefStore::~PrefStore() = default;

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
  const auto found = ints_.find(key);
  return found == ints_.end() ? defaultValue : found->second;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
  const auto found = strings_.find(key);
  return found == strings_.end() ? defaultValue : found->second;
}

bool PrefStore::HasIntKey(const std::string& key) const { return ints_.contains(key); }

bool PrefStore::HasStringKey(const std::string& key) const { return strings_.contains(key); }

void PrefStore::SetInt(const std::string& key, int value) {
  const auto found = ints_.find(key);
  if (found != ints_.end() && found->second == value) return;
  ints_[key] = value;
  pending_->ints[key] = value;
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
  const auto found = strings_.find(key);
  if (found != strings_.end() && found->second == value) return;
  strings_[key] = value;
  pending_->strings[key] = value;
}

void PrefStore::DeleteKey(const std::string& key) {
  if (ints_.erase(key) > 0) pending_->ints[key] = std::nullopt;
  if (strings_.erase(key) > 0) pending_->strings[key] = std::nullopt;
}

void PrefStore::DeleteAll() {
  ints_.clear();
  strings_.clear();
  *pending_ = Pending{};
  pending_->clearAll = true;
  answers_.emplace();
}

void PrefStore::AppendAnswer(const AnswerRow& row) {
  pending_->answers.push_back(row);
  if (answers_) answers_->push_back(row);
}

const std::vector<AnswerRow>& PrefStore::Answers() const {
  if (answers_) return *answers_;
  try {
    answers_ = backend_->ReadAnswers();
  } catch (const PrefBackendError& error) {
    Log("preference store: " + std::string(error.what()) + "; the answer history starts empty");
    answers_.emplace();
  }
  answers_->insert(answers_->end(), pending_->answers.begin(), pending_->answers.end());
  return *answers_;
}

bool PrefStore::Commit() {
  if (pending_->Empty()) return true;
  if (path_.empty()) {
    *pending_ = Pending{};
    return true;
  }
  if (!IsPersistent()) return false;
  try {
    backend_->Write(*pending_);
  } catch (const PrefBackendError& error) {
    ReportFailure(error.what());
    return false;
  }
  *pending_ = Pending{};
  reportedFailure_ = false;
  return true;
}

bool PrefStore::HasPendingChanges() const { return !pending_->Empty(); }

bool PrefStore::IsPersistent() const { return backend_ && backend_->IsWritable(); }

nlohmann::json PrefStore::Dump() const {
  return {{"ints", ints_}, {"strings", strings_}};
}

void PrefStore::ReportFailure(const std::string& problem) {
  if (reportedFailure_) return;
  reportedFailure_ = true;
  Log("preference store: " + problem + "; changes are kept in memory");
}

namespace {
std::unique_ptr<PrefStore>& GlobalStore() {
  static std::unique_ptr<PrefStore> store = std::make_unique<PrefStore>();
  return store;
}
}  // namespace

PrefStore& Prefs() { return *GlobalStore(); }

void SetPrefs(std::unique_ptr<PrefStore> store) {
  GlobalStore() = store ? std::move(store) : std::make_unique<PrefStore>();
}

}  // namespace engine
