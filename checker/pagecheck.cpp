/*
 * Walks the pages of a content folder as the program would show them, and appends a finding for
 * what a student would fail to see. checkOpenedPage starts from pages the program opens by name;
 * checkDocument judges a file's access, type and encoding and hands markup to checkLinks, where
 * checkLink resolves the references one by one. Pages found that way wait in m_linked for
 * checkLinkedPages, and absent files gather in m_missing for reportMissing. The set m_checked,
 * shared by these steps, keeps a file from being examined twice. The calls must run in that order:
 * opened pages, linked pages, missing files.
 */
#include "checker/pagecheck.h"

#include "checker/contentfolder.h"
#include "checker/lineindex.h"
#include "checker/utf8.h"
#include "checker/wording.h"
#include "content/pageaccess.h"
#include "content/pagetype.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace Veloris {

namespace {

using Severity = Finding::Severity;

// Places named in a finding about many of them, before "и ещё N".
constexpr int PlacesListed = 10;

// A comment hides its links; blanked out, it keeps the lines where they are.
QString withoutComments(QString text)
{
    // The lazy match stops at the first "-->", so markup between two comments survives; a comment
    // that is never closed does not match and stays as it is. Characters are replaced one for one,
    // so an offset found in the result is also the offset in the original text.
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatchIterator it = comment.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) {
            if (text[i] != QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
        }
    }
    return text;
}

bool isDocumentTag(const QString &tag)
{
    // These tags bring up a whole document. checkLink uses the answer twice: a network address is
    // only a note for them but an error for other tags, and only their targets can be queued as
    // pages.
    return tag == u"a" || tag == u"area" || tag == u"frame" || tag == u"iframe";
}

// Kinds of text file shown as their raw source: a PDF of plain ASCII passes for text.
bool isRawDocument(const QMimeType &type)
{
    // A type counts as raw when it is recognized, is not the fallback application/octet-stream,
    // and descends from neither text/plain nor text/html. Types that inherit text/plain, such as
    // program sources, therefore pass as readable text.
    return type.isValid() && !type.isDefault() && !type.inherits(QStringLiteral("text/plain"))
        && !type.inherits(QStringLiteral("text/html"));
}

bool isLinkTag(const QString &tag)
{
    return tag == u"a" || tag == u"area";
}

// What a reference of each tag is, in the findings' words.
QString what(const QString &tag)
{
    if (isLinkTag(tag))
        return QStringLiteral("Ссылка");
    static const QHash<QString, QString> names{
        {QStringLiteral("img"), QStringLiteral("Картинка")},
        {QStringLiteral("script"), QStringLiteral("Скрипт")},
        {QStringLiteral("link"), QStringLiteral("Подключаемый файл (<link>)")},
        {QStringLiteral("video"), QStringLiteral("Видео")},
        {QStringLiteral("audio"), QStringLiteral("Звук")},
        {QStringLiteral("source"), QStringLiteral("Источник видео или звука (<source>)")},
        {QStringLiteral("track"), QStringLiteral("Дорожка субтитров (<track>)")},
        {QStringLiteral("object"), QStringLiteral("Вложенный объект (<object>)")},
        {QStringLiteral("embed"), QStringLiteral("Вложение (<embed>)")},
        {QStringLiteral("url"), QStringLiteral("Файл стиля url(...)")},
    };
    // With a and area handled above, frame and iframe are the only tags from linksOf that the
    // table lacks, so the fallback names those two. A tag added to the pattern in linksOf needs an
    // entry here, or it will be reported as a frame.
    return names.value(tag, QStringLiteral("Фрейм"));
}

} // namespace

PageCheck::PageCheck(ContentFolder &folder, Findings &findings)
    : m_folder(folder)
    , m_findings(findings)
{
}

void PageCheck::add(const QString &file, int line, Severity severity, const QString &text, const char *code, int column)
{
    m_findings.append({m_folder.relative(file), line, severity, text, QLatin1String(code), line > 0 ? std::max(column, 1) : 0});
}

void PageCheck::add(const QString &file, const Link &link, Severity severity, const QString &text, const char *code)
{
    add(file, link.line, severity, text, code, link.column);
}

