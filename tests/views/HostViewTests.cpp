// The host view against a real FTP server (pyftpdlib). Commands sent are counted from the
// view's own log: every command the engine sends is a log line in the command colour.

#include <QAbstractItemView>
#include <QStandardItemModel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "FTPCompSettings.h"
#include "Options.h"
#include "Screenshots.h"
#include "ViewTestSupport.h"
#include "ViewTestWindow.h"

namespace ferrowin::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class HostViewReal : public TViewTest {
 protected:
  void SetUp() override {
    TViewTest::SetUp();
    // Links as a UNIX listing shows them: this server's MLSD follows links and leaves out
    // broken ones.
    EngineSettings().MachineListings = false;
    auto file = [this](const std::string& name, std::size_t size) {
      std::ofstream(Server.RootFile(name)) << std::string(size, 'x');
    };
    file("a.htm", 10);
    file("b.html", 20);
    file("c.txt", 1536);
    file("a.b.txt", 30);
    file("big.bin", 300000);
    fs::create_directory(Server.RootFile("sub"));
    file("sub/inner.txt", 5);
    fs::create_directory(Server.RootFile("other"));
    fs::create_symlink("/usr/share/doc", Server.RootFile("docs"));
    fs::create_symlink("README.txt", Server.RootFile("readme"));
    fs::create_symlink("NOTES", Server.RootFile("notes"));
    Window = std::make_unique<TViewTestWindow>(&Prefs);
    Window->show();
    States = std::make_unique<TStateRecorder>(Host());
  }
  void Release() override {
    Window.reset();
    EngineSettings().MachineListings = true;
  }

  THostView& Host() { return Window->Host(); }
  void Connect(const std::string& files = "") {
    Host().ConnectHost("127.0.0.1", Server.Port(), files, "", "", TPyFtpServer::Password, TPyFtpServer::UserName);
    ASSERT_TRUE(WaitShown("/"));
  }
  // Waits until the folder is shown from a listing and no change is under way.
  bool WaitShown(const std::string& folder) {
    return WaitFor([&] {
      return Host().GetFolder() == folder && !Host().ChangingFolder() && Host().CachedListing(folder) &&
             !States->States.empty() && States->States.back() == hsReady;
    });
  }
  int CommandsSent() {
    int n = 0;
    for (const auto& line : Host().LogEntries()) n += line.Color == CommandColor;
    return n;
  }
  // The commands sent after the first `count`.
  Names CommandsSince(int count) {
    Names out;
    for (const auto& line : Host().LogEntries())
      if (line.Color == CommandColor && count-- <= 0) out.push_back(line.Message);
    return out;
  }
  Names Captions() {
    Names out;
    for (int i = 0; i < Host().ListView()->ItemCount(); ++i) out.push_back(Host().ListView()->Caption(i).toStdString());
    return out;
  }
  int Row(const std::string& caption) {
    Names all = Captions();
    auto it = std::find(all.begin(), all.end(), caption);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
  }
  QString Column(const std::string& caption, int column) {
    return Host().ListView()->Index(Row(caption), column).data().toString();
  }

  TPyFtpServer Server;
  TPreferences Prefs;
  std::unique_ptr<TViewTestWindow> Window;
  std::unique_ptr<TStateRecorder> States;
};

