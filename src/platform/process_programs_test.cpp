/*
 * Runs real child processes through ProcessPrograms and checks what they leave behind. Each test
 * writes small shell scripts into a fresh temporary directory, runs them with Run or RunShell, and
 * reads their output back from files, pipes or socket pairs. The terminal tests open a
 * pseudo-terminal pair and make the call inside a forked helper process. The helper makes the
 * terminal its controlling one when a test needs that, so foreground changes never reach the test
 * runner's own terminal. A helper that hangs is killed after 30 seconds.
 */
#include "platform/process_programs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/process_ends.h"

namespace telvo {
namespace {

namespace fs = std::filesystem;

class ProcessProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / "telvo-programs-XXXXXX").string();
    // mkdtemp rewrites the six X characters inside pattern's own buffer, so on success pattern
    // names the directory it created.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The file gets mode 0755 because Run execs it by path, and a file without the execute bit would
  // fail to start.
  std::string Script(const std::string& name, const std::string& text) {
    fs::path path = dir_ / name;
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
    return path.string();
  }
  std::string Path(const std::string& name) const {
    return (dir_ / name).string();
  }
  // A missing file reads as an empty string, because inserting an empty stream buffer puts no
  // characters into text.
  std::string Slurp(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  ProcessPrograms programs_;
};

// Reads from fd until end of data (the writer is gone and nothing is left).
std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  return text;
}

TEST_F(ProcessProgramsTest,
       ArgumentsArriveUntouchedWithOrWithoutInterpreterLine) {
  // Separators, quotes, command substitution, a leading dash, a glob and an empty string would
  // each be split, expanded or run if a shell ever parsed them.
  const std::vector<std::string> args = {"two  blanks here",
                                         "\"double\" 'single'",
                                         "$(touch PWNED)",
                                         "a; touch PWNED2",
                                         "-n",
                                         "`touch PWNED3`",
                                         "*",
                                         ""};
  std::string expected;
  for (const std::string& arg : args) expected += arg + "\n";

  // The body prints each argument on a line of its own into out, and exit 3 shows that the status
  // comes back through Run.
  const std::string body =
      "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + Path("out") +
      "\"\nexit 3\n";
  // The pass without "#!" sends the file to /bin/sh as a script, and the arguments must still
  // arrive as its positional parameters.
  for (std::string header : {"#!/bin/sh\n", ""}) {
    SCOPED_TRACE(header.empty() ? "script without #!" : "script with #!");
    std::vector<std::string> argv{Script("PROT.BAT", header + body)};
    argv.insert(argv.end(), args.begin(), args.end());
    // Run from the temporary directory, so a command that slipped through to a
    // shell would leave its file where the test looks.
    fs::path old_cwd = fs::current_path();
    fs::current_path(dir_);
    int status = programs_.Run(argv, {}, {});
    fs::current_path(old_cwd);

    EXPECT_EQ(status, 3);
    EXPECT_EQ(Slurp("out"), expected);
    for (const char* name : {"PWNED", "PWNED2", "PWNED3"}) {
      EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    }
  }
}

TEST_F(ProcessProgramsTest, StandardStreamsComeFromTheGivenDescriptors) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // The six bytes wait in the socket buffer, so the script's read finds them at once.
  ASSERT_EQ(write(pair[0], "hello\n", 6), 6);
  std::string script = Script(
      "echo", "#!/bin/sh\nread line\necho \"got $line\"\necho oops >&2\n");

  // Standard error follows standard output when it is not given.
  EXPECT_EQ(
      programs_.Run({script}, {.stdin_fd = pair[1], .stdout_fd = pair[1]}, {}),
      0);
  close(pair[1]);
  EXPECT_EQ(ReadAll(pair[0]), "got hello\noops\n");
  close(pair[0]);

  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  std::string probe = Script(
      "probe",
      "#!/bin/sh\nif read x; then echo data; else echo eof; fi\necho e >&2\n");
  // A stdin_fd of -1 gives /dev/null, so read fails and the script prints eof. Standard error goes
  // to its own pipe here.
  EXPECT_EQ(programs_.Run(
                {probe},
                {.stdin_fd = -1, .stdout_fd = out[1], .stderr_fd = err[1]}, {}),
            0);
  close(out[1]);
  close(err[1]);
  EXPECT_EQ(ReadAll(out[0]), "eof\n");
  EXPECT_EQ(ReadAll(err[0]), "e\n");
  close(out[0]);
  close(err[0]);
}