void PageCheck::checkOpenedPage(const QString &name, const QString &subject, bool userGuide)
{
    const QString path = m_folder.filePath(name);
    // The view navigates to the file's path, which the program sends to its own scheme.
    const QUrl url = *PageAccess::redirected(QUrl::fromLocalFile(path), PageAccess::Request::Document);
    QString served;
    switch (PageAccess::resolve(url, m_folder.path(), &served)) {
    case PageAccess::Outcome::Missing:
        // The path goes through relative and back through filePath because checkLink builds its
        // keys the same way; a page both opened and linked then shares one entry and is reported
        // once. No finding is added yet, since links to the file may still turn up.
        m_missing[m_folder.filePath(m_folder.relative(path))].opened = subject;
        return;
    case PageAccess::Outcome::Refused:
        add(path, 0, Severity::Error,
            QStringLiteral("Файл %1 не обычный (папка, канал или ссылка за пределы папки): программа его не покажет, "
                           "студент увидит страницу ошибки.")
                .arg(subject),
            "page-not-regular");
        return;
    case PageAccess::Outcome::Served:
        break;
    }
    m_folder.reach(served);
    if (m_checked.contains(served))
        return;
    // Inserted before the check starts, so a page that links to itself is not queued again by
    // checkLink. A page opened twice keeps the subject of its first call.
    m_checked.insert(served);
    checkDocument(served, subject, userGuide);
}

void PageCheck::checkLinkedPages()
{
    // Every page the program opens itself is checked by now, under its own name.
    while (!m_linked.isEmpty()) {
        // checkLink may queue one file several times before its turn comes, so duplicates are
        // dropped here. checkDocument can lengthen the list while the loop runs, hence taking from
        // the front until it is empty; it ends because a file passes the m_checked test only once.
        const QString file = m_linked.takeFirst();
        if (m_checked.contains(file))
            continue;
        m_checked.insert(file);
        checkDocument(file, QStringLiteral("страницы, на которую ведёт ссылка"), false);
    }
}

