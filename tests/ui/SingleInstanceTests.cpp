#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

#include "SingleInstance.h"
#include "TempHome.h"

namespace ferrowin {
namespace {

class TCoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "ui_unit_tests";
    static char* argv[] = {name, nullptr};
    App = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { App.reset(); }
  std::unique_ptr<QCoreApplication> App;
};
[[maybe_unused]] auto* const CoreEnvironment = ::testing::AddGlobalTestEnvironment(new TCoreEnvironment);

class SingleInstanceTest : public ::testing::Test {
 protected:
  test::TTempHome Home;  // the runtime folder of the copies, private to the test
  std::vector<std::unique_ptr<QProcess>> Started;

  void TearDown() override {
    for (auto& p : Started) {
      p->kill();
      p->waitForFinished(5000);
    }
  }

  QProcess& Start(const QString& program, const QStringList& args = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Home.Path));
    process->setProcessEnvironment(env);
    process->start(program, args);
    EXPECT_TRUE(process->waitForStarted(10000));
    Started.push_back(std::move(process));
    return *Started.back();
  }

  // The next line the process prints, waiting at most 10 seconds for it.
  static QByteArray NextLine(QProcess& p) {
    QDeadlineTimer deadline(10000);
    while (!p.canReadLine() && !deadline.hasExpired() && p.state() == QProcess::Running)
      p.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    return p.readLine().trimmed();
  }
};

TEST_F(SingleInstanceTest, SecondStartBringsTheFirstForwardAndEndsWithOne) {
  QProcess& first = Start(PROBE, {"/c", "one.example"});
  ASSERT_EQ(NextLine(first), "FIRST /c one.example");

  // A plain start only asks to come forward; a URL (a link handed over) travels whole.
  const struct {
    QStringList Args;
    QByteArray Forward;
  } starts[] = {
      {{"/c", "two.example"}, "FORWARD"},
      {{"ftp://me:p%40ss@three.example:2121/pub/a b/"}, "FORWARD ftp://me:p%40ss@three.example:2121/pub/a b/"},
      {{"/u", "x"}, "FORWARD"},
  };
  for (const auto& start : starts) {
    QProcess& second = Start(PROBE, start.Args);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardOutput(), "");  // it did nothing of its own
    EXPECT_EQ(NextLine(first), start.Forward);
  }
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, OtherProgramFileNameIsAnotherProgram) {
  QString other = QString::fromStdString(Home.File("ferrowin-copy"));
  ASSERT_TRUE(QFile::link(PROBE, other));
  QProcess& first = Start(PROBE);
  ASSERT_EQ(NextLine(first), "FIRST");
  QProcess& copy = Start(other);
  EXPECT_EQ(NextLine(copy), "FIRST");
  EXPECT_EQ(copy.state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, CopyThatWasKilledDoesNotBlockTheNextStart) {
  QProcess& killed = Start(PROBE);
  ASSERT_EQ(NextLine(killed), "FIRST");
  killed.kill();  // no chance to remove its socket
  ASSERT_TRUE(killed.waitForFinished(10000));
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(Home.Path));
  ASSERT_TRUE(QFile::exists(SingleInstanceName("single_instance_probe")));

  QProcess& next = Start(PROBE);
  EXPECT_EQ(NextLine(next), "FIRST");
  QProcess& after = Start(PROBE);
  ASSERT_TRUE(after.waitForFinished(10000));
  EXPECT_EQ(after.exitCode(), 1);
}

}  // namespace
}  // namespace ferrowin