TEST_F(ProcessProgramsTest, NonBlockingLineIsBlockingForTheChildOnly) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int flags = fcntl(pair[1], F_GETFL);
  ASSERT_EQ(fcntl(pair[1], F_SETFL, flags | O_NONBLOCK), 0);
  std::string script =
      Script("flags", "#!/bin/sh\nexec grep flags: /proc/self/fdinfo/0\n");

  EXPECT_EQ(
      programs_.Run({script}, {.stdin_fd = pair[1], .stdout_fd = pair[1]}, {}),
      0);
  // The door's descriptor must still be non-blocking after Run returns, even though the child saw
  // the flag clear.
  EXPECT_EQ(fcntl(pair[1], F_GETFL), flags | O_NONBLOCK);
  close(pair[1]);
  std::istringstream line(ReadAll(pair[0]));
  std::string label;
  int child_flags = -1;
  // The fdinfo flags field is written in octal, so it has to be parsed with std::oct.
  line >> label >> std::oct >> child_flags;
  EXPECT_EQ(label, "flags:");
  EXPECT_GE(child_flags, 0);
  EXPECT_EQ(child_flags & O_NONBLOCK, 0);
  close(pair[0]);
}

TEST_F(ProcessProgramsTest, ChildStartsCleanWhateverTheDoorInherited) {
  // Descriptors without close-on-exec (low and high numbers), an ignored and a
  // blocked signal: the door has all of these, and a transfer program must see
  // none of them.
  int leak[2];
  ASSERT_EQ(pipe(leak), 0);
  // F_DUPFD gives the lowest free number of at least 200, and the copy has no close-on-exec flag.
  // This checks that the child closes high descriptors as well as low ones.
  int high_leak = fcntl(leak[0], F_DUPFD, 200);
  ASSERT_GE(high_leak, 200);
  struct sigaction ignore {
  }, old_action{};
  ignore.sa_handler = SIG_IGN;
  // An ignored disposition and a blocked mask both survive exec, so the child is clean only if Run
  // resets them itself.
  sigaction(SIGPIPE, &ignore, &old_action);
  sigset_t usr1, old_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &old_mask);

  std::string script = Script(
      "clean", "#!/bin/sh\nfor fd in " + std::to_string(leak[1]) + " " +
                   std::to_string(high_leak) +
                   "; do [ -e /proc/$$/fd/$fd ] && echo leaked || echo closed; "
                   "done\nexec grep -E '^Sig(Blk|Ign)' /proc/self/status\n");
  int out = open(Path("out").c_str(), O_CREAT | O_WRONLY, 0600);
  int status = programs_.Run({script}, {.stdout_fd = out}, {});
  close(out);

  // These are restored before the checks, so later tests in this process run with the runner's own
  // mask and SIGPIPE action.
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGPIPE, &old_action, nullptr);
  close(leak[0]);
  close(leak[1]);
  close(high_leak);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(
      Slurp("out"),
      "closed\nclosed\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST_F(ProcessProgramsTest, ExitStatusOrMinusOneWhenItCannotStart) {
  std::ofstream(Path("not-executable")) << "#!/bin/sh\nexit 0\n";
  // The "killed" script sends itself SIGTERM, so its status is 128 + 15 = 143. A missing path, a
  // file without execute permission, a directory and an empty path each fail to start and give -1.
  struct Case {
    std::string program;
    int status;
  } cases[] = {
      {Script("exit42", "#!/bin/sh\nexit 42\n"), 42},
      {Script("exit0", "exit 0\n"), 0},
      {Script("killed", "#!/bin/sh\nkill -TERM $$\n"), 128 + SIGTERM},
      // Exit status 127 from a program that ran is not a failure to start.
      {Script("exit127", "#!/bin/sh\nexit 127\n"), 127},
      {Path("missing"), -1},
      {Path("not-executable"), -1},
      {dir_.string(), -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(programs_.Run({c.program}, {}, {}), c.status) << c.program;
  }
  // An empty argument vector has no program to run, so it also gives -1.
  EXPECT_EQ(programs_.Run({}, {}, {}), -1);
}

TEST_F(ProcessProgramsTest, WatchEndsTheProgramAndWhatItStarted) {
  // Both the script and the reader it starts wait for a writer that never
  // comes.
  ASSERT_EQ(mkfifo(Path("never").c_str(), 0600), 0);
  // Opening a FIFO for reading blocks until a writer appears, so both cat processes hang. The
  // script reports the background one's pid first.
  std::string script =
      Script("hang", "#!/bin/sh\ncat \"$1\" &\necho $!\nexec cat \"$1\"\n");
  int report[2];
  // The non-blocking read end lets call_is_over return false at once when nothing has arrived yet.
  ASSERT_EQ(pipe2(report, O_NONBLOCK), 0);
  // The script's report wakes the wait, and the call is over once it came.
  pid_t started = 0;
  // The answer turns true only after the pid line is read. Run must then end the script and the
  // background cat that it left behind.
  ProgramWatch watch{.wake_fd = report[0], .call_is_over = [&] {
                       char text[32] = {};
                       if (read(report[0], text, sizeof text - 1) <= 0)
                         return false;
                       started = std::atoi(text);
                       return true;
                     }};

  EXPECT_EQ(
      programs_.Run({script, Path("never")}, {.stdout_fd = report[1]}, watch),
      kProgramAbandoned);
  close(report[0]);
  close(report[1]);
  ASSERT_GT(started, 0);
  // The background cat's pid shows that the watch also ended what the program started, not only
  // argv[0].
  EXPECT_TRUE(testing::EndsSoon(started));
}

// Runs body in a child process and returns what it returned; -1 when it did
// not finish within a generous limit, so a shell that never ends cannot hang
// the tests.
int InHelperProcess(const std::function<int()>& body) {
  int result_pipe[2];
  if (pipe(result_pipe) < 0) return -1;
  pid_t pid = fork();
  // The child leaves through _exit, so the forked copy of the test framework runs no exit
  // handlers.
  if (pid == 0) {
    close(result_pipe[0]);
    int result = body();
    ssize_t ignored = write(result_pipe[1], &result, sizeof result);
    (void)ignored;
    _exit(0);
  }
  close(result_pipe[1]);
  pollfd ready{result_pipe[0], POLLIN, 0};
  int result = -1;
  // On a timeout or a short read the helper is killed, and the waitpid below still reaps it.
  if (poll(&ready, 1, 30000) != 1 ||
      read(result_pipe[0], &result, sizeof result) != sizeof result) {
    kill(pid, SIGKILL);
    result = -1;
  }
  close(result_pipe[0]);
  waitpid(pid, nullptr, 0);
  return result;
}

class ProcessProgramsShellTest : public ProcessProgramsTest {
 protected:
  void SetUp() override {
    ProcessProgramsTest::SetUp();
    // O_NOCTTY keeps the test runner from taking the pseudo-terminal as its controlling terminal.
    // grantpt and unlockpt must succeed before the slave can be opened by its name.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_name_ = ptsname(master_);
    // The shell reports its own process group and the terminal's foreground
    // group (fields 5 and 8 of its stat line).
    shell_ = Script("shell",
                    "#!/bin/sh\n"
                    "read -r pid comm state ppid pgrp session tty tpgid rest < "
                    "/proc/$$/stat\n"
                    "echo \"$$ $pgrp $tpgid\" > \"" +
                        Path("out") + "\"\nexit 7\n");
  }
  void TearDown() override {
    close(master_);
    ProcessProgramsTest::TearDown();
  }

  // "pid pgrp tpgid" from the shell: it led its own group, in the foreground.
  void ExpectShellWasForeground() {
    std::istringstream fields(Slurp("out"));
    long pid = 0, pgrp = -1, tpgid = -2;
    fields >> pid >> pgrp >> tpgid;
    EXPECT_GT(pid, 0);
    EXPECT_EQ(pgrp, pid);
    EXPECT_EQ(tpgid, pid);
  }

  int master_ = -1;
  std::string slave_name_;
  std::string shell_;
};

TEST_F(ProcessProgramsShellTest, ShellTakesTheDoorsTerminalAndGivesItBack) {
  // setsid makes the helper a session leader, so TIOCSCTTY can make the slave its controlling
  // terminal. A result of 1000 marks a failed setup, and the added 100 marks a terminal that was
  // not given back.
  int result = InHelperProcess([&] {
    // The helper is a door whose controlling terminal is the console.
    setsid();
    int terminal = open(slave_name_.c_str(), O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) < 0) return 1000;
    setenv("SHELL", shell_.c_str(), 1);
    int status = ProcessPrograms().RunShell(terminal, {});
    bool given_back = tcgetpgrp(terminal) == getpgrp();
    return status + (given_back ? 0 : 100);
  });
  EXPECT_EQ(result, 7);
  ExpectShellWasForeground();
}

