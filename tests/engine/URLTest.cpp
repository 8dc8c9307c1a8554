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
      // An escape at the very end of a part is decoded like any other.
      {"ftp://jo%65:pw%21@host/pub%2F/file%21", "joe", "pw!", "host", 21, "/pub//", "file!"},
      // Escaped dot segments are resolved like plain ones: no ".." reaches the folder.
      {"ftp://host/pub/%2e%2e/etc/passwd", "anonymous", "me@home", "host", 21, "/etc/", "passwd"},
      {"ftp://host/pub/%2E%2E", "anonymous", "me@home", "host", 21, "", ""},  // as "ftp://host"
      // A fragment belongs to the browser; in an ftp path "#" is part of the name.
      {"http://host/a/page.html#part-2", "anonymous", "me@home", "host", 80, "/a/", "page.html"},
      {"ftp://host/a/take#1.txt", "anonymous", "me@home", "host", 21, "/a/", "take#1.txt"},
      // IPv6 literals keep their brackets, so that a URL written from the host reads back.
      {"ftp://joe:pw@[2001:db8::1]:2121/pub/f", "joe", "pw", "[2001:db8::1]", 2121, "/pub/", "f"},
      {"[::1]/pub/", "anonymous", "me@home", "[::1]", 21, "/pub/", ""},
      // ftps: implicit TLS, on its own port unless one is given.
      {"FTPS://joe:pw@host/a/take#1.txt", "joe", "pw", "host", 990, "/a/", "take#1.txt"},
      {"ftps://host:2990/", "anonymous", "me@home", "host", 2990, "/", ""},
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
    EXPECT_EQ(parts.ImplicitTls, std::string_view(c.Text).substr(0, 5) == "ftps:" ||
                                     std::string_view(c.Text).substr(0, 5) == "FTPS:") << c.Text;
  }
}

TEST(ParseURL, RefusesWhatIsNotAURL) {
  for (const char* text : {"ftp://", "ftp://host:port/", "ftp://host:99999/", "gopher://host/", "ftp:///path", "ftp://host:0/"}) {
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
    const char* Password;
    unsigned Port;
    const char* Path;
    const char* Expected;
  } cases[] = {
      {"anonymous", "pw", 21, "/pub/a.txt", "ftp://host/pub/a.txt"},
      {"joe", "pw", 21, "/pub/a.txt", "ftp://joe:pw@host/pub/a.txt"},
      {"anonymous", "pw", 2121, "/pub/a.txt", "ftp://host:2121/pub/a.txt"},
      {"joe", "pw", 2121, "/pub/a.txt", "ftp://joe:pw@host:2121/pub/a.txt"},
      {"Anonymous", "pw", 21, "/pub/a.txt", "ftp://Anonymous:pw@host/pub/a.txt"},  // only exactly "anonymous" is left out
      {"joe", "s/cr:t@x%41", 21, "/pub/a.txt", "ftp://joe:s%2Fcr%3At%40x%2541@host/pub/a.txt"},
      {"j@e:x", "pw", 2121, "/my dir/100%41 #1?.txt", "ftp://j%40e%3Ax:pw@host:2121/my%20dir/100%2541%20%231%3F.txt"},
  };
  for (const auto& c : cases) {
    std::string url = EntryURL(c.User, c.Password, "host", c.Port, c.Path);
    EXPECT_EQ(url, c.Expected);
    TURLParts parts;
    ASSERT_TRUE(ParseURL(url, "pw", parts)) << url;
    EXPECT_EQ(parts.User, c.User) << url;
    EXPECT_EQ(parts.Password, c.Password) << url;
    EXPECT_EQ(parts.Port, c.Port) << url;
    EXPECT_EQ(parts.Folder + parts.FileName, c.Path) << url;
  }
}

}  // namespace
}  // namespace ferrowin
