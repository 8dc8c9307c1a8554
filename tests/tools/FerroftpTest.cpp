// ferroftp against a real server: what each subcommand does, prints and exits with.

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineTestSupport.h"

namespace ferrowin::test {
namespace {

namespace fs = std::filesystem;

struct TRun {
  int Code;
  std::string Out;
  std::string Err;
};

TRun Ferro(const std::string& arguments) {
  TTempDir dir;
  const std::string command = std::string(FERROFTP_PATH) + " " + arguments + " 2>" + dir.File("err");
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadFile(dir.File("err"))};
}

class Ferroftp : public ::testing::Test {
 protected:
  std::string Url(const std::string& path, const std::string& password = TPyFtpServer::Password) const {
    return "ftp://" + std::string(TPyFtpServer::UserName) + ":" + password + "@127.0.0.1:" +
           std::to_string(Server.Port()) + path;
  }
  TPyFtpServer Server;
  TTempDir Local;
};

TEST_F(Ferroftp, GetPutAndResumeInBothModes) {
  std::string data(300000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7919 % 251);
  std::ofstream(Server.RootFile("f.bin"), std::ios::binary) << data;
  for (const char* mode : {"", " --active"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(Ferro("get " + Url("/f.bin") + " " + Local.File("f.bin") + mode).Code, 0);
    EXPECT_EQ(ReadFile(Local.File("f.bin")), data);
    std::ofstream(Local.File("part.bin"), std::ios::binary) << data.substr(0, 1000);
    EXPECT_EQ(Ferro("get " + Url("/f.bin") + " " + Local.File("part.bin") + " --resume" + mode).Code, 0);
    EXPECT_EQ(ReadFile(Local.File("part.bin")), data);
    EXPECT_EQ(Ferro("put " + Local.File("f.bin") + " " + Url("/up.bin") + mode).Code, 0);
    EXPECT_EQ(ReadFile(Server.RootFile("up.bin")), data);
  }
  std::ofstream(Server.RootFile("t.txt")) << "dos\r\nunix\n";  // this server sends both as CR LF
  EXPECT_EQ(Ferro("get " + Url("/t.txt") + " " + Local.File("t.txt") + " --ascii").Code, 0);
  EXPECT_EQ(ReadFile(Local.File("t.txt")), "dos\nunix\n");
  std::ofstream(Server.RootFile("half.bin"), std::ios::binary) << data.substr(0, 5000);
  EXPECT_EQ(Ferro("put " + Local.File("f.bin") + " " + Url("/half.bin") + " --resume").Code, 0);
  EXPECT_EQ(ReadFile(Server.RootFile("half.bin")), data);
}

TEST_F(Ferroftp, ListsAFolderAsJsonLines) {
  fs::create_directory(Server.RootFile("dir"));
  std::ofstream(Server.RootFile("dir/a b.txt")) << "12345";
  TRun r = Ferro("ls " + Url("/dir"));
  EXPECT_EQ(r.Code, 0);
  EXPECT_NE(r.Out.find("{\"name\": \"a b.txt\", \"attributes\": "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\"size\": 5, \"date\": \""), std::string::npos) << r.Out;
}

TEST_F(Ferroftp, FailuresSayWhatFailedAndExitWithOne) {
  std::ofstream(Local.File("keep.bin")) << "precious";
  const std::string closed = std::to_string(ClosedPort());
  struct {
    std::string Arguments;
    int Code;
    std::string Err;  // the start of what is printed
  } cases[] = {
      {"get ftp://no-such-host.invalid/f.bin " + Local.File("h.bin"), 1,
       "ferroftp: host lookup failed for no-such-host.invalid (Host not found)\n"},
      {"ls ftp://no-such-host.invalid/", 1, "ferroftp: host lookup failed for no-such-host.invalid"},
      {"get ftp://127.0.0.1:" + closed + "/f.bin " + Local.File("c.bin"), 1,
       "ferroftp: cannot connect to 127.0.0.1:" + closed + ": Connection refused\n"},
      // The server's own refusal, after one attempt: a refused password is not sent again.
      {"get " + Url("/f.bin", "wrong") + " " + Local.File("w.bin"), 1,
       "ferroftp: login to 127.0.0.1 failed: 530 Authentication failed.\n"},
      {"get " + Url("/missing.bin") + " " + Local.File("keep.bin"), 1, "ferroftp: download of /missing.bin failed: 550 "},
      {"ls " + Url("/no/such/folder"), 1, "ferroftp: cannot enter /no/such/folder: 550 "},
      {"get https://127.0.0.1/f.bin " + Local.File("s.bin"), 2, "ferroftp: https is not supported"},
      {"put /no/such/local/file " + Url("/x"), 2, "ferroftp: no such file"},
      {"get " + Url("/f.bin"), 2, "usage: ferroftp get"},
      {"get " + Url("/f.bin") + " out --bogus", 2, "ferroftp: unknown option --bogus"},
      {"get " + Url("/f.bin") + " out --timeout", 2, "ferroftp: --timeout needs a whole number"},
  };
  for (const auto& c : cases) {
    TRun r = Ferro(c.Arguments);
    EXPECT_EQ(r.Code, c.Code) << c.Arguments;
    EXPECT_EQ(r.Err.substr(0, c.Err.size()), c.Err) << c.Arguments;
  }
  EXPECT_EQ(ReadFile(Local.File("keep.bin")), "precious");  // a refused download leaves it alone
}

TEST_F(Ferroftp, RetriesAddAttempts) {
  const std::string url = "ftp://127.0.0.1:" + std::to_string(ClosedPort()) + "/f.bin " + Local.File("r.bin");
  EXPECT_EQ(Ferro("get " + url + " --log").Err.find("attempt 2"), std::string::npos);
  TRun again = Ferro("get " + url + " --log --retries 1");
  EXPECT_NE(again.Err.find("attempt 2"), std::string::npos);
  EXPECT_EQ(again.Err.find("attempt 3"), std::string::npos);
}

TEST_F(Ferroftp, ARefusedPasswordIsPrintedAndSentOnlyOnce) {
  TFakeFtpServer server(TScript().Reply("PASS .*", "530 Login incorrect.").StandardLogin().ToJson());
  TRun r = Ferro("get ftp://joe:bad@127.0.0.1:" + std::to_string(server.Port()) + "/f.bin " + Local.File("f.bin") +
                 " --retries 3");
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err, "ferroftp: login to 127.0.0.1 failed: 530 Login incorrect.\n");
  auto records = server.Records();
  EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const std::string& l) { return l.find("\tPASS ") != std::string::npos; }), 1);
}

