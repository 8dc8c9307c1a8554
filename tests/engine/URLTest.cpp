#include <gtest/gtest.h>

#include "FTPUtils.h"

namespace ferrowin {
namespace {

struct TURLCase {
  const char* Text;
  const char* User;
  const char* Password;
  const char* Host;
  unsigned Port;
  const char* Folder;
  const char* FileName;
};

TEST(ParseURL, SplitsFtpAndHttpURLs) {
  const TURLCase cases[] = {
      {"ftp.example.com/pub/", "anonymous", "me@home", "ftp.example.com", 21, "/pub/", ""},
      {"ftp://ftp.example.com", "anonymous", "me@home", "ftp.example.com", 21, "", ""},
      {"ftp://ftp.example.com/", "anonymous", "me@home", "ftp.example.com", 21, "/", ""},
      {"ftp://ftp.example.com//", "anonymous", "me@home", "ftp.example.com", 21, "/", ""},
      {"ftp://joe:pw@host:2121/a/b/file.txt", "joe", "pw", "host", 2121, "/a/b/", "file.txt"},
      {"ftp://anonymous:joe@mail.example.com@host/pub/x", "anonymous", "joe@mail.example.com", "host", 21, "/pub/", "x"},
      {"ftp://joe:p@ss@w@host:21/", "joe", "p@ss@w", "host", 21, "/", ""},
      {"ftp://joe@host/f", "joe", "", "host", 21, "/", "f"},
      {"ftp://j%6Fe:p%40w@host/my%20file.txt", "joe", "p@w", "host", 21, "/", "my file.txt"},
      {"ftp://host/a/./b/../c.txt", "anonymous", "me@home", "host", 21, "/a/", "c.txt"},
      {"http://www.example.com/index.html", "anonymous", "me@home", "www.example.com", 80, "/", "index.html"},
      {"HTTP://www.example.com:8080/dl/a%20b.zip", "anonymous", "me@home", "www.example.com", 8080, "/dl/", "a b.zip"},
      {"http://www.example.com", "anonymous", "me@home", "www.example.com", 80, "", ""},
  };
  for (const auto& c : cases) {
    TURLParts parts;
    ASSERT_TRUE(ParseURL(c.Text, "me@home", parts)) << c.Text;
    EXPECT_EQ(parts.User, c.User) << c.Text;
    EXPECT_EQ(parts.Password, c.Password) << c.Text;
    EXPECT_EQ(parts.Host, c.Host) << c.Text;
    EXPECT_EQ(parts.Port, c.Port) << c.Text;
    EXPECT_EQ(parts.Folder, c.Folder) << c.Text;
    EXPECT_EQ(parts.FileName, c.FileName) << c.Text;
  }
}

TEST(ParseURL, RefusesWhatIsNotAURL) {
  for (const char* text : {"ftp://", "ftp://host:port/", "ftp://host:99999/", "gopher://host/", "ftp:///path"}) {
    TURLParts parts;
    parts.Host = "left over";
    EXPECT_FALSE(ParseURL(text, "me@home", parts)) << text;
    EXPECT_EQ(parts.Host, "") << text;
    EXPECT_EQ(parts.Port, 21u) << text;
  }
}

TEST(EntryURL, WritesTheFormsThatParseURLReadsBack) {
  struct {
    const char* User;
    unsigned Port;
    const char* Expected;
  } cases[] = {
      {"anonymous", 21, "ftp://host/pub/a.txt"},
      {"joe", 21, "ftp://joe:pw@host/pub/a.txt"},
      {"anonymous", 2121, "ftp://host:2121/pub/a.txt"},
      {"joe", 2121, "ftp://joe:pw@host:2121/pub/a.txt"},
      {"Anonymous", 21, "ftp://Anonymous:pw@host/pub/a.txt"},  // only exactly "anonymous" is left out
  };
  for (const auto& c : cases) {
    std::string url = EntryURL(c.User, "pw", "host", c.Port, "/pub/a.txt");
    EXPECT_EQ(url, c.Expected);
    TURLParts parts;
    ASSERT_TRUE(ParseURL(url, "pw", parts));
    EXPECT_EQ(parts.Port, c.Port);
    EXPECT_EQ(parts.Folder + parts.FileName, "/pub/a.txt");
  }
}

}  // namespace
}  // namespace ferrowin