TEST_F(HostViewReal, ConnectsAndShowsTheFirstFolder) {
  Connect();
  const std::vector<int>& s = States->States;
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ((std::vector<int>{s[0], s[1], s[2]}), (std::vector<int>{hsBusy, hsConnected, hsLoggedIn}));
  EXPECT_EQ(s.back(), hsReady);
  // Between them only the busy code and the end of the listing's transfer.
  for (std::size_t i = 3; i + 1 < s.size(); ++i) EXPECT_TRUE(s[i] == hsBusy || s[i] == hsReady) << s[i];
  EXPECT_TRUE(Host().ListView()->isEnabled());
  EXPECT_EQ(Host().Seperator(), '/');
  // Folders first, then files by name.
  EXPECT_EQ(Captions(), (Names{"docs", "notes", "other", "sub", "a.b.txt", "a.htm", "b.html", "big.bin", "c.txt",
                               "readme"}));
  EXPECT_EQ(Column("c.txt", 1), "2KB");
  EXPECT_EQ(Column("big.bin", 1), "293KB");
  EXPECT_EQ(Column("other", 2), "File Folder");
  EXPECT_EQ(Host().StatusBar()->PanelText(1).left(12), "10 Entries, ");
  // The running count of a transfer on this connection, in the last panel.
  TFTPComponent& c = Host().FTP();
  const std::tuple<TProgressKind, std::int64_t, const char*> progress[] = {
      {TProgressKind::Start, 500, "0 Bytes"}, {TProgressKind::Progress, 123456, "123,456 Bytes"}, {TProgressKind::End, 9, ""}};
  for (const auto& [kind, bytes, text] : progress) {
    c.OnProgress(c, kind, bytes, false);
    EXPECT_EQ(Host().StatusBar()->PanelText(3), text);
  }
  EXPECT_EQ(Host().ItemURL(Row("c.txt")), "ftp://tester:secret@127.0.0.1:" + std::to_string(Server.Port()) + "/c.txt");
  SaveScreenshot(Window.get(), "views_host_connected");
}

TEST_F(HostViewReal, ASecondVisitIsServedFromTheCache) {
  Connect();
  ASSERT_TRUE(Host().ChangeFolder("/sub"));
  ASSERT_TRUE(WaitShown("/sub/"));
  EXPECT_EQ(Captions(), Names{"inner.txt"});
  const int sent = CommandsSent();
  // Back, forth again, and in other letter case: all from the cache, at once.
  for (const char* folder : {"/", "/sub/", "/SUB/", "/"}) {
    ASSERT_TRUE(Host().ChangeFolder(folder));
    EXPECT_TRUE(SameText(Host().GetFolder(), folder));
  }
  EXPECT_EQ(Captions().size(), 10u);
  // F5 asks the server again; everything before it in the log came first, so the count of
  // commands shows that the visits above sent none.
  Host().ListView()->CurrentView()->setFocus();
  const std::size_t before = States->States.size();
  QTest::keyClick(Host().ListView()->CurrentView(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return States->States.size() > before + 1 && States->States.back() == hsReady; }));
  EXPECT_EQ(States->States[before], hsBusy);
  Names commands = CommandsSince(sent);
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0], "CWD /");
  EXPECT_EQ(commands[1], "PWD");
  EXPECT_EQ(commands[3], "LIST");
}

TEST_F(HostViewReal, RefreshReplacesTheCachedListing) {
  Connect();
  std::ofstream(Server.RootFile("new.txt")) << "n";
  ASSERT_TRUE(Host().ChangeFolder("/"));
  EXPECT_EQ(Row("new.txt"), -1);
  Host().Refresh();
  ASSERT_TRUE(WaitFor([&] { return Row("new.txt") >= 0; }));
}

TEST_F(HostViewReal, FolderUpAtTheRootStays) {
  Connect();
  const int sent = CommandsSent();
  EXPECT_TRUE(Host().FolderUp());
  EXPECT_EQ(Host().GetFolder(), "/");
  EXPECT_EQ(CommandsSent(), sent);
  ASSERT_TRUE(Host().ChangeFolderWait("/sub/"));
  EXPECT_TRUE(Host().FolderUp());
  EXPECT_EQ(Host().GetFolder(), "/");
}

TEST_F(HostViewReal, ARefusedChangeShowsThePreviousFolder) {
  Connect();
  ASSERT_TRUE(Host().ChangeFolder("/missing/"));
  ASSERT_TRUE(WaitShown("/"));
  EXPECT_EQ(Captions().size(), 10u);
  EXPECT_FALSE(Host().IsCached("/missing/"));
  // The waiting form ends too, answering false.
  EXPECT_FALSE(Host().ChangeFolderWait("/missing/"));
  EXPECT_EQ(Host().GetFolder(), "/");
  EXPECT_TRUE(Host().ChangeFolderWait("/other/"));
  EXPECT_EQ(Host().GetFolder(), "/other/");
}

