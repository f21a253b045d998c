/*
 * Finds what a finished call left running by scanning /proc for processes in the door's session or
 * whose working directory is the node directory, skipping the scanner itself. ProcessesLeft
 * retries the scan up to 30 times, 100 ms apart, so processes still exiting get about three
 * seconds before they count.
 */
#include "soak_processes.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace telvo::soak {
namespace fs = std::filesystem;

namespace {

// The session id and name from /proc/PID/stat; false once the process is gone.
bool ReadStat(const std::string& pid, pid_t& session, std::string& name) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  // The close uses rfind because the command name can itself hold a parenthesis or a space.
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  name = stat.substr(open + 1, close - open - 1);
  // After the name: state, parent, process group, session.
  std::istringstream rest(stat.substr(close + 2));
  std::string state;
  long parent = 0, group = 0, sid = 0;
  rest >> state >> parent >> group >> sid;
  session = static_cast<pid_t>(sid);
  return true;
}

std::vector<std::string> Scan(pid_t session, const fs::path& node_dir) {
  std::vector<std::string> left;
  const std::string own = std::to_string(getpid());
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == own)
      continue;
    pid_t sid = -1;
    std::string name;
    if (!ReadStat(pid, sid, name)) continue;
    std::error_code no_cwd;
    // A process of another user, or one already gone, fails here and can still match by session.
    const fs::path cwd = fs::read_symlink(entry.path() / "cwd", no_cwd);
    const bool in_node = !no_cwd && (cwd == node_dir);
    if (sid == session || in_node) left.push_back(pid + " " + name);
  }
  return left;
}

}  // namespace

std::vector<std::string> ProcessesLeft(pid_t session,
                                       const fs::path& node_dir) {
  // Resolved the way the kernel's cwd link is, so a relative or linked node path still compares
  // equal.
  const fs::path dir = fs::weakly_canonical(node_dir);
  std::vector<std::string> left;
  for (int look = 0; look < 30; ++look) {
    left = Scan(session, dir);
    if (left.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return left;
}

}  // namespace telvo::soak
