/*
 * Follows pages from the ones the program opens to the ones their links reach, and records what
 * would go wrong on the way. Both public checks end in checkDocument, which settles type and
 * encoding, then hands markup to checkLinks; linksOf extracts the addresses and checkLink judges
 * each, queueing further pages in m_linked. m_checked keeps a page from being checked twice.
 * Opened pages must therefore go first: one met first through a link would lose its own subject
 * and its user guide flag.
 */
#include "checker/pagecheck.h"

#include "checker/contentfolder.h"
#include "checker/utf8.h"
#include "content/pageaccess.h"
#include "content/pagetype.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

using Severity = Finding::Severity;

int lineAt(const QByteArray &bytes, qsizetype offset)
{
    return int(QByteArrayView(bytes).first(offset).count('\n')) + 1;
}

// A comment hides its links; blanked out, it keeps the lines where they are.
QString withoutComments(QString text)
{
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    // The iterator keeps its own copy of the string, so writing to `text` in the loop does not
    // disturb the matching.
    QRegularExpressionMatchIterator it = comment.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // One character is replaced by one, so offsets hold as well as lines: "<!--x\n-->" becomes
        // five spaces, the line break and three spaces.
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) {
            if (text[i] != QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
        }
    }
    return text;
}

// Tags whose target is shown as a page of its own. They decide how severe a network address is,
// what the student sees when the file is missing, and whether the target is checked in turn.
bool isDocumentTag(const QString &tag)
{
    return tag == u"a" || tag == u"area" || tag == u"frame" || tag == u"iframe";
}

// Narrower than isDocumentTag: these wait for a click, while frames load with their page.
bool isLinkTag(const QString &tag)
{
    return tag == u"a" || tag == u"area";
}

// Compares with lower-case names, as linksOf stores them; what is left at the end is frame and
// iframe.
QString what(const QString &tag)
{
    if (isLinkTag(tag))
        return QStringLiteral("Ссылка");
    if (tag == u"img")
        return QStringLiteral("Картинка");
    if (tag == u"script")
        return QStringLiteral("Скрипт");
    if (tag == u"link")
        return QStringLiteral("Подключаемый файл (<link>)");
    return QStringLiteral("Фрейм");
}

} // namespace

// Both references are kept, so the folder and the list must outlive this object.
PageCheck::PageCheck(ContentFolder &folder, Findings &findings)
    : m_folder(folder)
    , m_findings(findings)
{
}

// Takes a full path; findings hold it relative to the folder.
void PageCheck::add(const QString &file, int line, Severity severity, const QString &text)
{
    m_findings.append({m_folder.relative(file), line, severity, text});
}

void PageCheck::checkOpenedPage(const QString &name, const QString &subject, bool userGuide)
{
    const QString path = m_folder.filePath(name);
    // The view navigates to the file's path, which the program sends to its own scheme.
    const QUrl url = *PageAccess::redirected(QUrl::fromLocalFile(path), PageAccess::Request::Document);
    QString served;
    switch (PageAccess::resolve(url, m_folder.path(), &served)) {
    case PageAccess::Outcome::Missing:
        add(path, 0, Severity::Error, QStringLiteral("Нет файла %1: студент увидит страницу ошибки.").arg(subject));
        return;
    case PageAccess::Outcome::Refused:
        add(path, 0, Severity::Error,
            QStringLiteral("Файл %1 не обычный (папка, канал или ссылка за пределы папки): программа его не покажет, "
                           "студент увидит страницу ошибки.")
                .arg(subject));
        return;
    case PageAccess::Outcome::Served:
        break;
    }
    // Comes before the test for repeats, so the file is registered however often it is opened.
    m_folder.reach(served);
    if (m_checked.contains(served))
        return;
    m_checked.insert(served);
    checkDocument(served, subject, userGuide);
}

void PageCheck::checkLinkedPages()
{
    // Every page the program opens itself is checked by now, under its own name.
    while (!m_linked.isEmpty()) {
        const QString file = m_linked.takeFirst();
        // The queue may hold one page several times, as checkLink tests only for pages already
        // checked. This test drops the repeats and also ends the loop when pages link to each
        // other in a circle.
        if (m_checked.contains(file))
            continue;
        m_checked.insert(file);
        checkDocument(file, QStringLiteral("страницы, на которую ведёт ссылка"), false);
    }
}

