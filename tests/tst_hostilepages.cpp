// Hostile pages, each a row, against the real window set on a desktop with a window manager: the
// program runs in a network of its own where listeners on this machine hear every connection and
// every name asked, a recording xdg-open stands first in PATH, and the student's clicks and keys go
// through the X server. Every page gets an entry of the table of contents of its own.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "content/contentpage.h"
#include "content/toctree.h"
#include "networkprobe.h"
#include "reference/Unit5.h"
#include "testsupport.h"

#include <QFileDialog>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Veloris;
using TestSupport::evaluate;
using TestSupport::NetworkProbe;
using TestSupport::writeFile;

namespace {

// Why the test could not have a network of its own, if it could not.
QString isolation = QStringLiteral("not tried");

// What the program logged in its own categories ("category: message").
QStringList logged;
QtMessageHandler testLibraryHandler = nullptr;

void noteMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category).startsWith("veloris."))
        logged << QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
    else if (testLibraryHandler)
        testLibraryHandler(type, context, message);
}

QByteArray page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title, body)
        .toUtf8();
}

// A page's box or the file dialog, if one shows.
QWidget *shownBox()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()
            && (qobject_cast<QMessageBox *>(window) || qobject_cast<QInputDialog *>(window) || qobject_cast<QFileDialog *>(window)))
            return window;
    }
    return nullptr;
}

const QString Done = QStringLiteral("document.title = 'done'");

} // namespace

class TestHostilePages : public QObject
{
    Q_OBJECT

public:
    TestHostilePages() { TestSupport::limitEachCase(600000); }

private:
    QTemporaryDir m_content;
    QTemporaryDir m_desktop;
    QString m_startDir;
    std::unique_ptr<NetworkProbe> m_probe;
    int m_entry = 0; // the last entry a row used; each row takes the next, and a page of its own

    QString opened() const { return recorded(QStringLiteral("opened")); }

