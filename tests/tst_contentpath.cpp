#include "content/contentpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Veloris;

class TestContentPath : public QObject
{
    Q_OBJECT

private slots:
    void contentFiles_followTheCurrentDirectoryAtEachCall_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("first page") << QStringLiteral("1");
        QTest::newRow("test file") << QStringLiteral("128");
        QTest::newRow("first melody") << QStringLiteral("129.mp3");
        QTest::newRow("user guide") << QStringLiteral("130");
        QTest::newRow("last page") << QStringLiteral("177");
    }

    void contentFiles_followTheCurrentDirectoryAtEachCall()
    {
        QFETCH(QString, name);
        QTemporaryDir first, second;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(first.path()));
        QCOMPARE(ContentPath(name), QDir::currentPath() + QStringLiteral("/htdoc/") + name);
        QVERIFY(QDir::setCurrent(second.path()));
        QCOMPARE(ContentPath(name), QDir::currentPath() + QStringLiteral("/htdoc/") + name);
        QDir::setCurrent(before);
    }

    void contentPath_atTheRoot_keepsOneSeparator()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        QCOMPARE(ContentPath(QStringLiteral("1")), QStringLiteral("/htdoc/1"));
        QDir::setCurrent(before);
    }

    void deletedCurrentDirectory_givesAPathRelativeToIt_notOneAtTheRoot()
    {
        const QString before = QDir::currentPath();
        {
            QTemporaryDir gone;
            QVERIFY(QDir::setCurrent(gone.path()));
        }
        QCOMPARE(ContentPath(QStringLiteral("1")), QStringLiteral("htdoc/1"));
        QCOMPARE(ContentPath(QStringLiteral("129.mp3")), QStringLiteral("htdoc/129.mp3"));
        QDir::setCurrent(before);
    }

    // The content folder is a link itself where the program is installed; its files may link to
    // each other, never out of it.
    void insideTheFolder_afterLinksAreFollowed_data()
    {
        QTest::addColumn<QString>("file");   // under htdoc/
        QTest::addColumn<QString>("linkTo"); // what the file links to, empty for a plain file
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain file") << QStringLiteral("128") << QString() << true;
        QTest::newRow("link to a file beside it") << QStringLiteral("128") << QStringLiteral("other") << true;
        QTest::newRow("link out of the folder") << QStringLiteral("128") << QStringLiteral("../outside") << false;
        QTest::newRow("link to the process's environment") << QStringLiteral("128") << QStringLiteral("/proc/self/environ") << false;
        QTest::newRow("path through ..") << QStringLiteral("../outside") << QString() << false;
        QTest::newRow("missing file") << QStringLiteral("missing") << QString() << false;
        QTest::newRow("link to nothing") << QStringLiteral("128") << QStringLiteral("missing") << false;
    }

    void insideTheFolder_afterLinksAreFollowed()
    {
        QFETCH(QString, file);
        QFETCH(QString, linkTo);
        QFETCH(bool, inside);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("share/htdoc")));
        QVERIFY(QFile::link(QStringLiteral("share/htdoc"), root.filePath(QStringLiteral("htdoc"))));
        for (const QString &name : {QStringLiteral("share/htdoc/other"), QStringLiteral("share/outside"), QStringLiteral("outside")}) {
            QFile plain(root.filePath(name));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        const QString path = root.filePath(QStringLiteral("htdoc/") + file);
        if (linkTo.isEmpty() && !file.startsWith(QLatin1Char('.')) && file != QStringLiteral("missing")) {
            QFile plain(path);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        } else if (!linkTo.isEmpty()) {
            QVERIFY(QFile::link(linkTo, path));
        }
        QCOMPARE(IsInsideContentFolder(path), inside);
    }

    void slideShows_stayBesideTheProgram_whateverTheCurrentDirectory()
    {
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const QString programDir = QCoreApplication::applicationDirPath();
        QCOMPARE(PresentationPath(1), programDir + QStringLiteral("/htdoc/1.pps"));
        QCOMPARE(PresentationPath(31), programDir + QStringLiteral("/htdoc/31.pps"));
        QDir::setCurrent(before);
    }

    void pageAndSlideShowOfOneNumber_areDifferentFiles()
    {
        QVERIFY(ContentPath(QStringLiteral("5")).endsWith(QStringLiteral("/htdoc/5")));
        QVERIFY(PresentationPath(5).endsWith(QStringLiteral("/htdoc/5.pps")));
        QVERIFY(ContentPath(QStringLiteral("5")) != PresentationPath(5));
    }
};

QTEST_GUILESS_MAIN(TestContentPath)
#include "tst_contentpath.moc"