// A page that cannot be read, shown or that is blank gives one error and stops here. Otherwise the
// text is decoded as the program would decode it, since wrong letters and link addresses both
// depend on that.
void PageCheck::checkDocument(const QString &file, const QString &subject, bool userGuide)
{
    QFile page(file);
    if (!page.open(QIODevice::ReadOnly)) {
        add(file, 0, Severity::Error,
            QStringLiteral("Файл %1 не читается (%2): студент увидит страницу ошибки.").arg(subject, page.errorString()));
        return;
    }
    const PageType type = PageType::of(QFileInfo(file).fileName(), page);
    if (!type.showable()) {
        add(file, 0, Severity::Error,
            QStringLiteral("Это не страница (не разметка и не текст): студент увидит «%1».").arg(PageAccess::notAPageTitle()));
        return;
    }
    // Reads on from the current position, so it relies on PageType::of leaving the file at its
    // start.
    const QByteArray bytes = page.readAll();
    if (bytes.trimmed().isEmpty()) {
        add(file, 0, Severity::Error, QStringLiteral("Страница пуста: студент увидит пустое окно."));
        return;
    }
    const bool markup = type.contentType().startsWith("text/html");
    if (!markup)
        add(file, 0, Severity::Note, QStringLiteral("Это не разметка: страница будет показана как простой текст."));

    const QByteArray charset = type.charset();
    const QString charsetName = QString::fromLatin1(charset);
    if (!charset.isEmpty() && type.charsetFrom() == PageType::CharsetFrom::Guess)
        add(file, 0, Severity::Note,
            QStringLiteral("Страница не называет своей кодировки: программа прочтёт её как %1, угадав по началу файла; "
                           "назовите кодировку в <meta charset>.")
                .arg(charsetName));
    QStringDecoder decoder(charset.constData());
    QString text;
    if (charset.isEmpty()) {
        // Named by its extension, the file is read as the page itself says; only its links are looked at.
        text = QString::fromUtf8(bytes);
    } else if (charset == "utf-8") {
        const qsizetype invalid = Utf8::firstInvalid(bytes);
        // firstInvalid gives a byte offset, so the line is counted in the raw bytes and not in the
        // decoded text.
        if (invalid >= 0)
            add(file, lineAt(bytes, invalid), Severity::Error,
                QStringLiteral("Текст не читается как UTF-8, а программа прочтёт страницу в этой кодировке: "
                               "студент увидит искажённые буквы."));
        text = QString::fromUtf8(bytes);
    } else if (decoder.isValid()) {
        text = decoder(bytes);
        // Nearly any bytes decode as windows-1251 without an error, so a wrong encoding has to be
        // recognised from the bytes themselves.
        if (charset == "windows-1251" && Utf8::looksLikeUtf8(bytes))
            add(file, 0, Severity::Error,
                QStringLiteral("Страница записана в UTF-8, а программа прочтёт её как windows-1251: "
                               "студент увидит искажённые буквы."));
    } else {
        // Latin-1 maps each byte to one character and keeps ASCII intact, so tags and plain
        // addresses can still be found.
        text = QString::fromLatin1(bytes);
        add(file, 0, Severity::Note, QStringLiteral("Кодировку «%1» проверка не знает: текст не проверен.").arg(charsetName));
    }
    if (markup)
        checkLinks(file, text, userGuide);
}

