// The error report's texts: the full stop it adds to a message, and the title it shows, taken from
// the program file's name. (The box itself, and the errors that reach it, are tst_errorreport's.)

#include "common/errortext.h"

#include <QTest>

using namespace Veloris;

class TestErrorText : public QObject
{
    Q_OBJECT

private slots:
    // The rows fit one rule: a full stop is added when the last character's code is above that of
    // the full stop itself (46). A digit such as "2" (50) and a colon (58) get one, while "!"
    // (33), ")" (41) and "," (44) do not.
    void fullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("Cannot open the file") << QStringLiteral("Cannot open the file.");
        QTest::newRow("digit") << QStringLiteral("Error 42") << QStringLiteral("Error 42.");
        QTest::newRow("cyrillic") << QStringLiteral("не найден файл") << QStringLiteral("не найден файл.");
        QTest::newRow("colon is above the full stop") << QStringLiteral("Path:") << QStringLiteral("Path:.");
        QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("exclamation") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
        QTest::newRow("comma") << QStringLiteral("a,") << QStringLiteral("a,");
        QTest::newRow("space") << QStringLiteral("text ") << QStringLiteral("text ");
        QTest::newRow("closing bracket") << QStringLiteral("(x)") << QStringLiteral("(x)");
        // With no last character to look at, the message stays empty and does not become a lone
        // full stop.
        QTest::newRow("empty") << QString() << QString();
    }

    void fullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorReport::withFinalFullStop(message), shown);
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("programFile");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/veloris") << QStringLiteral("veloris");
        // A name wholly in capitals keeps its first letter and has the rest lowered. The folders
        // before it are dropped.
        QTest::newRow("upper case with extension") << QStringLiteral("/opt/Книга/VELORIS.EXE") << QStringLiteral("Veloris");
        // One small letter is enough for the name to keep its case.
        QTest::newRow("mixed case") << QStringLiteral("Project1.exe") << QStringLiteral("Project1");
        // Cutting at the last full stop would leave "My.Tool" here.
        QTest::newRow("cut at the first full stop") << QStringLiteral("/x/My.Tool.bin") << QStringLiteral("My");
        // The lowering has to work on letters beyond ASCII too, and on a name without an
        // extension.
        QTest::newRow("cyrillic") << QStringLiteral("/x/УЧЕБНИК") << QStringLiteral("Учебник");
    }

    void applicationTitle()
    {
        QFETCH(QString, programFile);
        QFETCH(QString, title);
        // The file name is passed in, so the rows do not depend on what this test program is
        // called.
        QCOMPARE(ErrorReport::applicationTitle(programFile), title);
    }
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_errortext.moc"
