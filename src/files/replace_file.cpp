#include "files/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "errors/run_time_error.h"
#include "files/file_error.h"
#include "files/open_file.h"

namespace telvo {
namespace {

// The directory part of path with its slash ("" for none), and the name.
struct Place {
  std::string dir;
  std::string base;
};

Place PlaceOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The temporary a writer uses for the file named base in dir.
std::string WritersTemporary(const Place& place, pid_t writer, int attempt) {
  return place.dir + "." + place.base.substr(0, 100) + "." +
         std::to_string(writer) + "." + std::to_string(attempt) + ".tmp";
}

// The writer's process number in a name WritersTemporary made for base, or 0.
pid_t TemporaryWriter(std::string_view name, const std::string& base) {
  const std::string prefix = "." + base.substr(0, 100) + ".";
  if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return 0;
  name.remove_prefix(prefix.size());
  name.remove_suffix(4);
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos) return 0;
  pid_t writer = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9' || writer > 99999999) return 0;
    writer = writer * 10 + (c - '0');
  }
  return writer;
}

// A writer killed outright (SIGKILL, a power cut) leaves its temporary
// behind; the next write of the same file removes those whose writer is gone.
// A live writer's, another node's at work, stays.
void RemoveLeftTemporaries(const Place& place) {
  DIR* listing = opendir(place.dir.empty() ? "." : place.dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const pid_t writer = TemporaryWriter(entry->d_name, place.base);
    if (writer > 0 && kill(writer, 0) != 0 && errno == ESRCH) {
      unlink((place.dir + entry->d_name).c_str());
    }
  }
  closedir(listing);
}

// The temporary, open and empty: the one named, or a fresh one of this
// writer's own that no other writer can be using.
OpenFile OpenTemporary(const std::string& path, const Place& place,
                       const std::string& named) {
  if (!named.empty()) return OpenFile(named, FileAccess::kTruncate);
  for (int attempt = 0;; ++attempt) {
    int err = 0;
    std::optional<OpenFile> file =
        OpenFile::OpenIfAble(WritersTemporary(place, getpid(), attempt),
                             FileAccess::kCreateNew, &err);
    if (file) return std::move(*file);
    if (err != EEXIST || attempt == 100) ThrowFileError(err, path);
  }
}

// Runs a step on the temporary; a failure names blamed in its stead.
template <class Step>
void Blaming(const OpenFile& temp, const std::string& blamed, Step step) {
  try {
    step();
  } catch (const RunTimeError& error) {
    if (blamed == temp.path()) throw;
    // The detail is the temporary's name and then the system's reason.
    throw RunTimeError(error.number(),
                       blamed + error.detail().substr(temp.path().size()));
  }
}

bool NoHardLinks(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

// The backup becomes a second name for the old file, so the file never goes
// missing under its own name: a node opening it meanwhile would create an
// empty one. Only where the file system has no hard links does the old file
// move aside; then true.
bool KeepBackup(const std::string& path, const std::string& backup) {
  if (unlink(backup.c_str()) != 0 && errno != ENOENT) {
    ThrowFileError(errno, backup);
  }
  if (link(path.c_str(), backup.c_str()) == 0) return false;
  if (!NoHardLinks(errno)) ThrowFileError(errno, backup);
  if (rename(path.c_str(), backup.c_str()) != 0) ThrowFileError(errno, path);
  return true;
}

}  // namespace

FileIdentity ReplaceFile(const std::string& path, std::string_view bytes,
                         const ReplaceOptions& options) {
  struct stat old;
  const bool have_old = stat(path.c_str(), &old) == 0;
  if (!have_old && !options.backup.empty()) ThrowFileError(errno, path);

  const Place place = PlaceOf(path);
  OpenFile temp = OpenTemporary(path, place, options.temporary);
  // A writer's own temporary is no name the sysop knows: its failures are
  // the file's.
  const std::string& blamed = options.temporary.empty() ? path : temp.path();
  const int fd = temp.descriptor();
  FileIdentity id;
  bool moved = false;
  try {
    Blaming(temp, blamed, [&] { temp.Write(bytes); });
    if (have_old) {
      // Only a privileged door can hand the file back to another owner; an
      // ordinary one writes its own files and loses nothing by the refusal.
      if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
        ThrowFileError(errno, blamed);
      }
      if (fchmod(fd, old.st_mode & 07777) != 0) ThrowFileError(errno, blamed);
    }
    if (options.durable && fsync(fd) != 0) ThrowFileError(errno, blamed);
    Blaming(temp, blamed, [&] { id = temp.Identity(); });
    Blaming(temp, blamed, [&] { temp.Close(); });
    if (!options.backup.empty()) moved = KeepBackup(path, options.backup);
    if (rename(temp.path().c_str(), path.c_str()) != 0) {
      ThrowFileError(errno, path);
    }
  } catch (const RunTimeError&) {
    if (moved) rename(options.backup.c_str(), path.c_str());
    unlink(temp.path().c_str());
    throw;
  }

  // Make the rename itself durable; the new file is complete either way.
  if (options.durable) {
    const int dir = open(place.dir.empty() ? "." : place.dir.c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  if (options.temporary.empty()) RemoveLeftTemporaries(place);
  return id;
}

std::string LinkTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      std::string target(real);
      std::free(real);
      return target;
    }
  }
  return path;
}

}  // namespace telvo
