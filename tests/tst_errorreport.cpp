#include "common/errorreport.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

using namespace Veloris;

namespace {

// Something whose event handler throws: the error must reach the report, not end the program.
class ThrowingObject : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw AppError(QStringLiteral("Error in an event handler"));
        return QObject::event(event);
    }
};

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton *> buttons;
    bool modal = false;
};

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT

private:
    QList<SeenBox> m_seen;
    QTimer m_closer;

    void watchForBoxes()
    {
        m_seen.clear();
        m_closer.start();
    }

private slots:
    void initTestCase()
    {
        // Reads and dismisses every error box as soon as it is up.
        m_closer.setInterval(20);
        connect(&m_closer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_seen.append({box->windowTitle(), box->text(), box->icon(), box->buttons(), box->isModal()});
            box->button(QMessageBox::Ok)->click();
        });
    }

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
        QTest::newRow("upper case with extension") << QStringLiteral("/opt/Книга/VELORIS.EXE") << QStringLiteral("Veloris");
        QTest::newRow("mixed case") << QStringLiteral("Project1.exe") << QStringLiteral("Project1");
        QTest::newRow("cut at the first full stop") << QStringLiteral("/x/My.Tool.bin") << QStringLiteral("My");
        QTest::newRow("cyrillic") << QStringLiteral("/x/УЧЕБНИК") << QStringLiteral("Учебник");
    }

    void applicationTitle()
    {
        QFETCH(QString, programFile);
        QFETCH(QString, title);
        QCOMPARE(ErrorReport::applicationTitle(programFile), title);
    }

    void errorInAHandler_isShownInAStopBox_andTheProgramGoesOn()
    {
        watchForBoxes();
        QTimer trigger;
        trigger.setSingleShot(true);
        int calls = 0;
        connect(&trigger, &QTimer::timeout, this, [&calls] {
            ErrorReport::run([&calls] {
                ++calls;
                throw AppError(calls == 1 ? QStringLiteral("No track is open") : QStringLiteral("Again!"));
            });
        });
        trigger.start(0);
        QTRY_COMPARE(m_seen.size(), 1);
        trigger.start(0);
        QTRY_COMPARE(m_seen.size(), 2);

        const SeenBox &first = m_seen.at(0);
        QCOMPARE(first.title, ErrorReport::applicationTitle());
        QCOMPARE(first.title, QStringLiteral("tst_errorreport"));
        QCOMPARE(first.text, QStringLiteral("No track is open."));
        QCOMPARE(first.icon, QMessageBox::Critical);
        QCOMPARE(first.buttons.size(), 1);
        QVERIFY(first.modal);
        QCOMPARE(m_seen.at(1).text, QStringLiteral("Again!"));
        QCOMPARE(calls, 2);
    }

    void errorThatReachesTheEventDispatch_isReportedToo()
    {
        watchForBoxes();
        ThrowingObject thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(m_seen.size(), 1);
        QCOMPARE(m_seen.at(0).text, QStringLiteral("Error in an event handler."));
    }
};

VELORIS_GUI_TEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
