// Page files without an extension, shown in the real web engine.

#include "content/pagescheme.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>

using TestSupport::evaluate;

namespace {

QString pageHtml(const QString &title, const QString &charset, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"%1\"><title>%2</title></head>\n"
                          "<body><h1>%2</h1>%3</body></html>\n")
        .arg(charset, title, body);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestPageView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QWebEngineView> m_view;

    QString path(const QString &name) const { return m_dir.filePath(name); }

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
        for (int page = 1; page <= 8; ++page) {
            const QString next = QStringLiteral("<p><a id=\"next\" href=\"%1\">Далее</a></p>").arg(page + 1);
            writeFile(path(QString::number(page)),
                      pageHtml(QStringLiteral("Страница %1").arg(page), QStringLiteral("utf-8"), next).toUtf8());
        }
        QStringEncoder toCp1251("windows-1251");
        writeFile(path(QStringLiteral("1251")),
                  toCp1251(pageHtml(QStringLiteral("Право международных договоров"), QStringLiteral("windows-1251"),
                                    QStringLiteral("<p>Венская конвенция 1969 года</p>"))));
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(path(QStringLiteral("emblem.png"))));
        writeFile(path(QStringLiteral("50")),
                  pageHtml(QStringLiteral("С картинкой"), QStringLiteral("utf-8"),
                           QStringLiteral("<p><img id=\"pic\" src=\"emblem.png\"></p>"))
                      .toUtf8());
        writeFile(path(QStringLiteral("notes")), QByteArrayLiteral("Plain notes, not a page.\n"));

        m_view = std::make_unique<QWebEngineView>();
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
        QCOMPARE(evaluate(m_view.get(), QStringLiteral("document.characterSet")).toString().toLower(),
                 QStringLiteral("windows-1251"));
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
        QCOMPARE(TestSupport::pageName(m_view.get()), QStringLiteral("4"));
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
        QVERIFY(evaluate(m_view.get(), QStringLiteral("document.body.innerText")).toString().contains(
            QStringLiteral("Plain notes")));
    }

    void missingPage_showsAnErrorPage_withoutMessageBox_andTheNextPageLoads()
    {
        QVERIFY(!load(QStringLiteral("99")));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(evaluate(m_view.get(), QStringLiteral("document.querySelector('h1') === null || "
                                                      "document.title !== 'Страница 99'")).toBool());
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

    void cleanupTestCase() { m_view.reset(); }
};

VELORIS_GUI_TEST_MAIN(TestPageView)
#include "tst_pageview.moc"
