// Files a run must not leave behind, and the sweep at start that removes
// what an earlier run left when it was killed: database images of earlier
// versions in the temporary folder ("QOV-" and digits) and the temporary
// files of a save beside its target ("<target>.tmp-" and ten characters).
//
// A save's temporary file is announced by a note: a small file in the state
// folder ($XDG_STATE_HOME/dalvero/pending, else ~/.local/state/dalvero/pending)
// holding its path, locked (flock) for as long as the note lives. A note
// that nobody holds belongs to a run that ended without cleaning up.
// Thread-safe; a note belongs to one owner.
#pragma once

#include <filesystem>

namespace Lib {

class PendingNote {
 public:
  // Notes `file` (made absolute). Without a usable state folder nothing is
  // noted: the save goes on, only the sweep cannot find its file.
  static PendingNote For(const std::filesystem::path& file);
  PendingNote() = default;
  PendingNote(PendingNote&& other) noexcept;
  PendingNote& operator=(PendingNote&&) = delete;
  ~PendingNote();  // removes the note

 private:
  std::filesystem::path note_;
  int fd_ = -1;
};

// Removes the leftovers of runs that have ended. Files are removed only
// when they are regular files of this user with names of the forms above.
void RemoveLeftoverFiles();

}  // namespace Lib