void PageCheck::checkDocument(const QString &file, const QString &subject, bool userGuide)
{
    // Asked before opening, because a successful open would only tell what the account running the
    // check may read, not what the student may.
    const QString mode = ContentFolder::unreadableByMode(QFileInfo(file));
    if (!mode.isEmpty()) {
        add(file, 0, Severity::Error,
            QStringLiteral("Права доступа файла %1 (%2) не дают студенту его прочесть: студент увидит страницу ошибки.").arg(subject, mode),
            "page-unreadable");
        return;
    }
    QFile page(file);
    if (!page.open(QIODevice::ReadOnly)) {
        add(file, 0, Severity::Error,
            QStringLiteral("Файл %1 не читается (%2): студент увидит страницу ошибки.")
                .arg(subject, Wording::systemSays(page.errorString())),
            "page-unreadable");
        return;
    }
    const PageType type = PageType::of(QFileInfo(file).fileName(), page);
    if (!type.showable()) {
        add(file, 0, Severity::Error,
            QStringLiteral("Это не страница (не разметка и не текст): студент увидит «%1».").arg(PageAccess::notAPageTitle()),
            "page-not-a-page");
        return;
    }
    // readAll continues from the file's current position, so it relies on PageType::of leaving the
    // file at its start. A page of nothing but whitespace counts as empty below.
    const QByteArray bytes = page.readAll();
    if (bytes.trimmed().isEmpty()) {
        add(file, 0, Severity::Error, QStringLiteral("Страница пуста: студент увидит пустое окно."), "page-empty");
        return;
    }
    const bool markup = type.contentType().startsWith("text/html");
    if (!markup && !type.charset().isEmpty()) {
        // At most the first 64 KiB are examined for the kind. The finding quotes up to 8 bytes,
        // enough for "%PDF-1.4"; both values go into one arg call, so a percent sign in the quoted
        // bytes is not taken for a placeholder.
        const QMimeType kind = QMimeDatabase().mimeTypeForData(bytes.first(std::min<qsizetype>(bytes.size(), 64 * 1024)));
        if (isRawDocument(kind)) {
            add(file, 0, Severity::Error,
                QStringLiteral("Это не страница, а документ другого вида (%1): программа покажет его как простой текст, и "
                               "студент увидит его исходный код, «%2…».")
                    .arg(kind.name(), QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 8))).trimmed()),
                "page-raw-document");
            return;
        }
    }
    if (!markup)
        add(file, 0, Severity::Note, QStringLiteral("Это не разметка: страница будет показана как простой текст."), "page-plain-text");

    const QByteArray charset = type.charset();
    const QString charsetName = QString::fromLatin1(charset);
    if (!charset.isEmpty() && type.charsetFrom() == PageType::CharsetFrom::Guess)
        add(file, 0, Severity::Note,
            QStringLiteral("Страница не называет своей кодировки: программа прочтёт её как %1, угадав по началу файла; "
                           "назовите кодировку в <meta charset>.")
                .arg(charsetName),
            "page-charset-guessed");
    QStringDecoder decoder(charset.constData());
    QString text;
    // The empty charset is tested first, so it never falls through to the unknown-charset note.
    // UTF-8 is kept apart from the decoder because the finding needs the place of the first bad
    // byte, which decoding alone does not give.
    if (charset.isEmpty()) {
        // Named by its extension, the file is read as the page itself says; only its links are looked at.
        text = QString::fromUtf8(bytes);
    } else if (charset == "utf-8") {
        const qsizetype invalid = Utf8::firstInvalid(bytes);
        if (invalid >= 0) {
            // Latin-1 turns each byte into one character, so the byte offset can serve as a
            // character index. The slice includes the bad byte itself, which keeps the offset
            // inside the text. The column thus counts bytes: a Cyrillic letter earlier in the line
            // takes two.
            const auto at = LineIndex(QString::fromLatin1(bytes.first(invalid + 1))).at(invalid);
            add(file, at.line, Severity::Error,
                QStringLiteral("Текст не читается как UTF-8, а программа прочтёт страницу в этой кодировке: "
                               "студент увидит искажённые буквы."),
                "page-bad-utf8", at.column);
        }
        text = QString::fromUtf8(bytes);
    } else if (decoder.isValid()) {
        text = decoder(bytes);
        // UTF-8 bytes read as windows-1251 give wrong letters rather than a decoding failure, two
        // for each Cyrillic letter, so the mix-up has to be looked for in the bytes.
        if (charset == "windows-1251" && Utf8::looksLikeUtf8(bytes))
            add(file, 0, Severity::Error,
                QStringLiteral("Страница записана в UTF-8, а программа прочтёт её как windows-1251: "
                               "студент увидит искажённые буквы."),
                "page-utf8-as-1251");
    } else {
        // With one character per byte, tags and ASCII addresses stay recognizable in an encoding
        // that extends ASCII, so the links of such a page are still followed.
        text = QString::fromLatin1(bytes);
        add(file, 0, Severity::Note, QStringLiteral("Кодировку «%1» проверка не знает: текст не проверен.").arg(charsetName),
            "page-charset-unknown");
    }
    if (markup)
        checkLinks(file, text, userGuide);
}

