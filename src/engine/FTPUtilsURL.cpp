// Taking URLs apart and writing them. The rules follow what the program has always read
// and written: a password may hold "@" (e-mail addresses as anonymous passwords), escapes
// are decoded, "." and ".." path segments are resolved.

#include <algorithm>
#include <cctype>
#include <vector>

#include "FTPUtils.h"
#include "Format.h"

namespace ferrowin {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Resolves "." and ".." segments; everything else, empty segments included, stays.
std::string RemoveDotSegments(std::string_view path) {
  std::vector<std::string_view> kept;
  std::size_t start = 1;  // path begins with "/"
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    bool last = end == path.size();
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      if (last) kept.emplace_back();
    } else if (segment == ".") {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (std::string_view s : kept) {
    out += '/';
    out += s;
  }
  return out.empty() ? "/" : out;
}

unsigned DefaultPort(std::string_view scheme) {
  if (scheme == "ftp") return 21;
  if (scheme == "ftps") return 990;
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return 0;
}

bool ParsePort(std::string_view text, unsigned& port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  port = value;
  return true;
}

// Splits scheme://user:password@host:port/path into parts, undecoded. The user part ends
// at the first "@"; a password holding "@" is mended by the caller.
bool Split(std::string_view url, TURLParts& parts, std::string& path) {
  std::size_t schemeEnd = url.find("://");
  const std::string scheme = LowerCase(url.substr(0, schemeEnd));
  unsigned port = DefaultPort(scheme);
  if (port == 0) return false;
  std::string_view rest = url.substr(schemeEnd + 3);
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // A web page's "#fragment" is for the browser, never part of the request.
  if (scheme.compare(0, 3, "ftp") != 0) path.erase(std::min(path.find('#'), path.size()));

  std::string_view hostPort = authority;
  if (std::size_t at = authority.find('@'); at != std::string_view::npos) {
    std::string_view userInfo = authority.substr(0, at);
    hostPort = authority.substr(at + 1);
    std::size_t colon = userInfo.find(':');
    parts.User = Decode(userInfo.substr(0, colon));
    parts.Password = colon == std::string_view::npos ? "" : Decode(userInfo.substr(colon + 1));
  }
  std::size_t lastAt = hostPort.rfind('@');
  std::size_t hostStart = lastAt == std::string_view::npos ? 0 : lastAt;
  // An IPv6 literal is written in brackets ("[2001:db8::1]:2121"), which the host keeps.
  if (std::size_t open = hostPort.find('[', hostStart); open != std::string_view::npos)
    hostStart = std::min(hostPort.find(']', open), hostPort.size());
  std::size_t colon = hostPort.find(':', hostStart);
  if (colon != std::string_view::npos) {
    std::string_view portText = hostPort.substr(colon + 1);
    if (!portText.empty() && !ParsePort(portText, port)) return false;
    hostPort = hostPort.substr(0, colon);
  }
  parts.Host = Decode(hostPort);
  parts.Port = port;
  return !parts.Host.empty();
}

}  // namespace

bool ParseURL(std::string_view text, std::string_view defaultPassword, TURLParts& parts) {
  std::string url(text);
  if (url.find("://") == std::string::npos) url = "ftp://" + url;

  TURLParts found;
  found.ImplicitTls = LowerCase(url.substr(0, url.find("://"))) == "ftps";
  std::string path;
  if (!Split(url, found, path)) {
    parts = TURLParts{};
    return false;
  }
  // Decoded first, so an escaped "%2e%2e" is the ".." it stands for and is resolved too.
  path = RemoveDotSegments(Decode(path));

  // A password that is an e-mail address ends up in front of the host: move it back.
  if (std::size_t at = found.Host.rfind('@'); at != std::string::npos) {
    found.Password += "@" + found.Host.substr(0, at);
    found.Host.erase(0, at + 1);
  }
  if (found.User.empty()) {
    found.User = "anonymous";
    found.Password = std::string(defaultPassword);
  }
  if (path == "//") path = "/";
  if (path.size() == 1 && (text.empty() || text.back() != path[0])) path.clear();

  std::size_t lastSlash = path.rfind('/');
  if (lastSlash == std::string::npos) {
    found.Folder = path;
  } else {
    found.Folder = path.substr(0, lastSlash + 1);
    found.FileName = path.substr(lastSlash + 1);
  }
  parts = std::move(found);
  return true;
}

std::string EscapeURLText(std::string_view text, std::string_view special) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7F || c == '%' || special.find(static_cast<char>(c)) != std::string_view::npos) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string EntryURL(std::string_view user, std::string_view password, std::string_view host,
                     unsigned port, std::string_view path) {
  const bool anonymous = user == "anonymous";
  // Escaped so that ParseURL reads back the same parts ("/" in a password, "%" in a name).
  const std::string u = EscapeURLText(user, ":@/?#"), p = EscapeURLText(password, ":@/?#");
  const std::string f = EscapeURLText(path, "?#");
  if (port == 21)
    return anonymous ? Format("ftp://%s%s", host, f) : Format("ftp://%s:%s@%s%s", u, p, host, f);
  return anonymous ? Format("ftp://%s:%d%s", host, port, f) : Format("ftp://%s:%s@%s:%d%s", u, p, host, port, f);
}

}  // namespace ferrowin
