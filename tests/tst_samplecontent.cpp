// The sample content folder that ships with the program: a page for every entry of the table of
// contents with its caption as title and heading, links that lead to pages that exist, the user
// guide, and the five melodies.

#include "content/tableofcontents.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

const QString Htdoc = QStringLiteral(VELORIS_SOURCE_DIR "/htdoc/");

QString readPage(const QString &name)
{
    QFile file(Htdoc + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The text of the first element of a kind, entities decoded and white space as a browser shows it.
QString elementText(const QString &html, const QString &tag)
{
    const QRegularExpression element(QStringLiteral("<%1[^>]*>(.*?)</%1>").arg(tag),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QString inner = element.match(html).captured(1);
    return QTextDocumentFragment::fromHtml(inner).toPlainText().simplified();
}

} // namespace

class TestSampleContent : public QObject
{
    Q_OBJECT

private slots:
    void everyEntry_hasItsPage_withItsCaptionAsTitleAndHeading()
    {
        for (int entry = 0; entry < TableOfContents::EntryCount; ++entry) {
            const QString name = QString::number(PageNumberForIndex(entry).value());
            const QString html = readPage(name);
            QVERIFY2(!html.isEmpty(), qPrintable(QStringLiteral("page %1 is missing").arg(name)));
            QVERIFY2(html.startsWith(QStringLiteral("<!DOCTYPE html>")), qPrintable(name));
            QVERIFY2(html.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(name));
            const QString caption = TableOfContents::caption(entry).simplified();
            QCOMPARE(elementText(html, QStringLiteral("title")), caption);
            QCOMPARE(elementText(html, QStringLiteral("h1")), caption);
            // A real page, not a stub: a lead paragraph and a body of some length.
            QVERIFY2(html.contains(QStringLiteral("<p class=\"lead\">")), qPrintable(name));
            QVERIFY2(QTextDocumentFragment::fromHtml(html).toPlainText().size() > 600, qPrintable(name));
        }
    }

    void userGuide_isThere()
    {
        const QString html = readPage(QStringLiteral("130"));
        QCOMPARE(elementText(html, QStringLiteral("title")), QStringLiteral("Руководство пользователя"));
        for (const QString &topic : {QStringLiteral("Войти"), QStringLiteral("Отключить"), QStringLiteral("F1"),
                                     QStringLiteral("Ctrl+T"), QStringLiteral("Открыть...")})
            QVERIFY2(html.contains(topic), qPrintable(topic));
    }

    void everyLink_leadsToAFileThatExists()
    {
        const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
        const QDir folder(Htdoc);
        int links = 0;
        for (const QString &name : folder.entryList(QDir::Files)) {
            if (name.contains(QLatin1Char('.')))
                continue; // melodies and pictures
            const QString html = readPage(name);
            for (auto it = reference.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(folder.exists(target), qPrintable(name + QStringLiteral(" → ") + target));
                ++links;
            }
        }
        QVERIFY(links > 168 * 2);
    }

    void noPageUsesTheNumbersOfOtherContent()
    {
        for (const char *name : {"127", "128", "129", "131", "132", "133", "134", "135"})
            QVERIFY2(!QFile::exists(Htdoc + QLatin1String(name)), name);
    }

    void melodies_areMp3Files()
    {
        for (const char *name : {"129.mp3", "131.mp3", "132.mp3", "133.mp3", "134.mp3"}) {
            QFile file(Htdoc + QLatin1String(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            const QByteArray head = file.read(3);
            QVERIFY2(head == "ID3" || (uchar(head.at(0)) == 0xFF && (uchar(head.at(1)) & 0xE0) == 0xE0), name);
            QVERIFY2(file.size() > 400 * 1024, name); // a minute or more at 96 kbit/s
        }
    }
};

QTEST_MAIN(TestSampleContent)
#include "tst_samplecontent.moc"