QList<PageCheck::Link> PageCheck::linksOf(const QString &text)
{
    // The word boundary keeps "<a" from matching "<abbr"; for "<area" the first alternative fails
    // there and the second one matches. Group 2 holds the attributes, which are searched
    // separately.
    static const QRegularExpression tag(
        QStringLiteral(R"(<(a|area|img|script|link|frame|iframe|video|audio|source|track|object|embed)\b([^>]*)>)"),
        QRegularExpression::CaseInsensitiveOption);
    // The name must follow whitespace or the start of the attributes, so "data-src" is not taken
    // for "src". The value lands in one of groups 2 to 4, depending on its quotes, and the other
    // two stay empty.
    static const QRegularExpression attribute(
        QStringLiteral(R"re((?:^|\s)(href|src|data|poster)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression styleElement(QStringLiteral(R"(<style\b[^>]*>(.*?)</style\s*>)"),
                                                 QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression styleAttribute(QStringLiteral(R"re(<[A-Za-z][^>]*?\sstyle\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QList<Link> links;
    const QString visible = withoutComments(text);
    const LineIndex index(visible);
    const auto link = [&](const QString &name, QString value, qsizetype at) {
        value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const LineIndex::Position position = index.at(at);
        links.append({name, value.trimmed(), position.line, position.column});
    };
    QRegularExpressionMatchIterator tags = tag.globalMatch(visible);
    while (tags.hasNext()) {
        const QRegularExpressionMatch element = tags.next();
        const QString name = element.captured(1).toLower();
        // Holds the attributes still awaited for this tag. A video can give two links, its src and
        // its poster; the other tags give one at most.
        QStringList wanted{QStringLiteral("src")};
        if (name == u"a" || name == u"area" || name == u"link")
            wanted = {QStringLiteral("href")};
        else if (name == u"object")
            wanted = {QStringLiteral("data")};
        else if (name == u"video")
            wanted << QStringLiteral("poster");
        QRegularExpressionMatchIterator attributes = attribute.globalMatch(element.captured(2));
        while (attributes.hasNext()) {
            const QRegularExpressionMatch found = attributes.next();
            // removeOne both filters by name and strikes the name off, so of two src attributes in
            // one tag only the first counts, as in browsers.
            if (!wanted.removeOne(found.captured(1).toLower()))
                continue;
            // The match offset is relative to the attribute text, so that text's own start is
            // added. In `<img src="a.png">` at offset 0 the attributes start at 4 and src is 1
            // further, giving 5, the place of the attribute's name.
            link(name, found.captured(2) + found.captured(3) + found.captured(4), element.capturedStart(2) + found.capturedStart(1));
        }
    }
    for (const QRegularExpression *style : {&styleElement, &styleAttribute}) {
        QRegularExpressionMatchIterator styles = style->globalMatch(visible);
        while (styles.hasNext()) {
            const QRegularExpressionMatch found = styles.next();
            // capturedStart is -1 for a group that took no part in the match. A style element has
            // only group 1; a style attribute uses group 1 for double quotes and group 2 for
            // single ones. The offsets from urlsOf count from the start of that group.
            const int group = found.capturedStart(1) >= 0 ? 1 : 2;
            for (const StyleUrl &url : urlsOf(found.captured(group)))
                link(QStringLiteral("url"), url.value, found.capturedStart(group) + url.offset);
        }
    }
    // The links were gathered in three passes: tags, style elements, style attributes. Sorting by
    // place restores page order, which also decides which link to a missing file is recorded
    // first.
    std::stable_sort(links.begin(), links.end(),
                     [](const Link &a, const Link &b) { return a.line != b.line ? a.line < b.line : a.column < b.column; });
    return links;
}

QList<PageCheck::StyleUrl> PageCheck::urlsOf(QStringView style)
{
    // Covers url(...) with double, single or no quotes, and @import followed directly by a quoted
    // name. `@import url("a.css")` is matched once, by the url( part, because the @import branch
    // demands a quote after the spaces.
    static const QRegularExpression url(
        QStringLiteral(R"re(url\(\s*(?:"([^"]*)"|'([^']*)'|([^)\s"']*))\s*\)|@import\s+(?:"([^"]*)"|'([^']*)'))re"),
        QRegularExpression::CaseInsensitiveOption);
    QList<StyleUrl> urls;
    QRegularExpressionMatchIterator it = url.globalMatch(style);
    while (it.hasNext()) {
        const QRegularExpressionMatch found = it.next();
        QString value;
        // The groups belong to alternatives, so at most one of the five is filled and joining them
        // yields the value without asking which. An empty url() gives an empty value, which
        // checkLink passes over.
        for (int group = 1; group <= 5; ++group)
            value += found.captured(group);
        urls.append({value, found.capturedStart()});
    }
    return urls;
}

void PageCheck::checkLinks(const QString &file, const QString &text, bool userGuide)
{
    const QUrl base = *PageAccess::redirected(QUrl::fromLocalFile(file), PageAccess::Request::Document);
    for (const Link &link : linksOf(text))
        checkLink(file, base, link, userGuide);
}

