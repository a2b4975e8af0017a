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
