// The program itself started twice: the second copy brings the first forward and ends with
// exit code 1, handing over only a link it was given; the first goes on running.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <algorithm>

#include "EngineTestSupport.h"
#include "ServerProcess.h"
#include "SingleInstance.h"
#include "TempHome.h"

extern char** environ;

namespace ferrowin::test {
namespace {

using Clock = std::chrono::steady_clock;

pid_t Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  return pid;
}

// The exit code, or -1 when the process is still running at the deadline.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (Clock::now() < deadline) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// The real program, offscreen, in a private home; stopped by PID at the end.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", Home.Path.c_str(), 1);
    WriteFile(Home.File("ferrowin.ini"), "[Connection]\r\nShowManager=0\r\n");
  }
  void TearDown() override {
    ::kill(First, SIGTERM);
    if (WaitExit(First, std::chrono::seconds(10)) == -1) {
      ::kill(First, SIGKILL);
      ::waitpid(First, nullptr, 0);
    }
  }
  // The first copy, once it listens for later ones.
  void StartFirst() {
    First = Start({FERROWIN_PROGRAM});
    ASSERT_GT(First, 0);
    const std::string socket = SingleInstanceName(QStringLiteral("ferrowin")).toStdString();
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(socket) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(socket)) << "the first copy did not start listening";
  }

  TTempHome Home;
  pid_t First = -1;
};

TEST_F(Program, ASecondCopyEndsWithOneAndTheFirstStays) {
  StartFirst();
  pid_t second = Start({FERROWIN_PROGRAM, "/c", "127.0.0.1:1", "/u", "nobody"});
  EXPECT_EQ(WaitExit(second, std::chrono::seconds(20)), 1);
  EXPECT_EQ(WaitExit(First, std::chrono::seconds(1)), -1) << "the first copy must go on";
}

// How a browser hands over a link: the running copy connects to it, the new one ends.
TEST_F(Program, ALinkGivenToASecondCopyIsOpenedByTheFirst) {
  TFakeFtpServer server(TScript().StandardLogin().ToJson());
  StartFirst();
  const std::string url = "ftp://alice:s%40cret@127.0.0.1:" + std::to_string(server.Port()) + "/pub/";
  pid_t second = Start({FERROWIN_PROGRAM, url});
  EXPECT_EQ(WaitExit(second, std::chrono::seconds(20)), 1);
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  auto received = [&](const std::string& line) {
    const auto lines = server.Received();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  while (!received("PASS s@cret") && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(received("USER alice"));
  EXPECT_TRUE(received("PASS s@cret"));
  EXPECT_EQ(WaitExit(First, std::chrono::seconds(1)), -1);
}

// Batch runs: the program offscreen with /x, as a script or CI runs it.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", Home.Path.c_str(), 1);
    WriteFile(Home.File("ferrowin.ini"), Settings);
  }
  // The exit status, or -1 when it is still running after the limit (then it is stopped).
  int Run(const std::vector<std::string>& args, std::chrono::seconds limit, const std::string& out = "/dev/null") {
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + out, FERROWIN_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Start(argv);
    const int status = WaitExit(pid, limit);
    if (status == -1) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    return status;
  }
  const std::string Settings = "[Connection]\r\nShowManager=0\r\nRetryDelay=1\r\n";
  TTempHome Home;
};

TEST_F(BatchRun, ATreeArrivesByteExactAndAClosedPortEndsWithOne) {
  TPyFtpServer server;
  namespace fs = std::filesystem;
  fs::create_directories(server.RootFile("pub/sub dir"));
  WriteFile(server.RootFile("pub/a.bin"), std::string(200000, 'a') + "end");
  WriteFile(server.RootFile("pub/sub dir/b.txt"), "bee");
  const std::string local = Home.File("in");
  fs::create_directory(local);
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  ASSERT_EQ(Run({"-c", host, "-u", TPyFtpServer::UserName, "-p", TPyFtpServer::Password, "-h", "/pub", "-r", "*", "-l",
                 local, "-x"},
                std::chrono::seconds(120)),
            0);
  EXPECT_EQ(ReadFile(local + "/a.bin"), std::string(200000, 'a') + "end");
  EXPECT_EQ(ReadFile(local + "/sub dir/b.txt"), "bee");
  // Nothing listens on port 1: the attempts end and so does the run.
  const auto started = Clock::now();
  EXPECT_EQ(Run({"-c", "127.0.0.1:1", "-r", "*", "-l", local, "-x"}, std::chrono::seconds(60)), 1);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
}

TEST_F(BatchRun, UsageOnlyAndNothingWritten) {
  const std::string out = Home.File("usage.txt");
  EXPECT_EQ(Run({"/u", "me", "/?", "/c", "127.0.0.1:1"}, std::chrono::seconds(30), out), 0);
  EXPECT_EQ(ReadFile(out).rfind("Ferrowix [/c Host[:port]]\n", 0), 0u);
  EXPECT_EQ(ReadFile(Home.File("ferrowin.ini")), Settings);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Home.Path))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ferrowin.ini", "usage.txt"}));
}

}  // namespace
}  // namespace ferrowin::test
