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

using namespace Qt::StringLiterals;
using TestSupport::NetworkProbe;
using TestSupport::evaluate;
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
        if (window->isVisible() && (qobject_cast<QMessageBox *>(window) || qobject_cast<QInputDialog *>(window)
                                    || qobject_cast<QFileDialog *>(window)))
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
    TestHostilePages()
    {
        if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT", "600000");
    }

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
            qWarning("entry %d did not come: the view shows %s, %s; the program's page log since the click, at most its last 40 lines:\n%s", entry,
                     qPrintable(view()->url().toString()), view()->page()->isLoading() ? "loading" : "loaded",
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
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + m_desktop.filePath(QStringLiteral("opened")).toUtf8() + "'\n"
                     "printf '%s' \"$QTWEBENGINE_CHROMIUM_FLAGS\" >> '" + m_desktop.filePath(QStringLiteral("inherited")).toUtf8() + "'\n");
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

        WindowSet::create();
        Form1->show();
        TestSupport::activate(Form1);
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("Титул"), 20000);
        QVERIFY(TestSupport::click(Form1->Button1));
        QTRY_VERIFY(view()->x() > 0);
        Form1->TreeView1->expandAll();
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
        QTest::newRow("WebTransport")
            << QStringLiteral("<script>try { new WebTransport('https://127.0.0.1:%2/').closed.finally(() => { %1 }); }"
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
            << QStringLiteral("<p><button id=\"target\" onclick=\"window.open('https://example.org/one');"
                              " window.open('https://example.org/two'); location = 'mailto:three@example.org'\">кнопка</button></p>")
            << QStringLiteral("https://example.org/one");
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
            << QStringLiteral("<script>onbeforeunload = () => 'Останьтесь'; setTimeout(() => prompt('Имя?'), 0);</script>") << false << true;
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
        QVERIFY(showInNextEntry(page(QStringLiteral("Без конца"), QStringLiteral("<script>setTimeout(() => { for (;;) alert('Снова'); }, 0);</script>"))) > 0);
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
        QTest::newRow("a box soon after each close")
            << QStringLiteral("<script>let n = 0; function again() { alert('Снова ' + ++n); setTimeout(again, 1050); } setTimeout(again, 0);"
                              "</script>");
        QTest::newRow("the page reloads itself after each box")
            << QStringLiteral("<script>setTimeout(() => { alert('Снова'); location.reload(); }, 0);</script>");
        QTest::newRow("the page goes to its own copy after each box")
            << QStringLiteral("<script>setTimeout(() => { confirm('Снова?'); location = location.href.split('?')[0] + '?' + Date.now(); }, 0);"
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
        QTest::newRow("file input")
            << QStringLiteral("<input id=\"target\" type=\"file\" onchange=\"window.outcome = 'chosen'\""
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
        QVERIFY(writeFile(htdoc(QStringLiteral("on2")), page(QStringLiteral("Вторая"), QStringLiteral("<script>alert('Вторая');</script>"))));
        TestSupport::StudentAnswers student(TestSupport::Dismiss::Button);
        QVERIFY(writeFile(htdoc(QString::number(++m_entry + 1)), page(QStringLiteral("Дальше"), QStringLiteral("<script>location = 'on1';</script>"))));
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
            const QVariantList corner = evaluate(guideView, QStringLiteral("(() => { const r = document.getElementById('target')"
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

    // The guide's page, loaded at start-up, re-arms a box soon after each one closes. Its boxes
    // never hold the main window's pages: each goes, unanswered, as the student picks an entry of
    // the tree, whose page loads; and it shows no more than its budget, opened or not.
    void guidesBoxes_neverHoldTheMainView_andEndWithinItsBudget()
    {
        WindowSet::destroy();
        QVERIFY(writeFile(htdoc(QStringLiteral("130")),
                          page(QStringLiteral("Руководство"), QStringLiteral("<script>let n = 0; function again() {"
                                                                            " alert('Руководство ' + ++n); setTimeout(again, 1050); }"
                                                                            " setTimeout(again, 0);</script>"))));
        QList<int> entries;
        for (int chapter = 0; chapter < ContentPage::DialogsPerDocument + 1; ++chapter) {
            entries << ++m_entry;
            QVERIFY(writeFile(htdoc(QString::number(m_entry + 1)), page(QStringLiteral("Глава %1").arg(chapter), {})));
        }
        QStringList loaded;
        QObject noting;
        // A box waits with this code under it, from start-up on: the student goes in and then picks
        // the next entry from inside the wait.
        bool entered = false;
        QList<QPointer<QWidget>> boxes;
        QTimer student;
        student.setInterval(50);
        connect(&student, &QTimer::timeout, this, [&] {
            if (!entered) {
                if (Form1 && Form1->isVisible() && Form1->windowHandle()->isExposed()) {
                    entered = true;
                    connect(view(), &QWebEngineView::loadFinished, &noting, [&](bool ok) {
                        if (ok)
                            loaded << view()->url().fileName();
                    });
                    QVERIFY(TestSupport::click(Form1->Button1));
                }
                return;
            }
            QWidget *box = shownBox();
            if (!box || boxes.contains(box) || view()->x() <= 0 || boxes.size() >= entries.size())
                return;
            if (boxes.isEmpty())
                Form1->TreeView1->expandAll();
            boxes << box;
            QVERIFY(clickEntry(entries.at(boxes.size() - 1)));
        });
        student.start();
        WindowSet::create();
        Form1->show();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), ContentPage::DialogsPerDocument, 60000);
        QVERIFY(showsEntry(entries.at(ContentPage::DialogsPerDocument - 1)));
        // Two re-arming periods and more with no box: nothing marks that none comes.
        QTest::qWait(3500);
        QCOMPARE(boxes.size(), ContentPage::DialogsPerDocument);
        QVERIFY(!shownBox());
        for (int picked = 0; picked < ContentPage::DialogsPerDocument; ++picked)
            QVERIFY2(loaded.contains(QString::number(entries.at(picked) + 1)), qPrintable(loaded.join(u' ')));
        student.stop();
        QVERIFY(clickEntry(entries.last()));
        QVERIFY(showsEntry(entries.last()));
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
