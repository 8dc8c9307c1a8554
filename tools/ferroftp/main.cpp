// ferroftp: the engine from the command line, for trying it on real servers and listings.

#include <cstring>
#include <iostream>

#include "Commands.h"
#include "FTPCompThread.h"

namespace {

constexpr const char* Usage =
    "usage: ferroftp COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  get URL LOCAL [OPTIONS]      download a file (ftp:// or http://); LOCAL may be a folder\n"
    "                               (existing, or ending in \"/\"): the file keeps its name\n"
    "  put LOCALFILE URL [OPTIONS]  upload a file; a URL ending in \"/\" keeps the local name\n"
    "  http URL LOCAL [--timeout SECONDS] [--log]\n"
    "                               download over HTTP\n"
    "  ls URL [--active] [--list] [--tls...] [--timeout SECONDS] [--retries N] [--log]\n"
    "                               list a folder as JSON lines\n"
    "  parse --type unix|dos|vm|vms [FILE]\n"
    "                               parse a directory listing (stdin without FILE) and\n"
    "                               print one JSON object per entry\n"
    "\n"
    "options of get and put:\n"
    "  --active           active mode (PORT) instead of passive\n"
    "  --resume           go on from where the partial file ends\n"
    "  --ascii            text mode: CR LF on the wire, LF in the local file\n"
    "  --timeout SECONDS  longest wait for the server (default 120)\n"
    "  --retries N        connect again up to N times after a failed attempt (default 0)\n"
    "  --log              print the dialogue with the server on stderr\n"
    "  --tls              encrypt (AUTH TLS); fail when the server does not offer it\n"
    "  --tls-optional     encrypt when the server offers TLS, else go on in the clear\n"
    "  --insecure         take any server certificate (no verification; not safe)\n"
    "  Without a screen an untrusted certificate fails the login: certificates trusted in\n"
    "  Ferrowin (\"Always trust\") are trusted here too.\n"
    "\n"
    "URLs:\n"
    "  ftp://HOST/PATH                      anonymous login\n"
    "  ftp://USER:PASSWORD@HOST:PORT/PATH   PORT defaults to 21\n"
    "  ftps://USER:PASSWORD@HOST:PORT/PATH  implicit TLS, PORT defaults to 990\n"
    "  http://HOST:PORT/PATH                PORT defaults to 80\n"
    "  In a user name or password write %40 for \"@\", %2F for \"/\", %3A for \":\", %25 for \"%\".\n"
    "\n"
    "examples:\n"
    "  ferroftp get ftp://ftp.example.com/pub/README.txt downloads/\n"
    "  ferroftp put report.pdf ftp://joe:s%2Fcret@files.example.com:2121/incoming/\n"
    "\n"
    "Exit status: 0 when the command succeeded (a download: the whole file arrived), 1 when it\n"
    "failed, 2 for bad usage. --version prints the version.\n";

struct TCommand {
  const char* Name;
  int (*Run)(int argc, char** argv);
};
constexpr TCommand Commands[] = {{"parse", ferrowin::RunParse}, {"get", ferrowin::RunGet},
                                 {"put", ferrowin::RunPut},     {"http", ferrowin::RunHttp},
                                 {"ls", ferrowin::RunLs}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << Usage;
    return 2;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::cout << "ferroftp " << FERROWIN_VERSION << "\n";
    return 0;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    std::cout << Usage;
    return 0;
  }
  for (const TCommand& command : Commands) {
    if (std::strcmp(argv[1], command.Name) != 0) continue;
    int code = command.Run(argc - 2, argv + 2);
    ferrowin::TFTPThread::WaitForWorkers(std::chrono::seconds(2));  // let sockets close cleanly
    return code;
  }
  std::cerr << "ferroftp: unknown command " << argv[1] << "\n\n" << Usage;
  return 2;
}