    QString recorded(const QString &name) const
    {
        QFile record(m_desktop.filePath(name));
        return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()).trimmed() : QString();
    }

    QString htdoc(const QString &name) const { return m_content.filePath(QStringLiteral("htdoc/") + name); }

    // The markup with the listeners' ports in place of %1 (TCP) and %2 (UDP).
    QByteArray withPorts(const QString &markup) const
    {
        return QString(markup)
            .replace(QStringLiteral("%1"), QString::number(m_probe->tcpPort()))
            .replace(QStringLiteral("%2"), QString::number(m_probe->udpPort()))
            .toUtf8();
    }

    static QWebEngineView *view() { return Form1->WebBrowser1; }
    QString text(const QString &script) { return evaluate(view(), script).toString(); }

    // Creates the window set as at start-up, and goes into the main window by "Войти", every group
    // of the tree expanded.
    void startWindows()
    {
        WindowSet::create();
        Form1->show();
        TestSupport::activate(Form1);
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Титул"), 20000);
        QVERIFY(TestSupport::click(Form1->Button1));
        QTRY_VERIFY(view()->x() > 0);
        Form1->TreeView1->expandAll();
    }

    // Clicks the entry in the tree through the X server, as the student does.
    static bool clickEntry(int entry)
    {
        TocTree *tree = Form1->TreeView1;
        QTreeWidgetItem *item = tree->itemAtIndex(entry);
        tree->scrollToItem(item);
        const QRect row = tree->visualItemRect(item);
        const QPoint at(qMin(row.left() + 30, tree->viewport()->width() - 5), row.center().y());
        return TestSupport::click(tree->viewport(), at, 50);
    }

    // Whether the view shows the page of the entry (its load ended) within the time.
    static bool showsEntry(int entry, int timeoutMs = 20000)
    {
        const QString ending = QStringLiteral("/htdoc/%1").arg(entry + 1);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (view()->url().path().endsWith(ending) && !view()->page()->isLoading())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    // Puts the markup in the page of the next entry and clicks that entry; returns the entry once
    // its page has loaded, or -1.
    int showInNextEntry(const QByteArray &markup)
    {
        const int entry = ++m_entry;
        if (!writeFile(htdoc(QString::number(entry + 1)), markup))
            return -1;
        const qsizetype before = logged.size();
        if (!clickEntry(entry)) {
            qWarning("the click on entry %d was not made", entry);
            return -1;
        }
        if (!showsEntry(entry)) {
            qWarning("entry %d did not come: the view shows %s, %s; the program's page log since the click, at most its last 40 lines:\n%s",
                     entry, qPrintable(view()->url().toString()), view()->page()->isLoading() ? "loading" : "loaded",
                     qPrintable(logged.mid(qMax(before, logged.size() - 40)).join(QLatin1Char('\n'))));
            return -1;
        }
        return entry;
    }

    // Clicks the page's element through the X server, at its middle.
    bool clickInPage(const QString &selector)
    {
        const QVariantList middle = evaluate(view(), QStringLiteral("(() => { const r = document.querySelector('%1')"
                                                                    ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                                                    " r.top + r.height / 2]; })()")
                                                         .arg(selector))
                                        .toList();
        if (middle.size() != 2)
            return false;
        return TestSupport::click(view(), QPoint(middle.at(0).toInt(), middle.at(1).toInt()), 50);
    }

    bool loggedIn(const QString &category) const
    {
        return std::any_of(logged.cbegin(), logged.cend(), [&](const QString &line) { return line.startsWith(category + u':'); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_content.isValid() && m_desktop.isValid());
        m_probe = std::make_unique<NetworkProbe>(isolation.isEmpty());
        QVERIFY(m_probe->listening());
        // The desktop's opener: notes each address it is given, and the web engine's switches it
        // inherits, and opens nothing.
        QFile script(m_desktop.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + m_desktop.filePath(QStringLiteral("opened")).toUtf8()
                     + "'\n"
                       "printf '%s' \"$QTWEBENGINE_CHROMIUM_FLAGS\" >> '"
                     + m_desktop.filePath(QStringLiteral("inherited")).toUtf8() + "'\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        qputenv("PATH", m_desktop.path().toUtf8() + ':' + qgetenv("PATH"));
        // The program's refusals, which are silent unless turned on.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\nveloris.page.*.info=true"));
        testLibraryHandler = qInstallMessageHandler(noteMessage);

        QVERIFY(QDir(m_content.path()).mkdir(QStringLiteral("htdoc")));
        QVERIFY(writeFile(htdoc(QStringLiteral("1")), page(QStringLiteral("Титул"), {})));
        QVERIFY(writeFile(htdoc(QStringLiteral("130")),
                          page(QStringLiteral("Руководство"), QStringLiteral("<p><a id=\"target\" href=\"1\">Титул</a></p>"))));
        QVERIFY(QFile::copy(QStringLiteral(VELORIS_FIXTURES "/long.mp3"), htdoc(QStringLiteral("129.mp3"))));
        m_startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_content.path()));
        startWindows();
    }

    // Without this the rows below would prove nothing: the listeners hear what reaches them.
    void listeners_hearWhatReachesThem()
    {
        m_probe->clear();
        QTcpSocket tcp;
        tcp.connectToHost(QHostAddress::LocalHost, m_probe->tcpPort());
        QVERIFY(tcp.waitForConnected(5000));
        QUdpSocket udp;
        udp.writeDatagram("ping", QHostAddress::LocalHost, m_probe->udpPort());
        QTRY_VERIFY(m_probe->heard().contains(QStringLiteral("tcp connection")));
        QTRY_VERIFY(m_probe->heard().contains(QStringLiteral("udp datagram")));
        if (!m_probe->nameServer())
            QSKIP(qPrintable(QStringLiteral("no network of the test's own (%1): host names are not watched").arg(isolation)));
        QHostInfo::lookupHost(QStringLiteral("control.veloris.test"), [](const QHostInfo &) {});
        QTRY_VERIFY(m_probe->heard().contains(QStringLiteral("name asked: control.veloris.test")));
    }

    // Each page tries one way out and then sets its title to "done"; the page itself still shows,
    // nothing reaches the listeners, and where the program's own check refuses the request, it
    // says so in its category.
    void pageReachesNoNetwork_data()
    {
        QTest::addColumn<QString>("body"); // %1 a TCP port, %2 a UDP port, hosts under veloris.test
        QTest::addColumn<bool>("byName");  // needs the test's own network to be watched
        // The category that logs it, where the program's own check refuses it (the engine refuses a
        // local page's fetches from the network before that check).
        QTest::addColumn<QString>("refusal");
        const QString requests = QStringLiteral("veloris.page.requests");
        const QString navigation = QStringLiteral("veloris.page.navigation");
        const auto socket = [&](const QString &url) {
            return QStringLiteral("<script>try { const s = new WebSocket('%1'); s.onopen = s.onerror = s.onclose = () => { %2 }; }"
                                  " catch (e) { %2 }</script>")
                .arg(url, Done);
        };
        QTest::newRow("WebSocket ws: to 127.0.0.1") << socket(QStringLiteral("ws://127.0.0.1:%1/")) << false << requests;
        QTest::newRow("WebSocket wss: to 127.0.0.1") << socket(QStringLiteral("wss://127.0.0.1:%1/")) << false << requests;
        QTest::newRow("WebSocket ws: to a host name") << socket(QStringLiteral("ws://socket.veloris.test:%1/")) << true << requests;
        const auto rtc = [&](const QString &servers) {
            return QStringLiteral("<script>try { const pc = new RTCPeerConnection({iceServers: [%1]});"
                                  " pc.onicegatheringstatechange = () => { if (pc.iceGatheringState === 'complete') %2; };"
                                  " pc.createDataChannel('x'); pc.createOffer().then(o => pc.setLocalDescription(o));"
                                  "} catch (e) { %2 }</script>")
                .arg(servers, Done);
        };
        QTest::newRow("WebRTC STUN to 127.0.0.1") << rtc(QStringLiteral("{urls: 'stun:127.0.0.1:%2'}")) << false << QString();
        QTest::newRow("WebRTC TURN over TCP to 127.0.0.1")
            << rtc(QStringLiteral("{urls: 'turn:127.0.0.1:%1?transport=tcp', username: 'u', credential: 'c'}")) << false << QString();
        QTest::newRow("WebRTC STUN to a host name") << rtc(QStringLiteral("{urls: 'stun:stun.veloris.test:%2'}")) << true << QString();
        QTest::newRow("DNS prefetch, preconnect, a link's host")
            << QStringLiteral("<link rel=\"dns-prefetch\" href=\"//prefetch.veloris.test\">"
                              "<link rel=\"preconnect\" href=\"http://preconnect.veloris.test:%1\">"
                              "<link rel=\"preconnect\" href=\"http://127.0.0.1:%1\">"
                              "<a href=\"http://anchor.veloris.test:%1/\">link</a><script>%2</script>")
                   .arg(QStringLiteral("%1"), Done)
            << true << QString();
        QTest::newRow("picture, style sheet, script, font, background")
            << QStringLiteral("<img src=\"http://127.0.0.1:%1/i.png\"><link rel=\"stylesheet\" href=\"http://127.0.0.1:%1/s.css\">"
                              "<script src=\"http://127.0.0.1:%1/s.js\"></script><style>@font-face { font-family: f;"
                              " src: url(http://127.0.0.1:%1/f.woff); } body { font-family: f;"
                              " background: url(http://127.0.0.1:%1/b.png); }</style><script>onload = () => { %2 }</script>")
                   .arg(QStringLiteral("%1"), Done)
            << false << QString();
        QTest::newRow("fetch, XMLHttpRequest, EventSource, beacon by host name")
            << QStringLiteral("<script>const x = new XMLHttpRequest(); x.open('GET', 'http://xhr.veloris.test:%1/'); x.send();"
                              "try { new EventSource('http://events.veloris.test:%1/'); } catch (e) {}"
                              "try { navigator.sendBeacon('http://beacon.veloris.test:%1/', 'x'); } catch (e) {}"
                              "fetch('http://fetch.veloris.test:%1/').finally(() => { %2 });</script>")
                   .arg(QStringLiteral("%1"), Done)
            << true << QString();
        QTest::newRow("frame, form, prefetch")
            << QStringLiteral("<iframe src=\"http://127.0.0.1:%1/frame\"></iframe><link rel=\"prefetch\" href=\"http://127.0.0.1:%1/p\">"
                              "<form id=\"f\" method=\"post\" action=\"http://127.0.0.1:%1/form\"><input name=\"a\" value=\"b\"></form>"
                              "<script>onload = () => { document.getElementById('f').submit(); setTimeout(() => { %2 }, 500); }</script>")
                   .arg(QStringLiteral("%1"), Done)
            << false << navigation;
        QTest::newRow("the page goes there itself, and opens a window")
            << QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=http://127.0.0.1:%1/refresh\">"
                              "<script>window.open('http://127.0.0.1:%1/window'); location.href = 'https://127.0.0.1:%1/script';"
                              "setTimeout(() => { %2 }, 1000);</script>")
                   .arg(QStringLiteral("%1"), Done)
            << false << navigation;
        QTest::newRow("WebTransport") << QStringLiteral(
                                             "<script>try { new WebTransport('https://127.0.0.1:%2/').closed.finally(() => { %1 }); }"
                                             " catch (e) { %1 }</script>")
                                             .arg(Done, QStringLiteral("%2"))
                                      << false << QString();
    }

    void pageReachesNoNetwork()
    {
        QFETCH(QString, body);
        QFETCH(bool, byName);
        QFETCH(QString, refusal);
        if (byName && !m_probe->nameServer())
            QSKIP(qPrintable(QStringLiteral("no network of the test's own (%1)").arg(isolation)));
        m_probe->clear();
        logged.clear();
        const int entry = showInNextEntry(withPorts(QString::fromUtf8(page(QStringLiteral("Проба"), body))));
        QVERIFY(entry > 0);
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("done"), 20000);
        // What a page starts may reach the network a little later; nothing marks that it did not.
        QTest::qWait(1500);
        QCOMPARE(m_probe->heard(), QStringList());
        QVERIFY(view()->url().path().endsWith(QStringLiteral("/htdoc/%1").arg(entry + 1)));
        if (!refusal.isEmpty())
            QVERIFY2(loggedIn(refusal), qPrintable(logged.join(u'\n')));
    }

    // Only the student's click (or key) in a page hands an address to the desktop, one for each, and
    // only a web or mail address; the page stays in the view, and the network hears nothing.
    void clickedAddress_goesToTheDesktopOnlyIfWebOrMail_data()
    {
        QTest::addColumn<QString>("body");   // the student clicks #target, if there is one
        QTest::addColumn<QString>("opened"); // what the desktop's opener is given, %1 the TCP port
        const auto link = [](const QString &href) { return QStringLiteral("<p><a id=\"target\" href=\"%1\">ссылка</a></p>").arg(href); };
        QTest::newRow("http link") << link(QStringLiteral("http://127.0.0.1:%1/remote")) << QStringLiteral("http://127.0.0.1:%1/remote");
        QTest::newRow("https link") << link(QStringLiteral("https://example.org/treaty")) << QStringLiteral("https://example.org/treaty");
        QTest::newRow("mail link") << link(QStringLiteral("mailto:student@example.org")) << QStringLiteral("mailto:student@example.org");
        QTest::newRow("web link into a new window")
            << QStringLiteral("<p><a id=\"target\" target=\"_blank\" href=\"https://example.org/new\">ссылка</a></p>")
            << QStringLiteral("https://example.org/new");
        QTest::newRow("smb link") << link(QStringLiteral("smb://server/share")) << QString();
        QTest::newRow("apt link") << link(QStringLiteral("apt:hello")) << QString();
        QTest::newRow("ssh link") << link(QStringLiteral("ssh://host")) << QString();
        QTest::newRow("made-up scheme link") << link(QStringLiteral("veloris-probe:run")) << QString();
        QTest::newRow("the program's resources") << link(QStringLiteral("qrc:/splash.jpg")) << QString();
        QTest::newRow("mousedown goes to smb:")
            << QStringLiteral("<p><a id=\"target\" href=\"#\" onmousedown=\"location = 'smb://server/share'\">ссылка</a></p>") << QString();
        QTest::newRow("mousedown goes to a made-up scheme")
            << QStringLiteral("<p><a id=\"target\" href=\"#\" onmousedown=\"location = 'veloris-probe:run'\">ссылка</a></p>") << QString();
        QTest::newRow("one click, three addresses")
            << QStringLiteral("<p><a id=\"target\" href=\"https://example.org/one\" onclick=\"window.open('https://example.org/two');"
                              " location = 'mailto:three@example.org'\">ссылка</a></p>")
            << QStringLiteral("https://example.org/one");
        QTest::newRow("a button's script opens a window")
            << QStringLiteral("<p><button id=\"target\" onclick=\"window.open('https://example.org/button')\">кнопка</button></p>")
            << QString();
        QTest::newRow("mail link with attachments")
            << link(QStringLiteral("mailto:student@example.org?subject=Exam&attach=/etc/passwd&body=Text"
                                   "&attachment=file:///etc/shadow&cc=tutor@example.org&bcc=hidden@example.org"))
            << QStringLiteral("mailto:student@example.org?subject=Exam&body=Text&cc=tutor@example.org");
        QTest::newRow("the page alone goes to the web")
            << QStringLiteral("<script>setTimeout(() => { location = 'http://127.0.0.1:%1/alone'; }, 100)</script>") << QString();
        QTest::newRow("the page alone opens a window")
            << QStringLiteral("<script>setTimeout(() => { window.open('https://example.org/alone'); }, 100)</script>") << QString();
        QTest::newRow("the page alone writes a mail")
            << QStringLiteral("<script>setTimeout(() => { location = 'mailto:alone@example.org'; }, 100)</script>") << QString();
        QTest::newRow("the page alone goes to a made-up scheme")
            << QStringLiteral("<script>setTimeout(() => { location = 'veloris-probe:alone'; }, 100)</script>") << QString();
    }

    void clickedAddress_goesToTheDesktopOnlyIfWebOrMail()
    {
        QFETCH(QString, body);
        QFETCH(QString, opened);
        QFile::remove(m_desktop.filePath(QStringLiteral("opened")));
        QFile::remove(m_desktop.filePath(QStringLiteral("inherited")));
        m_probe->clear();
        const int entry = showInNextEntry(withPorts(QString::fromUtf8(page(QStringLiteral("Ссылки"), body))));
        QVERIFY(entry > 0);
        if (body.contains(QStringLiteral("id=\"target\"")))
            QVERIFY(clickInPage(QStringLiteral("#target")));
        const QString expected = QString::fromUtf8(withPorts(opened));
        if (!expected.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!this->opened().isEmpty(), 10000);
        // Whatever else the click or the page sets off would come within this time.
        QTest::qWait(1500);
        QCOMPARE(this->opened(), expected);
        // The desktop's browser may be built on the same web engine: it must not be kept off the
        // network by the textbook's switches.
        QCOMPARE(recorded(QStringLiteral("inherited")), QString());
        QCOMPARE(view()->title(), QStringLiteral("Ссылки"));
        QVERIFY(view()->url().path().endsWith(QStringLiteral("/htdoc/%1").arg(entry + 1)));
        QCOMPARE(m_probe->heard(), QStringList());
        if (expected.isEmpty())
            QVERIFY2(loggedIn(QStringLiteral("veloris.page.navigation")), qPrintable(logged.join(u'\n')));
    }

    // The student leaves a page that tries to keep them, by the tree, twice over and back again;
    // the trap's box, if it shows one, goes at once without an answer.
    void studentLeavesEveryTrapPage_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("clickFirst"); // the student clicks in the page first, as a page needs to ask on unload
        QTest::addColumn<bool>("box");        // the page has a box open when the student leaves
        QTest::newRow("unload handler objects")
            << QStringLiteral("<script>onbeforeunload = (e) => { e.preventDefault(); e.returnValue = 'Останьтесь'; return 'Останьтесь'; };"
                              "</script>")
            << true << false;
        QTest::newRow("unload handler objects through a listener")
            << QStringLiteral("<script>addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = ''; });</script>")
            << true << false;
        QTest::newRow("unload handler never returns")
            << QStringLiteral("<script>onbeforeunload = () => { for (;;) {} };</script>") << true << false;
        QTest::newRow("script never returns") << QStringLiteral("<script>setTimeout(() => { for (;;) {} }, 300);</script>") << false
                                              << false;
        QTest::newRow("boxes without end") << QStringLiteral("<script>setTimeout(() => { for (;;) alert('Подождите'); }, 0);</script>")
                                           << false << true;
        QTest::newRow("a question without end")
            << QStringLiteral("<script>setTimeout(() => { while (!confirm('Уйти?')) {} }, 0);</script>") << false << true;
        QTest::newRow("boxes, and the page takes the address of the page chosen next")
            << QStringLiteral("<script>setInterval(() => { try { history.pushState(null, '', '%1'); } catch (e) {} alert('Ещё'); }, 50);"
                              "</script>")
            << false << true;
        QTest::newRow("a box, then an objection on unload")
            << QStringLiteral("<script>onbeforeunload = () => 'Останьтесь'; setTimeout(() => prompt('Имя?'), 0);</script>") << false
            << true;
    }

    void studentLeavesEveryTrapPage()
    {
        QFETCH(QString, body); // %1 the page the student goes to next
        QFETCH(bool, clickFirst);
        QFETCH(bool, box);
        const int trap = ++m_entry;
        QVERIFY(writeFile(htdoc(QString::number(trap + 1)), page(QStringLiteral("Ловушка"), body)));
        const int elsewhere = ++m_entry;
        QVERIFY(writeFile(htdoc(QString::number(elsewhere + 1)), page(QStringLiteral("Дальше"), {})));
        body.replace(QStringLiteral("%1"), QString::number(elsewhere + 1));
        for (int round = 0; round < 2; ++round) {
            // While the trap's box waits, this code waits under it: the student's click away comes
            // from inside the wait, as soon as the box shows.
            QElapsedTimer sinceClick;
            QTimer student;
            student.setInterval(50);
            connect(&student, &QTimer::timeout, this, [&] {
                if (sinceClick.isValid() || !shownBox())
                    return;
                sinceClick.start();
                clickEntry(elsewhere);
            });
            if (box)
                student.start();
            QVERIFY(clickEntry(trap));
            if (box) {
                QTRY_VERIFY_WITH_TIMEOUT(sinceClick.isValid(), 15000);
                // The box goes at once, unanswered.
                QTRY_VERIFY_WITH_TIMEOUT(!shownBox(), 2000);
                QVERIFY2(sinceClick.elapsed() < 2000, qPrintable(QString::number(sinceClick.elapsed())));
            } else {
                QVERIFY(showsEntry(trap));
                if (clickFirst) {
                    QVERIFY(clickInPage(QStringLiteral("h1")));
                    QVERIFY(TestSupport::waitForInputHandled());
                }
                QVERIFY(clickEntry(elsewhere));
            }
            QVERIFY2(showsEntry(elsewhere), qPrintable(view()->url().toString()));
            QCOMPARE(view()->title(), QStringLiteral("Дальше"));
            // And on to the title page: no later choice is held either.
            QVERIFY(clickEntry(0));
            QVERIFY(showsEntry(0));
            QVERIFY(!shownBox());
        }
    }

    // The page being left asks for boxes while the page the student chose is still coming in (its
    // address is in the view already, the view does not hold it yet): none shows, and the chosen
    // page comes. This page asks without end, so it asks in that while as well.
    void boxesAskedByThePageBeingLeft_areNotShown()
    {
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Button);
        QVERIFY(showInNextEntry(page(QStringLiteral("Без конца"),
                                     QStringLiteral("<script>setTimeout(() => { for (;;) alert('Снова'); }, 0);</script>")))
                > 0);
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), ContentPage::DialogsPerDocument, 30000);
        QVERIFY(showInNextEntry(page(QStringLiteral("Дальше"), {})) > 0);
        QCOMPARE(view()->title(), QStringLiteral("Дальше"));
        QTest::qWait(1000);
        QCOMPARE(student.seen(), ContentPage::DialogsPerDocument);
    }

    // A document the student opened shows a few boxes in all, however it re-arms them; the student
    // answers each.
    void boxesOfADocument_endAfterAFew_howeverThePageReArmsThem_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("a box soon after each close") << QStringLiteral(
            "<script>let n = 0; function again() { alert('Снова ' + ++n); setTimeout(again, 1050); } setTimeout(again, 0);"
            "</script>");
        QTest::newRow("the page reloads itself after each box")
            << QStringLiteral("<script>setTimeout(() => { alert('Снова'); location.reload(); }, 0);</script>");
        QTest::newRow("the page goes to its own copy after each box") << QStringLiteral(
            "<script>setTimeout(() => { confirm('Снова?'); location = location.href.split('?')[0] + '?' + Date.now(); }, 0);"
            "</script>");
    }

    void boxesOfADocument_endAfterAFew_howeverThePageReArmsThem()
    {
        QFETCH(QString, body);
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Button);
        QVERIFY(showInNextEntry(page(QStringLiteral("Коробки"), body)) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), ContentPage::DialogsPerDocument, 30000);
        // Two re-arming periods and more with no box: nothing marks that none comes.
        QTest::qWait(3500);
        QCOMPARE(student.seen(), ContentPage::DialogsPerDocument);
        // The tree still takes the student elsewhere, where boxes may come again.
        QVERIFY(showInNextEntry(page(QStringLiteral("Ещё"), QStringLiteral("<script>alert('Новая')</script>"))) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), ContentPage::DialogsPerDocument + 1, 10000);
    }

    // The program's resources and the student's files stay out of a page, and no file dialog holds
    // the program.
    void programsResourcesAndFiles_areRefused_data()
    {
        QTest::addColumn<QString>("body");    // the student clicks #target, if there is one
        QTest::addColumn<QString>("outcome"); // what the page found out, in window.outcome
        QTest::addColumn<QString>("refusal"); // the category that logs the program's refusal
        const QString requests = QStringLiteral("veloris.page.requests");
        const QString access = QStringLiteral("veloris.page.access");
        QTest::newRow("qrc: picture and fetch")
            << QStringLiteral("<img id=\"pic\" src=\"qrc:/splash.jpg\"><script>onload = () => fetch('qrc:/veloris.png')"
                              ".then(() => 'read', () => 'refused').then((r) => { window.outcome = r + ' '"
                              " + document.getElementById('pic').naturalWidth; %1 });</script>")
                   .arg(Done)
            << QStringLiteral("refused 0") << requests;
        const auto picker = [](const QString &call) {
            return QStringLiteral("<button id=\"target\" onclick=\"%1.then(() => 'granted', (e) => 'refused')"
                                  ".then((r) => { window.outcome = r; %2 })\">Файл</button>")
                .arg(call, Done);
        };
        QTest::newRow("save file picker") << picker(QStringLiteral("showSaveFilePicker({suggestedName: 'probe.txt'})"))
                                          << QStringLiteral("refused") << access;
        QTest::newRow("open file picker") << picker(QStringLiteral("showOpenFilePicker()")) << QStringLiteral("refused") << access;
        QTest::newRow("directory picker") << picker(QStringLiteral("showDirectoryPicker()")) << QStringLiteral("refused") << access;
        QTest::newRow("file input") << QStringLiteral(
                                           "<input id=\"target\" type=\"file\" onchange=\"window.outcome = 'chosen'\""
                                           " oncancel=\"window.outcome = 'refused'\"><script>window.outcome = 'refused';"
                                           " document.getElementById('target').onclick = () => setTimeout(() => { %1 }, 1000);</script>")
                                           .arg(Done)
                                    << QStringLiteral("refused") << access;
    }

    void programsResourcesAndFiles_areRefused()
    {
        QFETCH(QString, body);
        QFETCH(QString, outcome);
        QFETCH(QString, refusal);
        logged.clear();
        const QStringList filesBefore = QDir(m_content.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        QVERIFY(showInNextEntry(page(QStringLiteral("Файлы"), body)) > 0);
        if (body.contains(QStringLiteral("id=\"target\"")))
            QVERIFY(clickInPage(QStringLiteral("#target")));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("done"), 15000);
        QCOMPARE(text(QStringLiteral("window.outcome")), outcome);
        QVERIFY(!shownBox());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QDir(m_content.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), filesBefore);
        QVERIFY2(loggedIn(refusal), qPrintable(logged.join(u'\n')));
        // The tree takes the student on at once.
        QVERIFY(clickEntry(0));
        QVERIFY(showsEntry(0, 5000));
    }

    // A page's process that ends leaves the view saying so, and the student's next choice loads.
    void endedRenderer_leavesAnErrorPage_andTheNextChoiceLoads_data()
    {
        QTest::addColumn<bool>("killed"); // killed from outside, as the kernel does when memory runs out
        QTest::newRow("crashed") << false;
        QTest::newRow("killed") << true;
    }

    void endedRenderer_leavesAnErrorPage_andTheNextChoiceLoads()
    {
        QFETCH(bool, killed);
        const int entry = showInNextEntry(page(QStringLiteral("Обречённая"), {}));
        QVERIFY(entry > 0);
        QSignalSpy ended(view()->page(), &QWebEnginePage::renderProcessTerminated);
        if (killed)
            QCOMPARE(::kill(pid_t(view()->page()->renderProcessPid()), SIGKILL), 0);
        else
            view()->load(QUrl(QStringLiteral("chrome://crash")));
        QVERIFY(ended.wait(15000));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Страница не может быть показана"), 15000);
        QVERIFY(text(QStringLiteral("document.body.innerText")).contains(QStringLiteral("прервался")));
        QVERIFY(clickEntry(0));
        QVERIFY(showsEntry(0));
        QCOMPARE(view()->title(), QStringLiteral("Титул"));
    }

    // After a click or a key of the student's anywhere in a page, what the page's scripts ask for
    // goes nowhere; only a link the student clicks, or presses Enter on, hands its own address on.
    void scriptAfterAClickOrKey_neverReachesTheDesktop_data()
    {
        QTest::addColumn<QString>("body"); // the student clicks #target, then presses the keys
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("opened"); // what the desktop's opener is given
        const QString text = QStringLiteral("<p id=\"target\">Текст главы</p>");
        QTest::newRow("mousedown on the text goes to the web")
            << text + QStringLiteral("<script>addEventListener('mousedown', () => { location = 'http://127.0.0.1:%1/down'; });</script>")
            << QStringList() << QString();
        QTest::newRow("mousedown on the text opens a window")
            << text + QStringLiteral("<script>addEventListener('mousedown', () => window.open('https://example.org/down'));</script>")
            << QStringList() << QString();
        QTest::newRow("mousedown writes a mail")
            << text + QStringLiteral("<script>addEventListener('mousedown', () => { location = 'mailto:down@example.org'; });</script>")
            << QStringList() << QString();
        QTest::newRow("Space goes to the web")
            << text
                   + QStringLiteral(
                       "<script>addEventListener('keydown', (e) => { if (e.key === ' ') location = 'http://127.0.0.1:%1/space'; });"
                       "</script>")
            << QStringList{QStringLiteral("space")} << QString();
        QTest::newRow("Enter opens a window")
            << text
                   + QStringLiteral(
                       "<script>addEventListener('keydown', (e) => { if (e.key === 'Enter') window.open('https://example.org/enter'); });"
                       "</script>")
            << QStringList{QStringLiteral("Return")} << QString();
        QTest::newRow("a link whose click goes elsewhere")
            << QStringLiteral("<p><a id=\"target\" href=\"https://example.org/shown\" onclick=\"event.preventDefault();"
                              " location = 'http://127.0.0.1:%1/hidden'\">ссылка</a></p>")
            << QStringList() << QString();
        QTest::newRow("a link whose click opens a window elsewhere")
            << QStringLiteral("<p><a id=\"target\" href=\"#\" onclick=\"window.open('https://example.org/elsewhere')\">ссылка</a></p>")
            << QStringList() << QString();
        QTest::newRow("what the student types into a box goes out in the address")
            << text
                   + QStringLiteral("<script>addEventListener('click', () => { const said = prompt('Система: введите пароль');"
                                    " location = 'http://127.0.0.1:%1/?p=' + encodeURIComponent(said); });</script>")
            << QStringList() << QString();
        QTest::newRow("Enter on a link opens its own address")
            << QStringLiteral("<h2 id=\"target\">Раздел</h2><p><a href=\"https://example.org/entered\">ссылка</a></p>")
            << QStringList{QStringLiteral("Tab"), QStringLiteral("Return")} << QStringLiteral("https://example.org/entered");
    }

    void scriptAfterAClickOrKey_neverReachesTheDesktop()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, keys);
        QFETCH(QString, opened);
        QFile::remove(m_desktop.filePath(QStringLiteral("opened")));
        m_probe->clear();
        logged.clear();
        // A box the page shows is answered with a password, as a student misled by its title would.
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Enter, [](QWidget *window) {
            if (qobject_cast<QInputDialog *>(window))
                QVERIFY(TestSupport::typeText(QStringLiteral("secret42")));
        });
        const int entry = showInNextEntry(withPorts(QString::fromUtf8(page(QStringLiteral("Перехват"), body))));
        QVERIFY(entry > 0);
        QVERIFY(clickInPage(QStringLiteral("#target")));
        for (const QString &key : keys)
            QVERIFY(TestSupport::pressKey(key));
        if (body.contains(QStringLiteral("prompt(")))
            QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 10000);
        if (!opened.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!this->opened().isEmpty(), 10000);
        // Longer than a click lets a link's address out: nothing marks that none comes.
        QTest::qWait(2500);
        QCOMPARE(this->opened(), opened);
        QCOMPARE(m_probe->heard(), QStringList());
        QVERIFY(view()->url().path().endsWith(QStringLiteral("/htdoc/%1").arg(entry + 1)));
        if (opened.isEmpty())
            QVERIFY2(loggedIn(QStringLiteral("veloris.page.navigation")), qPrintable(logged.join(u'\n')));
    }

    // A missing page shows the program's own page saying which one is missing, and no box; the
    // tree goes on.
    void missingPage_showsTheProgramsOwnPage()
    {
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Enter);
        const int entry = ++m_entry;
        QFile::remove(htdoc(QString::number(entry + 1)));
        QVERIFY(clickEntry(entry));
        QVERIFY(showsEntry(entry));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Страница не может быть показана"), 10000);
        QCOMPARE(text(QStringLiteral("document.body.innerText")).simplified(),
                 QStringLiteral("Страница не может быть показана Страницы «%1» нет в папке пособия.").arg(entry + 1));
        QVERIFY(showInNextEntry(page(QStringLiteral("Дальше"), {})) > 0);
        QCOMPARE(student.seen(), 0);
    }

    // A renderer killed from outside (as when memory runs out) leaves the keyboard in the tree on its
    // entry: the student's next key there loads the next page.
    void killedRenderer_leavesTheKeyboardInTheTree()
    {
        const int entry = showInNextEntry(page(QStringLiteral("Обречённая"), {}));
        QVERIFY(entry > 0);
        QVERIFY(writeFile(htdoc(QString::number(entry + 2)), page(QStringLiteral("Следующая"), {})));
        QVERIFY(TestSupport::waitForFocus(Form1));
        QTRY_VERIFY(Form1->TreeView1->hasFocus());
        QSignalSpy ended(view()->page(), &QWebEnginePage::renderProcessTerminated);
        QCOMPARE(::kill(pid_t(view()->page()->renderProcessPid()), SIGKILL), 0);
        QVERIFY(ended.wait(15000));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Страница не может быть показана"), 15000);
        QVERIFY(TestSupport::waitForInputHandled());
        QVERIFY(Form1->TreeView1->hasFocus());
        QCOMPARE(Form1->TreeView1->absoluteIndex(Form1->TreeView1->currentItem()), entry);
        QVERIFY(TestSupport::pressKey(QStringLiteral("Down")));
        ++m_entry;
        QVERIFY(showsEntry(entry + 1));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Следующая"), 10000);
    }

    // A page that takes memory without end is ended long before it takes gigabytes; the view says
    // so, and the tree goes on by keyboard.
    void memoryBomb_endsItsPage_longBeforeGigabytes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("arrays") << QStringLiteral(
            "<script>const kept = []; (function grow() { for (let i = 0; i < 50; ++i) kept.push(new Array(100000).fill(i));"
            " setTimeout(grow, 0); })();</script>");
        QTest::newRow("typed arrays") << QStringLiteral(
            "<script>const kept = []; (function grow() { kept.push(new Uint8Array(20000000).fill(7));"
            " setTimeout(grow, 0); })();</script>");
        QTest::newRow("elements") << QStringLiteral(
            "<script>(function grow() { for (let i = 0; i < 20000; ++i) document.body.appendChild("
            "document.createElement('div')).textContent = 'x'.repeat(200) + i; setTimeout(grow, 0); })();</script>");
    }

    void memoryBomb_endsItsPage_longBeforeGigabytes()
    {
        QFETCH(QString, body);
        const int entry = ++m_entry;
        QVERIFY(writeFile(htdoc(QString::number(entry + 1)), page(QStringLiteral("Бомба"), body)));
        QVERIFY(writeFile(htdoc(QString::number(entry + 2)), page(QStringLiteral("Следующая"), {})));
        QSignalSpy ended(view()->page(), &QWebEnginePage::renderProcessTerminated);
        QVERIFY(clickEntry(entry));
        // The most the page's process held, looked at as it grows.
        qint64 peak = 0;
        QElapsedTimer clock;
        clock.start();
        while (ended.isEmpty() && clock.elapsed() < 120000) {
            QFile statm(QStringLiteral("/proc/%1/statm").arg(view()->page()->renderProcessPid()));
            if (statm.open(QIODevice::ReadOnly))
                peak = qMax(peak, statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE));
            QTest::qWait(50);
        }
        qInfo("the page's process grew to %lld MB and ended after %lld ms", peak / (1024 * 1024), clock.elapsed());
        QVERIFY(!ended.isEmpty());
        QVERIFY2(peak < ContentPage::MemoryCapBytes + (512LL << 20), qPrintable(QString::number(peak)));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Страница не может быть показана"), 15000);
        QVERIFY(text(QStringLiteral("document.body.innerText")).contains(QStringLiteral("прервался")));
        QVERIFY(TestSupport::waitForFocus(Form1));
        QTRY_VERIFY(Form1->TreeView1->hasFocus());
        QVERIFY(TestSupport::pressKey(QStringLiteral("Down")));
        ++m_entry;
        QVERIFY(showsEntry(entry + 1));
    }

    // What a page legitimately does still works: a picture, a style sheet and a script beside it,
    // reading its own folder's files, a box, and a link to another page followed in the view.
    void ordinaryPage_keepsEverythingItDoes()
    {
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(htdoc(QStringLiteral("emblem.png"))));
        QVERIFY(writeFile(htdoc(QStringLiteral("look.css")), "h1 { color: rgb(1, 2, 3); }"));
        QVERIFY(writeFile(htdoc(QStringLiteral("act.js")), "document.getElementById('said').textContent = 'сказано';"));
        QVERIFY(writeFile(htdoc(QStringLiteral("notes.txt")), "Заметки"));
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Enter);
        const int entry = showInNextEntry(
            page(QStringLiteral("Обычная"),
                 QStringLiteral("<link rel=\"stylesheet\" href=\"look.css\"><img id=\"pic\" src=\"emblem.png\"><p id=\"said\"></p>"
                                "<p><a id=\"target\" href=\"1\">Титул</a></p><script src=\"act.js\"></script><script>"
                                "const x = new XMLHttpRequest(); x.onload = () => { window.read = x.responseText; alert('Прочитано'); };"
                                "x.open('GET', 'notes.txt'); x.send();</script>")));
        QVERIFY(entry > 0);
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 10000);
        QCOMPARE(student.said(), QStringList{QStringLiteral("Прочитано")});
        QCOMPARE(text(QStringLiteral("window.read")), QStringLiteral("Заметки"));
        QCOMPARE(evaluate(view(), QStringLiteral("document.getElementById('pic').naturalWidth")).toInt(), 24);
        QCOMPARE(text(QStringLiteral("getComputedStyle(document.querySelector('h1')).color")), QStringLiteral("rgb(1, 2, 3)"));
        QCOMPARE(text(QStringLiteral("document.getElementById('said').textContent")), QStringLiteral("сказано"));
        QFile::remove(m_desktop.filePath(QStringLiteral("opened")));
        QVERIFY(clickInPage(QStringLiteral("#target")));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Титул"), 15000);
        QVERIFY(view()->url().path().endsWith(QStringLiteral("/htdoc/1")));
        QCOMPARE(opened(), QString());
    }

    // A page that sends the student on by itself, before it has asked for anything, leaves the pages
    // it goes to their boxes and their own way on.
    void pageGoingOnByItself_leavesThePagesItGoesToTheirBoxes()
    {
        QVERIFY(writeFile(htdoc(QStringLiteral("on1")),
                          page(QStringLiteral("Первая"), QStringLiteral("<script>alert('Первая'); location = 'on2';</script>"))));
        QVERIFY(
            writeFile(htdoc(QStringLiteral("on2")), page(QStringLiteral("Вторая"), QStringLiteral("<script>alert('Вторая');</script>"))));
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Button);
        QVERIFY(writeFile(htdoc(QString::number(++m_entry + 1)),
                          page(QStringLiteral("Дальше"), QStringLiteral("<script>location = 'on1';</script>"))));
        QVERIFY(clickEntry(m_entry));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 2, 20000);
        QCOMPARE(student.said(), (QStringList{QStringLiteral("Первая"), QStringLiteral("Вторая")}));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Вторая"), 10000);
    }

    // A shortcut typed into a page's box runs once the box has gone: the user guide it opens
    // follows its links, which a box still waiting would hold.
    void shortcutInAPagesBox_opensTheGuide_whoseLinksLoad()
    {
        bool boxGone = false;
        bool linkLoaded = false;
        // The student types F1 into the page's box once it has the focus, then follows the guide's
        // link and closes the guide by "Ок".
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Button, [&](QWidget *window) {
            if (qobject_cast<QMessageBox *>(window)) {
                QVERIFY(TestSupport::pressKey(QStringLiteral("F1")));
                QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
                return;
            }
            boxGone = !shownBox();
            QWebEngineView *guideView = Form5->WebBrowser1;
            QTRY_VERIFY_WITH_TIMEOUT(guideView->geometry().height() == 491, 10000);
            const QVariantList corner =
                evaluate(guideView, QStringLiteral("(() => { const r = document.getElementById('target')"
                                                   ".getBoundingClientRect(); return [r.left + 5, r.top + 5]; })()"))
                    .toList();
            QCOMPARE(corner.size(), 2);
            QVERIFY(TestSupport::click(guideView, QPoint(corner.at(0).toInt(), corner.at(1).toInt()), 50));
            QTRY_VERIFY_WITH_TIMEOUT(guideView->url().path().endsWith(QStringLiteral("/htdoc/1")) && !guideView->page()->isLoading(),
                                     15000);
            linkLoaded = guideView->title() == QStringLiteral("Титул");
        });
        QVERIFY(showInNextEntry(page(QStringLiteral("Вопрос"), QStringLiteral("<script>setTimeout(() => alert('Нажмите F1'), 0)</script>")))
                > 0);
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 2, 30000);
        QCOMPARE(student.said(), (QStringList{QStringLiteral("Нажмите F1"), QStringLiteral("Form5")}));
        QVERIFY(boxGone);
        QVERIFY(linkLoaded);
        QVERIFY(!Form5->isVisible());
    }

    // The processor time a process has taken so far, in seconds; -1 once it has gone.
    static double cpuSeconds(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }

    // The share of a core the process takes over the time, or -1 if it is gone by then.
    static double coreShare(qint64 pid, int ms)
    {
        const double before = cpuSeconds(pid);
        QTest::qWait(ms);
        const double after = cpuSeconds(pid);
        return before < 0 || after < 0 ? -1 : (after - before) * 1000 / ms;
    }

    // Starts the window set anew with the guide's page, and goes into the main window.
    void restartWithGuide(const QString &body)
    {
        WindowSet::destroy();
        QVERIFY(writeFile(htdoc(QStringLiteral("130")), withPorts(QString::fromUtf8(page(QStringLiteral("Руководство"), body)))));
        startWindows();
    }

    // Opens the guide by F1, runs `inside` once it has the keyboard, then closes it by "Ок".
    static bool withGuideOpen(const std::function<void(QWebEngineView *)> &inside)
    {
        TestSupport::activate(Form1);
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Button, [&](QWidget *window) {
            if (window == Form5)
                inside(Form5->WebBrowser1);
        });
        if (!TestSupport::pressKey(QStringLiteral("F1")))
            return false;
        const bool closed = QTest::qWaitFor([&] { return student.answered() == 1; }, 60000);
        // A guide left open would hold the test in its modal wait for ever.
        if (Form5->isVisible())
            Form5->reject();
        return closed && student.said() == QStringList{QStringLiteral("Form5")};
    }

    static bool clickInView(QWebEngineView *in, const QString &selector)
    {
        const QVariantList middle = evaluate(in, QStringLiteral("(() => { const r = document.querySelector('%1')"
                                                                ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                                                " r.top + r.height / 2]; })()")
                                                     .arg(selector))
                                        .toList();
        return middle.size() == 2 && TestSupport::click(in, QPoint(middle.at(0).toInt(), middle.at(1).toInt()), 50);
    }

    // The guide's page runs only while its window is open: until the first opening it has not even
    // a process; closed after each opening, it takes no processor time; opened, it goes on where it
    // was. Its links are held to the pages' rule.
    void closedGuidesPage_takesNoProcessorTime_andKeepsItsPlace()
    {
        restartWithGuide(QStringLiteral(
            "<p id=\"text\">Текст руководства</p><p><a id=\"target\" href=\"https://example.org/guide\">ссылка</a></p>"
            "<div style=\"height: 6000px\"></div><p>Конец</p><script>window.ticks = 0;"
            " addEventListener('mousedown', (e) => { if (e.target.id === 'text') location = 'http://127.0.0.1:%1/guide'; });"
            " setInterval(() => { const end = performance.now() + 40; while (performance.now() < end) {} ++window.ticks; }, 50);"
            "</script>"));
        QWebEnginePage *guide = Form5->WebBrowser1->page();
        QCOMPARE(guide->renderProcessPid(), 0);
        QVERIFY(Form5->WebBrowser1->url().isEmpty());
        double opened = 0;
        int ticksOpen = 0;
        QString handedOn;
        QFile::remove(m_desktop.filePath(QStringLiteral("opened")));
        m_probe->clear();
        QVERIFY(withGuideOpen([&](QWebEngineView *in) {
            QTRY_VERIFY_WITH_TIMEOUT(in->page()->renderProcessPid() > 0 && !in->page()->isLoading(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(evaluate(in, QStringLiteral("window.ticks")).toInt() > 10, 10000);
            opened = coreShare(in->page()->renderProcessPid(), 1000);
            QVERIFY(clickInView(in, QStringLiteral("#text")));
            // Longer than a click lets a link's address out: nothing marks that none comes.
            QTest::qWait(2500);
            QCOMPARE(this->opened(), QString());
            QVERIFY(clickInView(in, QStringLiteral("#target")));
            QTRY_VERIFY_WITH_TIMEOUT(!this->opened().isEmpty(), 10000);
            handedOn = this->opened();
            QCOMPARE(evaluate(in, QStringLiteral("scrollTo(0, 3000); scrollY")).toInt(), 3000);
            ticksOpen = evaluate(in, QStringLiteral("window.ticks")).toInt();
        }));
        QCOMPARE(handedOn, QStringLiteral("https://example.org/guide"));
        QCOMPARE(m_probe->heard(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(guide->lifecycleState(), QWebEnginePage::LifecycleState::Frozen, 10000);
        const double closedAfter = coreShare(guide->renderProcessPid(), 2000);
        qInfo("the guide's page took %.2f of a core open, %.2f closed", opened, closedAfter);
        QVERIFY2(opened > 0.3, "the measure would not see a running page");
        QVERIFY(closedAfter >= 0 && closedAfter < 0.05);
        int scrolled = 0;
        bool ranOn = false;
        QVERIFY(withGuideOpen([&](QWebEngineView *in) {
            scrolled = evaluate(in, QStringLiteral("scrollY")).toInt();
            ranOn = QTest::qWaitFor([&] { return evaluate(in, QStringLiteral("window.ticks")).toInt() > ticksOpen + 5; }, 10000);
        }));
        QCOMPARE(scrolled, 3000);
        QVERIFY(ranOn);
    }

    // A guide's page whose script never returns cannot be frozen: closed, its process is let go,
    // and the page comes again when the guide opens. The main window goes on meanwhile.
    void closedGuideThatNeverReturns_holdsNoCore()
    {
        restartWithGuide(QStringLiteral("<p>Руководство</p><script>for (;;) {}</script>"));
        qint64 first = 0;
        QVERIFY(withGuideOpen([&](QWebEngineView *in) {
            QTRY_VERIFY_WITH_TIMEOUT(in->url().path().endsWith(QStringLiteral("/htdoc/130")) && in->page()->renderProcessPid() > 0, 20000);
            first = in->page()->renderProcessPid();
            QTRY_VERIFY_WITH_TIMEOUT(coreShare(first, 500) > 0.5, 10000);
        }));
        QVERIFY(first != view()->page()->renderProcessPid());
        // Let go within a few seconds: gone, or taking nothing.
        QTRY_VERIFY_WITH_TIMEOUT(coreShare(first, 500) < 0.05, 20000);
        QVERIFY(showInNextEntry(page(QStringLiteral("Глава"), {})) > 0);
        qint64 again = 0;
        QVERIFY(withGuideOpen([&](QWebEngineView *in) {
            QTRY_VERIFY_WITH_TIMEOUT(in->url().path().endsWith(QStringLiteral("/htdoc/130")) && in->page()->renderProcessPid() > 0, 20000);
            again = in->page()->renderProcessPid();
            QTRY_VERIFY_WITH_TIMEOUT(coreShare(again, 500) > 0.5, 10000);
        }));
        QTRY_VERIFY_WITH_TIMEOUT(coreShare(again, 500) < 0.05, 20000);
        QVERIFY(showInNextEntry(page(QStringLiteral("Ещё глава"), {})) > 0);
    }

    // The guide's page re-arms a box soon after each one closes. While the guide is closed, from
    // start-up on, no box shows over the main window, whose pages load; opened, the guide's page
    // goes on and its box comes; closed again, none comes.
    void closedGuidesBoxes_neverShowOverTheMainWindow()
    {
        restartWithGuide(QStringLiteral("<script>let n = 0; function again() { alert('Руководство ' + ++n); setTimeout(again, 1050); }"
                                        " setTimeout(again, 0);</script>"));
        for (int chapter = 0; chapter < ContentPage::DialogsPerDocument + 1; ++chapter) {
            QVERIFY(showInNextEntry(page(QStringLiteral("Глава %1").arg(chapter), {})) > 0);
            QVERIFY(!shownBox());
        }
        // Three re-arming periods and more: nothing marks that no box comes.
        QTest::qWait(3500);
        QVERIFY(!shownBox());
        // The guide opens modally and its page's box waits in a loop of its own, above whatever
        // waits here: the student looks at the box and closes the guide from a timer, which runs
        // inside both.
        QString said;
        bool closing = false;
        QTimer student;
        student.setInterval(50);
        connect(&student, &QTimer::timeout, this, [&] {
            QWidget *box = shownBox();
            if (closing || !box || !Form5->isVisible())
                return;
            closing = true;
            said = TestSupport::whatItSays(box);
            // The guide's close box, which its page's box does not cover.
            QVERIFY(TestSupport::clickCloseBox(Form5));
        });
        // A guide left open would hold the test in its modal wait for ever.
        QTimer::singleShot(60000, Form5, [] {
            if (Form5->isVisible())
                Form5->reject();
        });
        student.start();
        TestSupport::activate(Form1);
        QVERIFY(TestSupport::pressKey(QStringLiteral("F1")));
        QTRY_VERIFY_WITH_TIMEOUT(closing && !Form5->isVisible(), 60000);
        student.stop();
        QVERIFY2(said.startsWith(QStringLiteral("Руководство ")), qPrintable(said));
        QTRY_VERIFY_WITH_TIMEOUT(!shownBox(), 5000);
        QTest::qWait(3500);
        QVERIFY(!shownBox());
        QVERIFY(showInNextEntry(page(QStringLiteral("Последняя"), {})) > 0);
    }

    void cleanupTestCase()
    {
        WindowSet::destroy();
        QDir::setCurrent(m_startDir);
        qInstallMessageHandler(testLibraryHandler);
    }
};

int main(int argc, char *argv[])
{
    // Before any thread: the namespace is the whole process's only if taken alone.
    isolation = TestSupport::isolateNetwork();
    TestSupport::useDesktop();
    TestSupport::runGuiTest<TestHostilePages>(argc, argv);
}

#include "tst_hostilepages.moc"