void PageCheck::checkStyleSheet(const QString &file)
{
    QFile sheet(file);
    if (!sheet.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(sheet.readAll());
    const LineIndex index(text);
    // References in a sheet are relative to the sheet, not to the page that includes it:
    // url(bg.png) in css/site.css means css/bg.png.
    const QUrl base = *PageAccess::redirected(QUrl::fromLocalFile(file), PageAccess::Request::Document);
    for (const StyleUrl &url : urlsOf(text)) {
        const LineIndex::Position at = index.at(url.offset);
        checkLink(file, base, {QStringLiteral("url"), url.value.trimmed(), at.line, at.column}, false);
    }
}

void PageCheck::checkLink(const QString &file, const QUrl &base, const Link &link, bool userGuide)
{
    if (link.value.isEmpty() || link.value.startsWith(QLatin1Char('#')))
        return;
    // The engine parses the program's scheme as it parses web addresses, where a backslash in a
    // path is a slash: ".\\emblem.png" reaches emblem.png.
    QString value = link.value;
    // A value with a colon is left alone, since it may carry a scheme or a drive letter. Only the
    // local copy changes; link.value keeps the author's spelling for the findings.
    if (value.contains(QLatin1Char('\\')) && !value.contains(QLatin1Char(':'))) {
        value.replace(QLatin1Char('\\'), QLatin1Char('/'));
        add(file, link, Severity::Note,
            QStringLiteral("%1 «%2» записана с обратной косой чертой: программа поймёт её как «%3», но надёжнее писать "
                           "«/», как в адресах.")
                .arg(what(link.tag), link.value, value),
            "link-backslash");
    }
    const QUrl url = base.resolved(QUrl(value));
    const QString scheme = url.scheme().toLower();
    const bool document = isDocumentTag(link.tag);
    const QString subject = what(link.tag);
    static const QStringList unchecked{QStringLiteral("mailto"), QStringLiteral("javascript"), QStringLiteral("data"),
                                       QStringLiteral("about"),  QStringLiteral("blob"),       QStringLiteral("tel")};
    if (unchecked.contains(scheme))
        return;
    // A network document is merely a note, because the link may work when there is a network; a
    // network resource is an error, because it is not loaded at all.
    if (scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"ws" || scheme == u"wss") {
        if (document)
            add(file, link, Severity::Note,
                QStringLiteral("%1 «%2» ведёт в сеть, за пределы пособия: без сети она не откроется, "
                               "а вернуться к странице студент сможет только через содержание.")
                    .arg(subject, link.value),
                "link-network");
        else
            add(file, link, Severity::Error,
                QStringLiteral("%1 «%2» берётся из сети: программа не загружает в страницы ничего из сети.").arg(subject, link.value),
                "link-network-resource");
        return;
    }
    if (scheme == u"file") {
        add(file, link, Severity::Error,
            document ? QStringLiteral("%1 «%2» названа адресом file:, путём на этом компьютере: у студента пособие лежит "
                                      "в другой папке, и он увидит страницу ошибки; пишите путь относительно страницы.")
                           .arg(subject, link.value)
                     : QStringLiteral("%1 «%2» названа адресом file:: программа такие адреса не загружает; пишите путь "
                                      "относительно страницы.")
                           .arg(subject, link.value),
            "link-file-url");
        return;
    }
    if (scheme != QLatin1String(PageAccess::Scheme)) {
        add(file, link, Severity::Note, QStringLiteral("%1 «%2»: адрес такого вида проверка не знает.").arg(subject, link.value),
            "link-unknown-scheme");
        return;
    }
    QString served;
    switch (PageAccess::resolve(url, m_folder.path(), &served)) {
    case PageAccess::Outcome::Missing: {
        // The decoded path leaves out query and fragment, so "20.html#a" and "20.html?b" share the
        // entry of "20.html", and "%20" becomes a space. The link is only recorded here;
        // reportMissing turns the whole entry into one finding.
        Missing &missing = m_missing[m_folder.filePath(m_folder.relative(url.path(QUrl::FullyDecoded)))];
        missing.links.append({file, link, document});
        return;
    }
    case PageAccess::Outcome::Refused:
        add(file, link, Severity::Error,
            QStringLiteral("%1 «%2» ведёт за пределы папки пособия или не к обычному файлу: программа её не откроет.")
                .arg(subject, link.value),
            "link-outside");
        return;
    case PageAccess::Outcome::Served:
        break;
    }
    m_folder.reach(served);
    if (userGuide && isLinkTag(link.tag))
        add(file, link, Severity::Note,
            QStringLiteral("Ссылка «%1» в руководстве пользователя: перейдя по ней, студент останется на другой странице, "
                           "и руководство не вернётся к своему началу до нового запуска программы.")
                .arg(link.value),
            "guide-link");
    // The sheet is entered in m_checked first, so pages sharing it cause one reading. The call
    // back into checkLink goes one level deep: links from a sheet have the tag "url", which fails
    // this test and the document test below.
    if (link.tag == u"link" && served.endsWith(QStringLiteral(".css"), Qt::CaseInsensitive) && !m_checked.contains(served)) {
        m_checked.insert(served);
        checkStyleSheet(served);
    }
    if (!document || m_checked.contains(served))
        return;
    const QString name = QFileInfo(served).fileName();
    QFile target(served);
    // A file without an extension is queued unseen, so checkDocument reports it if it is no page.
    // A file with an extension is queued only when it is typed as HTML; a link to a sound or an
    // archive is not judged as a page.
    if (QFileInfo(served).suffix().isEmpty()
        || (target.open(QIODevice::ReadOnly) && PageType::of(name, target).contentType().startsWith("text/html")))
        m_linked.append(served);
}

QString PageCheck::nearName(const QString &missing, QString *near)
{
    const QFileInfo info(missing);
    const QDir dir = info.dir();
    if (!dir.exists())
        return {};
    const QString name = info.fileName();
    // A name without an extension is compared whole; otherwise only the last extension is cut off,
    // so "a.b.html" gives "a.b".
    const QString base = info.suffix().isEmpty() ? name : info.completeBaseName();
    // The slide shows and melodies share the pages' numbers ("5" and "5.pps") and are meant as they are.
    static const QRegularExpression ownFile(QStringLiteral(R"(^\d+\.(pps|mp3)$)"));
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (ownFile.match(entry).hasMatch())
            continue;
        *near = dir.filePath(entry);
        // For a missing "Page.html", "page.html" matches here, while "page.htm" passes on to the
        // base name test below. The first entry to satisfy either test ends the search.
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral(" Есть файл «%1»: имена различаются только большими и малыми буквами, а программа их "
                                  "различает.")
                .arg(entry);
        const QFileInfo other(entry);
        const QString otherBase = other.suffix().isEmpty() ? entry : other.completeBaseName();
        if (otherBase.compare(base, Qt::CaseInsensitive) == 0)
            return QStringLiteral(" Есть файл «%1»: имя отличается расширением, а программа ищет файл точно по имени "
                                  "«%2»; переименуйте файл или поправьте ссылку.")
                .arg(entry, name);
    }
    // Each candidate was written to near before being tested, so without this the last entry
    // listed would look like a match and the caller would mark it as reached.
    near->clear();
    return {};
}

