// Page files without an extension, shown in the real web engine.

#include "content/contentpage.h"
#include "content/contentpath.h"
#include "content/pagescheme.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace Veloris;

using TestSupport::cp1251;
using TestSupport::evaluate;
using TestSupport::pageName;
using TestSupport::writeFile;
using namespace Qt::StringLiterals;

namespace {

QString pageHtml(const QString &title, const QString &charset, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"%1\"><title>%2</title></head>\n"
                          "<body><h1>%2</h1>%3</body></html>\n")
        .arg(charset, title, body);
}

} // namespace

class TestPageView : public QObject
{
    Q_OBJECT

private:
    // The content folder "htdoc" of the current directory is a symbolic link to "pages", as the
    // run command's is; "secret" lies beside it, outside.
    QTemporaryDir m_dir;
    QString m_startDir;
    std::unique_ptr<QWebEngineView> m_view;

    QString path(const QString &name) const { return m_dir.filePath(QStringLiteral("htdoc/") + name); }
    QString secret() const { return m_dir.filePath(QStringLiteral("secret/notes")); }

    QString text(const QString &script) { return evaluate(m_view.get(), script).toString(); }

    // Lets the page itself go to a URL, as a link or a script does; returns whether it loaded.
    bool pageGoesTo(const QString &href)
    {
        QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
        evaluate(m_view.get(), QStringLiteral("location.href = '%1'; true").arg(href));
        if (!finished.wait(15000))
            return false;
        return finished.last().at(0).toBool();
    }

    // Whether the view shows the program's own page, in Russian, in place of the file `name`.
    bool showsOwnErrorPage(const QString &name)
    {
        return m_view->title() == QStringLiteral("Страница не может быть показана")
            && text(QStringLiteral("document.body.innerText")).contains(u'«' + name + u'»');
    }