TEST_F(HostViewReal, ChangeFolderWaitEndsWhenRefusedOrDisconnected) {
  EXPECT_FALSE(Host().ChangeFolderWait("/sub/"));  // not connected
  Connect();
  Host().Transferring = true;  // the queue holds the connection: unseen folders wait
  EXPECT_FALSE(Host().ChangeFolderWait("/sub/"));
  Host().Transferring = false;
  // A disconnect in the middle of the wait ends it.
  QTimer::singleShot(0, [this] { Host().Disconnect(); });
  EXPECT_FALSE(Host().ChangeFolderWait("/sub/"));
}

// pyftpdlib refuses "LIST -latr" (550): the listing is asked again plainly, for that folder
// and from then on, and the folder shown is the folder listed.
TEST_F(HostViewReal, AListingOptionTheServerRefusesIsDroppedForThatServer) {
  Prefs.ListHidden = true;
  Connect();
  EXPECT_EQ(Captions().size(), 10u);
  EXPECT_TRUE(Host().ListView()->isEnabled());
  Names commands = CommandsSince(0);
  auto count = [&](const std::string& command) { return std::count(commands.begin(), commands.end(), command); };
  EXPECT_EQ(count("LIST -latr"), 1);
  EXPECT_EQ(count("LIST"), 1);
  const int sent = CommandsSent();
  ASSERT_TRUE(Host().ChangeFolderWait("/sub/"));
  EXPECT_EQ(Captions(), Names{"inner.txt"});
  commands = CommandsSince(sent);
  EXPECT_EQ(count("LIST -latr"), 0);
  EXPECT_EQ(count("LIST"), 1);
}

// An outer wait whose folder is listed while an inner wait runs ends as soon as the inner
// one does, each with its own answer.
TEST_F(HostViewReal, NestedWaitsEachEndOnTheirOwnFolder) {
  Connect();
  bool inner = false, started = false;
  Host().OnLog = [&](THostView&, const std::string& message, TColor color) {
    if (started || color != CommandColor || message != "LIST") return;
    started = true;  // the outer folder's listing is on its way: wait for another inside
    inner = Host().ChangeFolderWait("/other/");
  };
  // Without an end of its own the outer wait would hang: a disconnect ends what is left.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [this] { Host().FTP().OnDisconnect(Host().FTP()); });
  watchdog.start(20000);
  EXPECT_TRUE(Host().ChangeFolderWait("/sub/"));
  EXPECT_TRUE(started);
  EXPECT_TRUE(inner);
  EXPECT_NE(Host().CachedListing("/sub/"), nullptr);
  EXPECT_NE(Host().CachedListing("/other/"), nullptr);
  EXPECT_TRUE(watchdog.isActive());
  Host().OnLog = nullptr;
}

// A start folder the server refuses: the view follows the folder the server reports.
TEST_F(HostViewReal, ARefusedStartFolderShowsWhereTheServerIs) {
  Host().ConnectHost("127.0.0.1", Server.Port(), "", "/missing", "", TPyFtpServer::Password, TPyFtpServer::UserName);
  ASSERT_TRUE(WaitShown("/"));
  EXPECT_EQ(Captions().size(), 10u);
}

TEST_F(HostViewReal, MasksFilterFilesButNeverFolders) {
  Connect();
  Host().SetMask("*.HTM;*.txt");
  EXPECT_EQ(Host().GetMask(), "*.htm;*.txt");
  EXPECT_EQ(Host().StatusBar()->PanelText(0), "*.htm;*.txt");
  EXPECT_EQ(Captions(), (Names{"docs", "notes", "other", "sub", "a.htm", "c.txt"}));
  Host().SetMask("");
  EXPECT_EQ(Host().GetMask(), "*.*");
  EXPECT_EQ(Captions().size(), 10u);
}