void PageCheck::reportMissing()
{
    for (auto it = m_missing.cbegin(); it != m_missing.cend(); ++it) {
        const QString &path = it.key();
        const Missing &missing = it.value();
        QString near;
        const QString hint = nearName(path, &near);
        // The file of the near name is the one meant: it is named here, not as one nothing reaches.
        if (!near.isEmpty())
            m_folder.reach(near);
        QStringList places;
        for (const MissingLink &from : missing.links) {
            // Only the first 10 places are spelled out; 13 links give 10 places and "и ещё 3".
            if (places.size() < PlacesListed)
                places.append(QStringLiteral("%1:%2:%3").arg(m_folder.relative(from.file)).arg(from.link.line).arg(from.link.column));
        }
        const qsizetype count = missing.links.size();
        const QString listed =
            places.join(QStringLiteral(", ")) + (count > PlacesListed ? QStringLiteral(" и ещё %1").arg(count - PlacesListed) : QString());
        // A page the program opens itself is reported against the missing file, with its links
        // folded into the same finding, so no link finding follows.
        if (!missing.opened.isEmpty()) {
            add(path, 0, Severity::Error,
                QStringLiteral("Нет файла %1: студент увидит страницу ошибки.").arg(missing.opened)
                    + (count > 0 ? QStringLiteral(" Ссылок на него: %1 (%2).").arg(count).arg(listed) : QString()) + hint,
                "page-missing");
            continue;
        }
        // An entry without an opened subject was created by checkLink, which appends a link at
        // once, so the list is not empty here. This depends on checkOpenedPage being given
        // non-empty subjects.
        const MissingLink &first = missing.links.first();
        QString text = QStringLiteral("%1 «%2» ведёт к файлу, которого нет: студент увидит %3.")
                           .arg(what(first.link.tag), first.link.value,
                                first.document ? QStringLiteral("страницу ошибки") : QStringLiteral("пустое место"));
        if (count > 1)
            text += QStringLiteral(" Всего ссылок на этот файл: %1 (%2).").arg(count).arg(listed);
        add(first.file, first.link, Severity::Error, text + hint, "link-missing");
    }
}

} // namespace Veloris