    bool load(const QString &name)
    {
        QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
        navigate(m_view.get(), path(name));
        if (!finished.wait(15000))
            return false;
        return finished.last().at(0).toBool();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("pages")));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("secret")));
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("pages")), m_dir.filePath(QStringLiteral("htdoc"))));
        m_startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(writeFile(secret(), pageHtml(QStringLiteral("Тайна"), QStringLiteral("utf-8"), {}).toUtf8()));
        QVERIFY(QFile::link(secret(), path(QStringLiteral("shortcut"))));
        for (int page = 1; page <= 8; ++page) {
            const QString next = QStringLiteral("<p><a id=\"next\" href=\"%1\">Далее</a></p>").arg(page + 1);
            QVERIFY(writeFile(path(QString::number(page)),
                              pageHtml(QStringLiteral("Страница %1").arg(page), QStringLiteral("utf-8"), next).toUtf8()));
        }
        QVERIFY(writeFile(path(QStringLiteral("1251")),
                          cp1251(pageHtml(QStringLiteral("Право международных договоров"), QStringLiteral("windows-1251"),
                                          QStringLiteral("<p>Венская конвенция 1969 года</p>")))));
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(path(QStringLiteral("emblem.png"))));
        QVERIFY(writeFile(path(QStringLiteral("50")), pageHtml(QStringLiteral("С картинкой"), QStringLiteral("utf-8"),
                                                               QStringLiteral("<p><img id=\"pic\" src=\"emblem.png\"></p>"))
                                                          .toUtf8()));
        QVERIFY(writeFile(path(QStringLiteral("notes")), QByteArrayLiteral("Plain notes, not a page.\n")));

        m_view.reset(newContentView(nullptr));
        m_view->resize(713, 657);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void htmlPageWithoutExtension_isRenderedAsHtml()
    {
        QVERIFY(load(QStringLiteral("1")));
        QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.contentType")).toString(), QStringLiteral("text/html"));
        QCOMPARE(m_view->title(), QStringLiteral("Страница 1"));
        QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.querySelector('h1').textContent")).toString(),
                 QStringLiteral("Страница 1"));
        QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.querySelector('a') !== null")).toBool(), true);
    }

    void windows1251Page_isDecodedByItsMetaTag()
    {
        QVERIFY(load(QStringLiteral("1251")));
        QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.characterSet")).toString().toLower(), QStringLiteral("windows-1251"));
        QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.querySelector('h1').textContent")).toString(),
                 QStringLiteral("Право международных договоров"));
        QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.querySelector('p').textContent")).toString(),
                 QStringLiteral("Венская конвенция 1969 года"));
    }

    void linkBetweenPages_isFollowed()
    {
        QVERIFY(load(QStringLiteral("3")));
        QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
        evaluate(m_view.get(), QStringLiteral("document.getElementById('next').click(); true"));
        QVERIFY(finished.wait(15000));
        QCOMPARE(m_view->title(), QStringLiteral("Страница 4"));
        QCOMPARE(pageName(m_view.get()), QStringLiteral("4"));
    }

    void imageBesideThePage_isShown()
    {
        QVERIFY(load(QStringLiteral("50")));
        QTRY_COMPARE(evaluate(m_view.get(), QStringLiteral("document.getElementById('pic').naturalWidth")).toInt(), 24);
    }

    void textFileWithoutExtension_isShownAsText()
    {
        QVERIFY(load(QStringLiteral("notes")));
        QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.contentType")).toString(), QStringLiteral("text/plain"));
        QVERIFY(evaluate(m_view.get(), QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("Plain notes")));
    }

    void missingPage_showsAnErrorPage_withoutMessageBox_andTheNextPageLoads()
    {
        QVERIFY(load(QStringLiteral("99")));
        QVERIFY(showsOwnErrorPage(QStringLiteral("99")));
        QVERIFY(text(QStringLiteral("document.body.innerText")).contains(QStringLiteral("нет в папке пособия")));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(evaluate(m_view.get(), QStringLiteral("document.querySelector('h1') === null || "
                                                      "document.title !== 'Страница 99'"))
                    .toBool());
        QVERIFY(load(QStringLiteral("2")));
        QCOMPARE(m_view->title(), QStringLiteral("Страница 2"));
    }

    void quickSuccessiveNavigations_endOnTheLastPage()
    {
        for (int round = 0; round < 6; ++round) {
            QVERIFY(load(QStringLiteral("1")));
            for (int page = 2; page <= 8; ++page) {
                navigate(m_view.get(), path(QString::number(page)));
                QTest::qWait(20 * (round % 3));
            }
            QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QStringLiteral("Страница 8"), 15000);
            QTest::qWait(300);
            QCOMPARE(m_view->title(), QStringLiteral("Страница 8"));
            QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.querySelector('h1').textContent")).toString(),
                     QStringLiteral("Страница 8"));
        }
    }

    // Whatever the file's prolog or encoding, the view ends on it, never on the page before.
    void pageFile_isShownByItsContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown"); // the heading, or the whole text where there is none

        const QString treaty = QStringLiteral("Венская конвенция");
        const QString page = QStringLiteral("<html><head><title>Договор</title></head><body><h1>%1</h1></body></html>").arg(treaty);
        QStringEncoder toUtf16Le(QStringConverter::Utf16LE);
        QStringEncoder toUtf16Be(QStringConverter::Utf16BE);
        QStringEncoder toCp1251("windows-1251");
        QTest::newRow("UTF-16 LE with BOM") << QByteArray("\xFF\xFE" + QByteArray(toUtf16Le(page))) << u"text/html"_s << u"Договор"_s
                                            << treaty;
        QTest::newRow("UTF-16 BE with BOM") << QByteArray("\xFE\xFF" + QByteArray(toUtf16Be(page))) << u"text/html"_s << u"Договор"_s
                                            << treaty;
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" + page.toUtf8()) << u"text/html"_s << u"Договор"_s << treaty;
        QTest::newRow("leading blank space") << QByteArray(QByteArray(3000, ' ') + "\r\n\t\n" + page.toUtf8()) << u"text/html"_s
                                             << u"Договор"_s << treaty;
        QTest::newRow("XML declaration, &nbsp;")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html><head><title>Статья&nbsp;1</title></head>"
                          "<body><h1>Статья&nbsp;1</h1></body></html>")
            << u"text/html"_s << u"Статья\u00a01"_s << u"Статья\u00a01"_s;
        QTest::newRow("XML declaration, unclosed tag")
            << QByteArray("<?xml version=\"1.0\"?>\n<html><head><title>Глава</title></head><body><p>Текст<br>далее"
                          "<h1>Глава 2</h1></body></html>")
            << u"text/html"_s << u"Глава"_s << u"Глава 2"_s;
        QTest::newRow("markup without charset, Windows-1251") << QByteArray(toCp1251(page)) << u"text/html"_s << u"Договор"_s << treaty;
        QTest::newRow("UTF-8 text") << QStringLiteral("Международное право\n").toUtf8() << u"text/plain"_s << QString()
                                    << u"Международное право"_s;
        QTest::newRow("Windows-1251 text") << QByteArray(toCp1251(u"Международное право\n"_s)) << u"text/plain"_s << QString()
                                           << u"Международное право"_s;
        QTest::newRow("empty") << QByteArray() << u"text/html"_s << QString() << QString();
        QByteArray binary(4096, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 37) % 256);
        QTest::newRow("binary") << binary << u"text/html"_s << u"Страница не может быть показана"_s << u"Страница не может быть показана"_s;
    }

    void pageFile_isShownByItsContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QVERIFY(writeFile(path(QStringLiteral("probe")), bytes));
        QVERIFY(load(QStringLiteral("1")));
        QVERIFY(load(QStringLiteral("probe")));
        QCOMPARE(pageName(m_view.get()), QStringLiteral("probe"));
        QCOMPARE(text(QStringLiteral("document.contentType")), type);
        QCOMPARE(text(QStringLiteral("document.title")), title);
        QCOMPARE(text(QStringLiteral("(document.querySelector('h1') || document.body || {innerText: ''}).innerText.trim()")), shown);
    }

    void pagesOwnMetaCharset_stillDecides()
    {
        // Text that decodes as UTF-8 and yet is declared Windows-1251 by the page.
        QVERIFY(writeFile(path(QStringLiteral("declared")),
                          QByteArrayLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                                            "</head><body><h1>\xC3\xA9</h1></body></html>")));
        QVERIFY(load(QStringLiteral("declared")));
        QCOMPARE(text(QStringLiteral("document.characterSet")).toLower(), QStringLiteral("windows-1251"));
        QCOMPARE(text(QStringLiteral("document.querySelector('h1').textContent")), QStringLiteral("Г©"));
    }

    void pageReachingOutsideTheContentFolder_isRefused_data()
    {
        QTest::addColumn<QString>("target");
        const QString outside = m_dir.filePath(QStringLiteral("secret/notes"));
        QTest::newRow("htdoc: path outside") << QStringLiteral("htdoc://") + outside;
        QTest::newRow("file: path outside") << QStringLiteral("file://") + outside;
        QTest::newRow("file: system file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("..") << QStringLiteral("../secret/notes");
        QTest::newRow("%2e%2e%2f") << QStringLiteral("%2e%2e%2fsecret%2fnotes");
        QTest::newRow("%2F in a full path") << QStringLiteral("htdoc://%1/htdoc/..%2Fsecret%2Fnotes").arg(m_dir.path());
        QTest::newRow("symbolic link inside to outside") << QStringLiteral("shortcut");
    }

    void pageReachingOutsideTheContentFolder_isRefused()
    {
        QFETCH(QString, target);
        QVERIFY(load(QStringLiteral("1")));
        // Neither a script reads it, by fetch or by XMLHttpRequest...
        evaluate(m_view.get(), QStringLiteral("window.fetched = 'pending'; fetch('%1').then(r => r.text())"
                                              ".then(t => window.fetched = t, () => window.fetched = 'refused');"
                                              "window.requested = 'pending'; const request = new XMLHttpRequest();"
                                              "request.onload = () => window.requested = request.responseText;"
                                              "request.onerror = () => window.requested = 'refused';"
                                              "try { request.open('GET', '%1'); request.send(); }"
                                              "catch (e) { window.requested = 'refused'; } true")
                                   .arg(target));
        QTRY_VERIFY_WITH_TIMEOUT(text(QStringLiteral("window.fetched")) != QStringLiteral("pending"), 10000);
        QCOMPARE(text(QStringLiteral("window.fetched")), QStringLiteral("refused"));
        QTRY_VERIFY_WITH_TIMEOUT(text(QStringLiteral("window.requested")) != QStringLiteral("pending"), 10000);
        QCOMPARE(text(QStringLiteral("window.requested")), QStringLiteral("refused"));
        // ...nor does the view show it: it shows the program's error page.
        QVERIFY(pageGoesTo(target));
        QCOMPARE(m_view->title(), QStringLiteral("Страница не может быть показана"));
        QVERIFY(!text(QStringLiteral("document.documentElement.innerHTML")).contains(QStringLiteral("Тайна")));
        QVERIFY(m_view->title() != QStringLiteral("Тайна"));
        // A page inside the folder still loads, by the view and by a link.
        QVERIFY(load(QStringLiteral("1")));
        QVERIFY(pageGoesTo(QStringLiteral("2")));
        QCOMPARE(m_view->title(), QStringLiteral("Страница 2"));
    }

    void runOfDialogs_endsAfterAFew_andThePageGoesOn_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answers"); // what the page got from the boxes answered with OK
        QTest::newRow("alert") << QStringLiteral("alert('x' + i)") << QStringLiteral("u,u,u,u,u");
        QTest::newRow("confirm") << QStringLiteral("confirm('x' + i)") << QStringLiteral("true,true,true,false,false");
        QTest::newRow("prompt") << QStringLiteral("prompt('x' + i, 'y' + i)") << QStringLiteral("y0,y1,y2,n,n");
    }

    void runOfDialogs_endsAfterAFew_andThePageGoesOn()
    {
        QFETCH(QString, call);
        QFETCH(QString, answers);
        QVERIFY(writeFile(
            path(QStringLiteral("dialogs")),
            QStringLiteral("<html><body><h1>start</h1><script>const got = [];"
                           "for (let i = 0; i < 200; ++i) { const a = %1; got.push(a === undefined ? 'u' : a === null ? 'n' : a); }"
                           "document.querySelector('h1').textContent = got.slice(0, 5).join();</script></body></html>")
                .arg(call)
                .toUtf8()));
        int boxes = 0;
        QTimer student;
        connect(&student, &QTimer::timeout, this, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QDialog *>(window);
                if (box && box->isVisible()) {
                    ++boxes;
                    if (auto *message = qobject_cast<QMessageBox *>(box))
                        message->button(QMessageBox::Ok)->click();
                    else
                        box->accept();
                }
            }
        });
        student.start(50);
        navigate(m_view.get(), path(QStringLiteral("dialogs")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("document.querySelector('h1') && document.querySelector('h1').textContent")), answers,
                                  15000);
        QCOMPARE(boxes, ContentPage::DialogsPerDocument);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void pagesBox_shutsNothingOut_andGoesWithThePage()
    {
        QVERIFY(writeFile(path(QStringLiteral("asks")),
                          QByteArrayLiteral("<html><head><title>Вопрос</title></head><body><h1>Вопрос</h1>"
                                            "<script>setTimeout(() => { for (let i = 0; i < 9; ++i) alert('Ответ ' + i); }, 0)"
                                            "</script></body></html>")));
        const auto openBox = [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMessageBox *>(window) && window->isVisible())
                    return true;
            }
            return false;
        };
        // The box runs its own event loop: the student's choice of another page comes from inside it.
        bool modal = true;
        bool moved = false;
        QTimer student;
        connect(&student, &QTimer::timeout, this, [&] {
            if (moved || !openBox())
                return;
            moved = true;
            modal = QApplication::activeModalWidget() != nullptr;
            navigate(m_view.get(), path(QStringLiteral("2")));
        });
        student.start(50);
        navigate(m_view.get(), path(QStringLiteral("asks")));
        QTRY_VERIFY_WITH_TIMEOUT(moved, 15000);
        QVERIFY(!modal);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QStringLiteral("Страница 2"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!openBox(), 10000);
        QCOMPARE(text(QStringLiteral("document.querySelector('h1').textContent")), QStringLiteral("Страница 2"));
        QVERIFY(!openBox());
    }

    void endlessRunOfAlerts_leavesTheViewFreeForAnotherPage()
    {
        QVERIFY(writeFile(path(QStringLiteral("endless")),
                          QByteArrayLiteral("<html><body><h1>start</h1><script>while (true) alert('x');</script></body></html>")));
        int boxes = 0;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                    ++boxes;
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        closer.start(50);
        navigate(m_view.get(), path(QStringLiteral("endless")));
        QTRY_COMPARE_WITH_TIMEOUT(boxes, ContentPage::DialogsPerDocument, 15000);
        // The script spins on without boxes; the view still goes to the next page.
        QVERIFY(load(QStringLiteral("2")));
        QCOMPARE(m_view->title(), QStringLiteral("Страница 2"));
        QCOMPARE(boxes, ContentPage::DialogsPerDocument);
    }

    void deletedCurrentDirectory_showsTheErrorPage()
    {
        QVERIFY(load(QStringLiteral("1")));
        {
            QTemporaryDir gone;
            QVERIFY(QDir::setCurrent(gone.path()));
        }
        QVERIFY(!QFileInfo::exists(QDir::currentPath()));
        QVERIFY2(!ContentPath(QStringLiteral("1")).startsWith(QLatin1Char('/')), qPrintable(ContentPath(QStringLiteral("1"))));
        QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
        navigate(m_view.get(), ContentPath(QStringLiteral("1")));
        QVERIFY(finished.wait(15000));
        QVERIFY(showsOwnErrorPage(QStringLiteral("1")));
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(load(QStringLiteral("1")));
    }

    void cleanupTestCase()
    {
        m_view.reset();
        QDir::setCurrent(m_startDir);
    }
};

VELORIS_GUI_TEST_MAIN(TestPageView)
#include "tst_pageview.moc"