TEST_F(HostViewReal, SortingBySizeTwicePutsFoldersLast) {
  Connect();
  Host().ColumnClick(1);
  EXPECT_EQ(Host().SortColumn(), 2);
  Names ascending = Captions();
  EXPECT_EQ(Names(ascending.begin() + 4, ascending.end()),
            (Names{"a.htm", "readme", "b.html", "a.b.txt", "c.txt", "big.bin"}));
  Host().ColumnClick(1);
  EXPECT_EQ(Host().SortColumn(), -2);
  EXPECT_EQ(Captions(), (Names{"big.bin", "c.txt", "a.b.txt", "b.html", "a.htm", "readme", "sub", "other", "notes",
                               "docs"}));
  Host().ColumnClick(0);
  EXPECT_EQ(Host().SortColumn(), 1);
  EXPECT_EQ(Captions().front(), "docs");
}

TEST_F(HostViewReal, LinksAreFoldersOrFilesByTheirTarget) {
  Connect();
  struct {
    const char* Caption;
    bool Folder;
    const char* Type;
  } cases[] = {{"docs", true, "Shortcut to /usr/share/doc"},
               {"readme", false, "Shortcut to README.txt"},
               {"notes", true, "Shortcut to NOTES"}};
  for (const auto& c : cases) {
    const int row = Row(c.Caption);
    ASSERT_GE(row, 0) << c.Caption;
    EXPECT_EQ(Host().ItemIsFolder(row), c.Folder) << c.Caption;
    EXPECT_TRUE(Host().ItemIsLink(row));
    EXPECT_EQ(Column(c.Caption, 2).toStdString(), c.Type);
    EXPECT_EQ(Host().ListView()->Items()->Item(row).OverlayIndex, 1);
    EXPECT_EQ(Host().GetItemName(row), c.Caption);
  }
}

TEST_F(HostViewReal, TheFolderTreeHoldsEveryKnownFolder) {
  Connect();
  ASSERT_TRUE(Host().ChangeFolderWait("/sub/"));
  QStandardItemModel* nodes = Window->Tree().Nodes();
  ASSERT_EQ(nodes->rowCount(), 1);
  QStandardItem* root = nodes->item(0);
  EXPECT_EQ(root->text(), "Server");
  Names children;
  for (int i = 0; i < root->rowCount(); ++i) children.push_back(root->child(i)->text().toStdString());
  EXPECT_EQ(children, (Names{"docs", "notes", "other", "sub"}));
  QStandardItem* sub = root->child(3);
  EXPECT_FALSE(sub->data(TTreeCombo::CutRole).toBool());
  EXPECT_TRUE(root->child(2)->data(TTreeCombo::CutRole).toBool());  // not listed yet
  EXPECT_EQ(Window->Tree().SelectedNode(), sub);
  Window->Tree().ChooseNode(root->child(2));
  ASSERT_TRUE(WaitShown("/other/"));
}

TEST_F(HostViewReal, ReceivedFilesAreSelectedAfterTheFirstListing) {
  Host().ConnectHost("127.0.0.1", Server.Port(), " *.TXT ", "", "", TPyFtpServer::Password, TPyFtpServer::UserName);
  ASSERT_TRUE(WaitShown("/"));
  std::vector<std::string> selected;
  for (int row : Host().ListView()->SelectedItems()) selected.push_back(Host().GetItemName(row));
  EXPECT_EQ(selected, Names{"c.txt"});
}

TEST_F(HostViewReal, ArrivedEntriesShowWithoutAListing) {
  Connect();
  const int sent = CommandsSent();
  const TDateTime date = EncodeDateTime(2024, 5, 6, 7, 8);
  Host().EntryArrived(nullptr, "/", date, 4096, false, "up.txt");
  Host().EntryArrived(nullptr, "/", date, 10, false, "C.TXT");  // replaces c.txt
  Host().EntryArrived(nullptr, "/nowhere/", date, 1, false, "x.txt");  // not cached: nothing
  ASSERT_GE(Row("up.txt"), 0);
  EXPECT_EQ(Column("up.txt", 1), "4KB");
  EXPECT_EQ(Row("c.txt"), -1);
  EXPECT_EQ(Host().GetItemSize(Row("C.TXT")), 10);
  EXPECT_EQ(CommandsSent(), sent);
}

