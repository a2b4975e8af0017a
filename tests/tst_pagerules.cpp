// The rules of what a page may do, without a web engine: where its requests and navigations may go,
// how many boxes it shows, when the student's gesture lets an address out, and how often its frames
// are drawn.

#include "content/dialoggate.h"
#include "content/framebudget.h"
#include "content/pageaccess.h"
#include "content/studentgesture.h"

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace Veloris;
using Verdict = DialogGate::Verdict;
using Destination = PageAccess::Destination;

Q_DECLARE_METATYPE(Destination)

namespace {

constexpr qint64 Ms = 1'000'000;

} // namespace

class TestPageRules : public QObject
{
    Q_OBJECT

private slots:
    void requests_goOnlyToTheContentsSchemeAndInlineData_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a page") << u"htdoc:///home/student/htdoc/2"_s << true;
        QTest::newRow("inline data") << u"data:image/png;base64,AAAA"_s << true;
        QTest::newRow("a blob of the page's") << u"blob:htdoc:///8c1e4f0a"_s << true;
        QTest::newRow("http") << u"http://127.0.0.1:8080/"_s << false;
        QTest::newRow("https") << u"https://example.org/"_s << false;
        QTest::newRow("WebSocket") << u"ws://127.0.0.1:8080/"_s << false;
        QTest::newRow("secure WebSocket") << u"wss://example.org/"_s << false;
        QTest::newRow("the program's resources") << u"qrc:/splash.jpg"_s << false;
        QTest::newRow("ftp") << u"ftp://example.org/"_s << false;
        QTest::newRow("the engine's own pages") << u"chrome://gpu"_s << false;
        QTest::newRow("a made-up scheme") << u"veloris-probe:x"_s << false;
        QTest::newRow("file system") << u"filesystem:htdoc:///temporary/x"_s << false;
    }

    void requests_goOnlyToTheContentsSchemeAndInlineData()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(PageAccess::mayRequest(QUrl(url)), allowed);
    }

    void navigations_stayInTheViewOrGoToTheDesktopsBrowserOrMail_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Destination>("destination");
        QTest::newRow("a page") << u"htdoc:///home/student/htdoc/2"_s << Destination::View;
        QTest::newRow("a page as a local file") << u"file:///home/student/htdoc/2"_s << Destination::View;
        QTest::newRow("a blank frame") << u"about:blank"_s << Destination::View;
        QTest::newRow("a frame's inline document") << u"data:text/html,<p>x"_s << Destination::View;
        QTest::newRow("http") << u"http://example.org/"_s << Destination::Browser;
        QTest::newRow("https") << u"https://example.org/"_s << Destination::Browser;
        QTest::newRow("mail") << u"mailto:student@example.org"_s << Destination::Mail;
        QTest::newRow("smb") << u"smb://server/share"_s << Destination::Nowhere;
        QTest::newRow("apt") << u"apt:hello"_s << Destination::Nowhere;
        QTest::newRow("ssh") << u"ssh://host"_s << Destination::Nowhere;
        QTest::newRow("a made-up scheme") << u"veloris-probe:x"_s << Destination::Nowhere;
        QTest::newRow("the program's resources") << u"qrc:/splash.jpg"_s << Destination::Nowhere;
        QTest::newRow("WebSocket") << u"ws://example.org/"_s << Destination::Nowhere;
        QTest::newRow("the engine's own pages") << u"chrome://crash"_s << Destination::Nowhere;
        QTest::newRow("page source") << u"view-source:htdoc:///x"_s << Destination::Nowhere;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << Destination::Nowhere;
    }

    void navigations_stayInTheViewOrGoToTheDesktopsBrowserOrMail()
    {
        QFETCH(QString, url);
        QFETCH(Destination, destination);
        QCOMPARE(PageAccess::destination(QUrl(url)), destination);
    }

    void mailAddresses_keepOnlyAddressSubjectBodyAndCopy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("handed");
        QTest::newRow("an address") << u"mailto:student@example.org"_s << u"mailto:student@example.org"_s;
        QTest::newRow("subject, body, copy") << u"mailto:a@example.org?subject=Exam&body=Dear%20tutor&cc=b@example.org"_s
                                             << u"mailto:a@example.org?subject=Exam&body=Dear%20tutor&cc=b@example.org"_s;
        QTest::newRow("attachments") << u"mailto:a@example.org?attach=/etc/passwd&subject=S&attachment=file:///home/s/.ssh/id_rsa&body=B"_s
                                     << u"mailto:a@example.org?subject=S&body=B"_s;
        QTest::newRow("an encoded field name") << u"mailto:a@example.org?%61ttach=/etc/passwd&Subject=S"_s
                                               << u"mailto:a@example.org?Subject=S"_s;
        QTest::newRow("hidden copy and other fields")
            << u"mailto:a@example.org?bcc=c@example.org&to=d@example.org&x=1"_s << u"mailto:a@example.org"_s;
        QTest::newRow("an encoded separator stays in its field") << u"mailto:a@example.org?body=one%26attach%3D%2Fetc%2Fpasswd"_s
                                                                 << u"mailto:a@example.org?body=one%26attach%3D%2Fetc%2Fpasswd"_s;
        QTest::newRow("several addresses") << u"mailto:a@example.org,b@example.org?attach=x"_s << u"mailto:a@example.org,b@example.org"_s;
    }

    void mailAddresses_keepOnlyAddressSubjectBodyAndCopy()
    {
        QFETCH(QString, url);
        QFETCH(QString, handed);
        QCOMPARE(PageAccess::mailAddress(QUrl(url)).toString(QUrl::FullyEncoded), handed);
    }

    void boxes_aDocumentShowsAFewInAll_andReloadsDoNotRenewThem()
    {
        DialogGate gate;
        gate.studentChose(u"/c/htdoc/5"_s, u"/c/htdoc/4"_s);
        QCOMPARE(gate.ask(u"/c/htdoc/4"_s, false, false), Verdict::Leaving);
        for (int i = 0; i < DialogGate::PerDocument; ++i)
            QCOMPARE(gate.ask(u"/c/htdoc/5"_s, false, false), Verdict::Shown);
        QCOMPARE(gate.ask(u"/c/htdoc/5"_s, false, false), Verdict::Spent);
        // However long the page waits, and whatever it loads by itself, itself included.
        gate.loadStarted();
        QCOMPARE(gate.ask(u"/c/htdoc/5"_s, false, false), Verdict::Spent);
        QCOMPARE(gate.ask(u"/c/htdoc/6"_s, false, false), Verdict::Spent);
        // A document the student opens has boxes of its own.
        gate.studentChose(u"/c/htdoc/6"_s, u"/c/htdoc/6"_s);
        gate.loadStarted();
        QCOMPARE(gate.ask(u"/c/htdoc/6"_s, false, false), Verdict::Shown);
    }

    void boxes_noneWhileTheStudentLeaves_untilTheViewHoldsTheChosenDocument()
    {
        DialogGate gate;
        QCOMPARE(gate.ask(u"/c/htdoc/3"_s, false, false), Verdict::Shown);
        gate.studentChose(u"/c/htdoc/7"_s, u"/c/htdoc/3"_s);
        // The document being left asks while the chosen one comes in; its own loads change nothing.
        QCOMPARE(gate.ask(u"/c/htdoc/3"_s, false, false), Verdict::Leaving);
        gate.loadStarted();
        QCOMPARE(gate.ask(u"/c/htdoc/3"_s, false, false), Verdict::Leaving);
        QVERIFY(gate.awaits(u"/c/htdoc/3"_s));
        // A choice overtaken by the next: the first one's document is no longer awaited.
        gate.studentChose(u"/c/htdoc/8"_s, u"/c/htdoc/3"_s);
        QCOMPARE(gate.ask(u"/c/htdoc/7"_s, false, false), Verdict::Leaving);
        QVERIFY(gate.awaits(u"/c/htdoc/7"_s));
        QCOMPARE(gate.chosen(), u"/c/htdoc/8"_s);
        QVERIFY(!gate.awaits(u"/c/htdoc/8"_s));
        QCOMPARE(gate.ask(u"/c/htdoc/8"_s, false, false), Verdict::Shown);
        QVERIFY(!gate.leaving());
        QCOMPARE(gate.left(), DialogGate::PerDocument - 1);
    }

    // The chosen document came and went on by itself before it asked for a box: the document it went
    // to is not awaited, and shares its boxes.
    void boxes_theChosenDocumentHeldOnce_hasCome()
    {
        DialogGate gate;
        gate.studentChose(u"/c/htdoc/5"_s, u"/c/htdoc/4"_s);
        QVERIFY(gate.awaits(u"/c/htdoc/4"_s));
        gate.noteHeld(u"/c/htdoc/4"_s);
        QVERIFY(gate.leaving());
        gate.noteHeld(u"/c/htdoc/5"_s);
        QVERIFY(!gate.leaving());
        QVERIFY(!gate.awaits(u"/c/htdoc/6"_s));
        QCOMPARE(gate.ask(u"/c/htdoc/6"_s, false, false), Verdict::Shown);
        QCOMPARE(gate.left(), DialogGate::PerDocument - 1);
    }

    void boxes_theDocumentShownChosenAgain_hasItsOwnOnceItsLoadStarts()
    {
        DialogGate gate;
        gate.studentChose(u"/c/htdoc/5"_s, u"/c/htdoc/4"_s);
        for (int i = 0; i < DialogGate::PerDocument; ++i)
            QCOMPARE(gate.ask(u"/c/htdoc/5"_s, false, false), Verdict::Shown);
        // The view holds a document at the chosen path already: only the start of the load tells.
        gate.studentChose(u"/c/htdoc/5"_s, u"/c/htdoc/5"_s);
        QCOMPARE(gate.ask(u"/c/htdoc/5"_s, false, false), Verdict::Leaving);
        QVERIFY(gate.awaits(u"/c/htdoc/5"_s));
        gate.loadStarted();
        QVERIFY(!gate.awaits(u"/c/htdoc/5"_s));
        QCOMPARE(gate.left(), DialogGate::PerDocument);
        QCOMPARE(gate.ask(u"/c/htdoc/5"_s, false, false), Verdict::Shown);
    }

    void boxes_noneBehindAModalWindow_orWhileOneIsOpen_andThoseAreNotCounted()
    {
        DialogGate gate;
        QCOMPARE(gate.ask(u"/c/htdoc/5"_s, true, false), Verdict::Blocked);
        QCOMPARE(gate.ask(u"/c/htdoc/5"_s, false, true), Verdict::Busy);
        QCOMPARE(gate.left(), DialogGate::PerDocument);
    }

    void gesture_letsOneAddressOut_soonAfter()
    {
        StudentGesture gesture;
        QVERIFY(!gesture.take(100));
        gesture.noted(1000);
        QVERIFY(gesture.take(1000 + StudentGesture::LastsMs));
        QVERIFY(!gesture.take(1000 + StudentGesture::LastsMs));
        gesture.noted(5000);
        QVERIFY(!gesture.take(5000 + StudentGesture::LastsMs + 1));
    }

    void frames_takeAtMostTheirShare_noFasterThanTheScreen_noSlowerThanTwiceASecond_data()
    {
        QTest::addColumn<qint64>("cpuPerFrameNs"); // what each frame costs the whole process
        QTest::addColumn<qint64>("cpuBesideNs");   // what the rest of the process takes in each 5 ms
        QTest::addColumn<int>("frames");           // frames drawn in one second of ticks every 5 ms
        // A cheap frame is held to the screen's rate only: 1000 / 16 ms, less the ticks' rounding.
        QTest::newRow("cheap") << 1 * Ms << qint64(0) << 50;
        // A costly one to half a core: 1000 ms * 0.5 / 50 ms = 10.
        QTest::newRow("costly") << 50 * Ms << qint64(0) << 10;
        QTest::newRow("very costly") << 250 * Ms << qint64(0) << 2;
        // Other threads take a whole core: the view is still drawn, twice in the first second (once
        // a second from then on, below).
        QTest::newRow("the process busy elsewhere") << 1 * Ms << 5 * Ms << 2;
    }

    void frames_takeAtMostTheirShare_noFasterThanTheScreen_noSlowerThanTwiceASecond()
    {
        QFETCH(qint64, cpuPerFrameNs);
        QFETCH(qint64, cpuBesideNs);
        QFETCH(int, frames);
        FrameBudget budget;
        qint64 cpu = 0;
        qint64 framesCpu = 0;
        int drawn = 0;
        for (qint64 now = 0; now < 1000 * Ms; now += 5 * Ms) {
            cpu += cpuBesideNs;
            if (!budget.mayDraw(now, cpu))
                continue;
            budget.began(now, cpu);
            cpu += cpuPerFrameNs;
            framesCpu += cpuPerFrameNs;
            ++drawn;
        }
        QVERIFY2(qAbs(drawn - frames) <= 1, qPrintable(QString::number(drawn)));
        QVERIFY(double(framesCpu - cpuPerFrameNs) <= FrameBudget::CoresForFrames * 1000 * Ms);
    }

    // A frame that costs more than its share of the longest wait moves the wait out, up to a limit:
    // the frames keep to their share however costly each one is.
    void costlyFrames_waitForTheirShare_upToALimit_data()
    {
        QTest::addColumn<qint64>("cpuPerFrameNs");
        QTest::addColumn<qint64>("cpuBesideNs"); // in each 5 ms
        QTest::addColumn<qint64>("intervalMs");  // between frames, once settled
        QTest::newRow("just over half the longest wait") << 300 * Ms << qint64(0) << qint64(600);
        QTest::newRow("nearly the longest wait") << 480 * Ms << qint64(0) << qint64(960);
        QTest::newRow("the process busy elsewhere") << 1 * Ms << 5 * Ms << qint64(1000);
        QTest::newRow("costlier than the limit allows") << 3000 * Ms << qint64(0) << FrameBudget::LongestIntervalNs / Ms;
    }

    void costlyFrames_waitForTheirShare_upToALimit()
    {
        QFETCH(qint64, cpuPerFrameNs);
        QFETCH(qint64, cpuBesideNs);
        QFETCH(qint64, intervalMs);
        FrameBudget budget;
        qint64 cpu = 0;
        QList<qint64> starts;
        for (qint64 now = 0; now < 30000 * Ms; now += 5 * Ms) {
            cpu += cpuBesideNs;
            if (!budget.mayDraw(now, cpu))
                continue;
            budget.began(now, cpu);
            starts << now;
            cpu += cpuPerFrameNs;
        }
        QVERIFY(starts.size() > 10);
        const qint64 settled = (starts.last() - starts.at(starts.size() - 11)) / 10 / Ms;
        QVERIFY2(qAbs(settled - intervalMs) <= 10, qPrintable(QString::number(settled)));
    }
};

QTEST_GUILESS_MAIN(TestPageRules)
#include "tst_pagerules.moc"