// Here the terminal is not the helper's controlling terminal, and the shell must still lead its
// own group in the terminal's foreground.
TEST_F(ProcessProgramsShellTest, ShellOnAConsoleThatIsNotTheDoorsTerminal) {
  int result = InHelperProcess([&] {
    setenv("SHELL", shell_.c_str(), 1);
    int terminal = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    return ProcessPrograms().RunShell(terminal, {});
  });
  EXPECT_EQ(result, 7);
  ExpectShellWasForeground();
}

TEST_F(ProcessProgramsShellTest, EmptyShellVariableMeansBinSh) {
  // The line written to the master becomes the shell's input on the slave, so /bin/sh exits with
  // 5.
  ASSERT_EQ(write(master_, "exit 5\n", 7), 7);
  int result = InHelperProcess([&] {
    setenv("SHELL", "", 1);
    int terminal = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    return ProcessPrograms().RunShell(terminal, {});
  });
  EXPECT_EQ(result, 5);
}

TEST_F(ProcessProgramsShellTest, ProgramOnTheDoorsTerminalRunsInTheForeground) {
  // A program of a background group that read the terminal would be stopped.
  int result = InHelperProcess([&] {
    setsid();
    int terminal = open(slave_name_.c_str(), O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) < 0) return 1000;
    // The controlling terminal is passed only as standard input, and the script still has to find
    // itself in the foreground.
    int status = ProcessPrograms().Run({shell_}, {.stdin_fd = terminal}, {});
    bool given_back = tcgetpgrp(terminal) == getpgrp();
    return status + (given_back ? 0 : 100);
  });
  EXPECT_EQ(result, 7);
  ExpectShellWasForeground();
}

TEST_F(ProcessProgramsShellTest,
       StopRequestEndsTheShellAndGivesTheTerminalBack) {
  int result = InHelperProcess([&] {
    setsid();
    int terminal = open(slave_name_.c_str(), O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) < 0) return 1000;
    setenv("SHELL", "/bin/sh", 1);
    // The watch answers true at its first question, so the interactive /bin/sh waiting on the
    // terminal is ended. A result of exactly kProgramAbandoned also shows that the terminal went
    // back, since a missing hand-back would add 100.
    int status = ProcessPrograms().RunShell(
        terminal, {.call_is_over = [] { return true; }});
    bool given_back = tcgetpgrp(terminal) == getpgrp();
    return status + (given_back ? 0 : 100);
  });
  EXPECT_EQ(result, kProgramAbandoned);
}

}  // namespace
}  // namespace telvo