TEST_F(HostViewReal, RenamesUpdateTheCache) {
  Connect();
  ASSERT_TRUE(Host().ChangeFolderWait("/sub/"));
  ASSERT_TRUE(Host().ChangeFolder("/"));
  const int sent = CommandsSent();
  TFTPComponent& ftp = Host().FTP();
  // A file: the new name shows from the cache.
  ftp.OnRenameSuccessful(ftp, "/c.txt", "/d.txt");
  EXPECT_EQ(Row("c.txt"), -1);
  EXPECT_GE(Row("d.txt"), 0);
  // A folder: its cached listing and known path follow it.
  ftp.OnRenameSuccessful(ftp, "/sub", "/moved");
  EXPECT_FALSE(Host().IsCached("/sub/"));
  ASSERT_NE(Host().CachedListing("/moved/"), nullptr);
  EXPECT_EQ(Host().CachedListing("/moved/")->front()->Name, "inner.txt");
  EXPECT_GE(Row("moved"), 0);
  // Into a name that is taken: the folder is listed again when next shown.
  ftp.OnRenameSuccessful(ftp, "/d.txt", "/a.htm");
  EXPECT_FALSE(Host().IsCached("/"));
  EXPECT_EQ(CommandsSent(), sent);
}

TEST_F(HostViewReal, LinksToFoldersPassTheMaskOnTheFirstShow) {
  Host().SetMask("*.txt");
  Connect();
  EXPECT_EQ(Captions(), (Names{"docs", "notes", "other", "sub", "c.txt"}));
}

TEST_F(HostViewReal, TheLogKeepsTheLast800Lines) {
  int raised = 0;
  Host().OnLog = [&](THostView&, const std::string&, TColor) { ++raised; };
  for (int i = 0; i < 801; ++i) Host().FTP().OnLog(Host().FTP(), "line " + std::to_string(i), InfoColor);
  EXPECT_EQ(raised, 801);
  ASSERT_EQ(Host().LogEntries().size(), 800u);
  EXPECT_EQ(Host().LogEntries().front().Message, "line 1");
  EXPECT_EQ(Host().LogEntries().back().Message, "line 800");
}

TEST_F(HostViewReal, DisconnectClearsListCacheAndTree) {
  Connect();
  ASSERT_TRUE(Host().ChangeFolderWait("/sub/"));
  Host().Disconnect();
  ASSERT_TRUE(WaitFor([&] { return States->Has(hsDisconnected); }));
  EXPECT_EQ(Host().ListView()->ItemCount(), 0);
  EXPECT_EQ(Host().CachedFolderCount(), 0u);
  EXPECT_TRUE(Host().KnownFolders().empty());
  EXPECT_EQ(Window->Tree().Nodes()->rowCount(), 0);
  EXPECT_TRUE(Host().LogEntries().empty());
  EXPECT_FALSE(Host().ListView()->isEnabled());
  EXPECT_EQ(Host().StatusBar()->PanelText(1), "");
  EXPECT_FALSE(Host().ChangeFolder("/"));
}

TEST_F(HostViewReal, ScreenshotsInTheFourStyles) {
  Window->Local().ChangeFolder(Server.Root());
  Connect();
  Host().ListView()->SetSelected(Row("c.txt"), true);
  Host().UpdateStatus();
  struct {
    TViewStyle Style;
    const char* Name;
  } styles[] = {{TViewStyle::Icon, "views_large_icons"},
                {TViewStyle::SmallIcon, "views_small_icons"},
                {TViewStyle::List, "views_list"},
                {TViewStyle::Report, "views_details"}};
  for (const auto& s : styles) {
    Window->SetViewStyle(s.Style);
    ASSERT_TRUE(WaitFor([&] { return Window->Local().ListView()->ItemCount() >= 10; }));
    QCoreApplication::processEvents();
    SaveScreenshot(Window.get(), s.Name);
    EXPECT_EQ(Host().ListView()->SelCount(), 1);
  }
}

}  // namespace
}  // namespace ferrowin::test
