// The shared archive as the window offers it, through the operator's input: File > Shared
// archive... keeps the server (a password is refused), the status line's archive segment follows
// the sync, and an upload reaches the server at once, woken by the archive's commit rather than
// the sync's next timed try. What the sync sends and how the status reads are tests/archive's.
#include "PgCluster.h"
#include "SharedArchiveDlg.h"
#include "SharedSchema.h"
#include "StatusLine.h"
#include "UserSettings.h"
#include "WindowTest.h"

#include <QPointer>
#include <QSettings>
#include <QSqlQuery>

namespace vemla {
namespace {

using namespace test;

constexpr int kSharedEntry = 1; // in the File menu

class SharedArchivePartTest : public WindowTest {
protected:
    void SetUp() override {
        dlg.Session().SetLanguage(Language::English);
        qunsetenv(kSharedServerVariable);
        Settings().remove(QLatin1String(kSharedServerKey));
    }
    void TearDown() override { qunsetenv(kSharedServerVariable); }
    static QSettings Settings() {
        return QSettings(QString::fromLatin1(kSettingsOrganization),
                         QString::fromLatin1(kSettingsApplication));
    }
    void Start() {
        ASSERT_EQ(dlg.OpenArchive(path).state, ArchiveState::ReadWrite);
        Show();
    }
    QString path = folder.filePath("archive.sqlite");
    QString Segment() const { return dlg.PortStatus().Line().Text(StatusLine::Kind::Archive); }
    // File > Shared archive..., the field retyped, OK clicked; the dialog when it stays open.
    SharedArchiveDlg* EnterServer(const QString& server) {
        MenuEntry(MainMenu::Menu::File, kSharedEntry);
        // The dialog deletes itself once closed.
        QPointer<SharedArchiveDlg> shared = dlg.findChild<SharedArchiveDlg*>();
        EXPECT_TRUE(shared);
        if (!shared)
            return nullptr;
        auto* field = shared->findChild<QLineEdit*>();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, server);
        ClickOk(shared);
        QCoreApplication::processEvents();
        return shared && shared->isVisible() ? shared.data() : nullptr;
    }
};

TEST_F(SharedArchivePartTest, TheDialogKeepsTheServerRefusesAPasswordAndTheLineFollows) {
    Start();
    EXPECT_EQ(Segment(), "");
    // A socket folder that does not exist: refused at once, as a server that is down.
    const QString nowhere = QStringLiteral("host=%1/none dbname=lab").arg(folder.path());
    for (const QString& withPassword : {nowhere + " password=secret",
                                        QStringLiteral("postgresql://alice:secret@lab/vemla")}) {
        SharedArchiveDlg* open = EnterServer(withPassword);
        ASSERT_TRUE(open) << withPassword.toStdString();
        open->reject();
    }
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_TRUE(boxes.Texts().value(0).startsWith("A password does not belong in Vemla's settings."));
    EXPECT_FALSE(Settings().contains(QLatin1String(kSharedServerKey)));

    EXPECT_FALSE(EnterServer(nowhere));
    EXPECT_EQ(Settings().value(QLatin1String(kSharedServerKey)).toString(), nowhere);
    ASSERT_TRUE(WaitUntil([&] { return Segment().startsWith("Shared archive: unreachable since "); }))
        << Segment().toStdString();
    EXPECT_FALSE(EnterServer(""));
    EXPECT_FALSE(Settings().contains(QLatin1String(kSharedServerKey)));
    EXPECT_EQ(Segment(), "");
}

TEST_F(SharedArchivePartTest, AnUploadReachesTheServerWokenByTheCommit) {
    VEMLA_REQUIRE_PG(cluster);
    ASSERT_TRUE(cluster->MakeDatabase(QStringLiteral("window")));
    const QString server = cluster->SuperConninfo(QStringLiteral("window"));
    QString message;
    ASSERT_TRUE(InitServer(server, Language::English, &message)) << message.toStdString();
    qputenv(kSharedServerVariable, server.toUtf8());
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Segment() == "Shared archive: up to date"; }))
        << Segment().toStdString();
    // The sync's next timed try is a minute away: only the commit's nudge brings these sooner.
    for (uint16_t i = 0; i < 3; ++i)
        Feed(Record(i, 1550, 1, {13, 10, 9, 15, uint8_t(7 + i)}));
    QString error;
    QSqlDatabase db = OpenShared(server, QStringLiteral("window-check"), &error);
    ASSERT_TRUE(db.isOpen()) << error.toStdString();
    const auto records = [&] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT count(*) FROM record")) && q.next() ? q.value(0).toInt()
                                                                                 : -1;
    };
    EXPECT_TRUE(WaitUntil([&] { return records() == 3; }, std::chrono::milliseconds(4000)))
        << records();
    EXPECT_TRUE(WaitUntil([&] { return Segment() == "Shared archive: up to date"; }));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("window-check"));
}

} // namespace
} // namespace vemla