QList<PageCheck::Link> PageCheck::linksOf(const QString &text)
{
    // The word boundary keeps "a" from matching <abbr> and "frame" from matching <frameset>.
    static const QRegularExpression tag(QStringLiteral(R"(<(a|area|img|script|link|frame|iframe)\b([^>]*)>)"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The attribute must follow a space or open the text, so data-src is not taken for src. The
    // value lands in group 2, 3 or 4 according to its quoting.
    static const QRegularExpression attribute(
        QStringLiteral(R"re((?:^|\s)(href|src)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Link> links;
    const QString visible = withoutComments(text);
    QRegularExpressionMatchIterator tags = tag.globalMatch(visible);
    // `counted` is the offset up to which `line` is already right. Matches come in rising order,
    // so each step counts only the breaks since the last one instead of starting again from the
    // top.
    int line = 1;
    qsizetype counted = 0;
    while (tags.hasNext()) {
        const QRegularExpressionMatch element = tags.next();
        const QString name = element.captured(1).toLower();
        const QString wanted = name == u"a" || name == u"area" || name == u"link" ? QStringLiteral("href") : QStringLiteral("src");
        QRegularExpressionMatchIterator attributes = attribute.globalMatch(element.captured(2));
        while (attributes.hasNext()) {
            const QRegularExpressionMatch found = attributes.next();
            if (found.captured(1).toLower() != wanted)
                continue;
            // The inner match is relative to the attribute text, so the two starts are added: in
            // <a href="x"> they are 2 and 1, and the name stands at 3.
            const qsizetype at = element.capturedStart(2) + found.capturedStart(1);
            line += int(QStringView(visible).sliced(counted, at - counted).count(QLatin1Char('\n')));
            counted = at;
            // Only one of the three groups can hold text, so joining them gives the value whatever
            // its quotes.
            QString value = found.captured(2) + found.captured(3) + found.captured(4);
            value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            links.append({name, value.trimmed(), line});
            // The first matching attribute counts; a repeated one is ignored, as in browsers.
            break;
        }
    }
    return links;
}

void PageCheck::checkLinks(const QString &file, const QString &text, bool userGuide)
{
    // Relative links resolve against the page's address in the program's own scheme, and so come
    // out in that scheme too.
    const QUrl base = *PageAccess::redirected(QUrl::fromLocalFile(file), PageAccess::Request::Document);
    for (const Link &link : linksOf(text))
        checkLink(file, base, link, userGuide);
}

void PageCheck::checkLink(const QString &file, const QUrl &base, const Link &link, bool userGuide)
{
    // An empty address or a bare fragment stays on the same page.
    if (link.value.isEmpty() || link.value.startsWith(QLatin1Char('#')))
        return;
    // A relative link takes its scheme from the base, so the scheme tests below see the full
    // address: only addresses that name another scheme are caught before resolve().
    const QUrl url = base.resolved(QUrl(link.value));
    const QString scheme = url.scheme().toLower();
    const bool document = isDocumentTag(link.tag);
    const QString subject = what(link.tag);
    static const QStringList unchecked{QStringLiteral("mailto"), QStringLiteral("javascript"), QStringLiteral("data"),
                                       QStringLiteral("about"), QStringLiteral("blob"), QStringLiteral("tel")};
    if (unchecked.contains(scheme))
        return;
    if (scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"ws" || scheme == u"wss") {
        // The address goes into the same arg() call as the subject, here and below: in a second
        // call the %20 of an address could be taken for a placeholder.
        if (document)
            add(file, link.line, Severity::Note,
                QStringLiteral("%1 «%2» ведёт в сеть, за пределы пособия: без сети она не откроется, "
                               "а вернуться к странице студент сможет только через содержание.")
                    .arg(subject, link.value));
        else
            add(file, link.line, Severity::Error,
                QStringLiteral("%1 «%2» берётся из сети: программа не загружает в страницы ничего из сети.").arg(subject, link.value));
        return;
    }
    if (scheme == u"file") {
        add(file, link.line, Severity::Error,
            document ? QStringLiteral("%1 «%2» названа адресом file:, путём на этом компьютере: у студента пособие лежит "
                                      "в другой папке, и он увидит страницу ошибки; пишите путь относительно страницы.")
                           .arg(subject, link.value)
                     : QStringLiteral("%1 «%2» названа адресом file:: программа такие адреса не загружает; пишите путь "
                                      "относительно страницы.")
                           .arg(subject, link.value));
        return;
    }
    if (scheme != QLatin1String(PageAccess::Scheme)) {
        add(file, link.line, Severity::Note, QStringLiteral("%1 «%2»: адрес такого вида проверка не знает.").arg(subject, link.value));
        return;
    }
    QString served;
    switch (PageAccess::resolve(url, m_folder.path(), &served)) {
    case PageAccess::Outcome::Missing:
        add(file, link.line, Severity::Error,
            QStringLiteral("%1 «%2» ведёт к файлу, которого нет: студент увидит %3.")
                .arg(subject, link.value, document ? QStringLiteral("страницу ошибки") : QStringLiteral("пустое место")));
        return;
    case PageAccess::Outcome::Refused:
        add(file, link.line, Severity::Error,
            QStringLiteral("%1 «%2» ведёт за пределы папки пособия или не к обычному файлу: программа её не откроет.")
                .arg(subject, link.value));
        return;
    case PageAccess::Outcome::Served:
        break;
    }
    m_folder.reach(served);
    // Placed after the outcome is known, so a broken link in the guide gets its error and not this
    // note as well.
    if (userGuide && isLinkTag(link.tag))
        add(file, link.line, Severity::Note,
            QStringLiteral("Ссылка «%1» в руководстве пользователя: перейдя по ней, студент останется на другой странице, "
                           "и руководство не вернётся к своему началу до нового запуска программы.")
                .arg(link.value));
    if (!document || m_checked.contains(served))
        return;
    const QString name = QFileInfo(served).fileName();
    QFile target(served);
    // A file without an extension is queued unopened, and checkDocument reports it if it is no
    // page. Others are queued only when typed as HTML, so a link to a picture or an archive is not
    // reported as a bad page.
    if (QFileInfo(served).suffix().isEmpty()
        || (target.open(QIODevice::ReadOnly) && PageType::of(name, target).contentType().startsWith("text/html")))
        m_linked.append(served);
}
