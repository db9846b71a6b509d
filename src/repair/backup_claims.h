// SPDX-License-Identifier: MIT
// The names a run's fixes have claimed in their backup folders. Fixes made
// at once of two areas whose files share their names (general.JHR in two
// folders, one --backup folder) must not both take the run's folder: the
// second goes to the next one, as it would after the first had written
// there. The claim and the look at what the folder already holds are one
// step, and a folder is made or removed only while nobody else claims or
// removes: a fix that is dropped never takes away a folder another fix is
// about to write its copies into.
#ifndef QUARVEL_REPAIR_BACKUP_CLAIMS_H_
#define QUARVEL_REPAIR_BACKUP_CLAIMS_H_

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quarvel::repair {

class BackupClaims {
 public:
  // Claims the files `names` in `folder` when none of them is there or
  // claimed already; returns whether it did.
  bool Claim(const std::string& folder, const std::vector<std::string>& names);
  // Makes the folder `path` (one that exists is fine); *made says whether
  // it was not there before. False with the reason in *error.
  bool MakeFolder(const std::string& path, bool* made, std::string* error);
  // Gives back what Claim took in `folder` (a fix given up or dropped), and
  // removes each of `folders` (innermost first) that is empty and in which
  // nobody claims anything.
  void Release(const std::string& folder, const std::vector<std::string>& names,
               const std::vector<std::string>& folders);

 private:
  std::mutex mutex_;
  std::set<std::string> claimed_;  // folder/name, guarded by mutex_
};

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_BACKUP_CLAIMS_H_