TEST_F(Ferroftp, GetIntoAFolderAndOverHttp) {
  std::ofstream(Server.RootFile("f.bin")) << "ftp data";
  fs::create_directory(Local.File("into"));
  EXPECT_EQ(Ferro("get " + Url("/f.bin") + " " + Local.File("into")).Code, 0);
  EXPECT_EQ(ReadFile(Local.File("into/f.bin")), "ftp data");
  EXPECT_EQ(Ferro("get " + Url("/f.bin") + " " + Local.File("new/")).Code, 0);
  EXPECT_EQ(ReadFile(Local.File("new/f.bin")), "ftp data");

  TScript web;
  web.Greeting({});
  web.On("", {Action("raw", Json("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nweb page")), Action("close", "true")});
  web.On(".*", {});
  TFakeFtpServer http(web.ToJson());
  EXPECT_EQ(Ferro("get http://127.0.0.1:" + std::to_string(http.Port()) + "/p/page.html " + Local.File("into/")).Code, 0);
  EXPECT_EQ(ReadFile(Local.File("into/page.html")), "web page");
}

// A download that fails by full path and succeeds from inside its folder arrived whole.
TEST_F(Ferroftp, GetThatSucceedsOnTheRepeatExitsWithZero) {
  const int closed = ClosedPort();
  TScript script;
  script.On("PASV", {Send("227 Entering Passive Mode (127,0,0,1," + std::to_string(closed / 256) + "," +
                          std::to_string(closed % 256) + ")")},
            1)
      .On("PASV", {Action("pasv", Json("227 Entering Passive Mode ({})."))})
      .Reply("CWD /dir/", "250 Ok.")
      .On("RETR f.bin", {Send("150 Here."), Action("data", Json("whole")), Send("226 Done.")});
  TFakeFtpServer server(script.StandardLogin().ToJson());
  TRun r = Ferro("get ftp://joe:pw@127.0.0.1:" + std::to_string(server.Port()) + "/dir/f.bin " + Local.File("f.bin"));
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(ReadFile(Local.File("f.bin")), "whole");
}

TEST_F(Ferroftp, HelpShowsURLFormsAndVersionPrints) {
  TRun help = Ferro("--help");
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("ftp://USER:PASSWORD@HOST:PORT/PATH"), std::string::npos);
  EXPECT_NE(help.Out.find("examples:\n  ferroftp get "), std::string::npos);
  TRun version = Ferro("--version");
  EXPECT_EQ(version.Code, 0);
  EXPECT_EQ(version.Out.rfind("ferroftp 1.", 0), 0u) << version.Out;
}

}  // namespace
}  // namespace ferrowin::test
