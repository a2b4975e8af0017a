// The content checker as a publisher runs it: the real veloris-check on real folders, each made
// with one mistake, read back line by line with its exit status.

#include "content/tableofcontents.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

using namespace Veloris;

namespace {

// The ready-made melodies and the JSON schemas are read from here; the tests copy from this folder
// and do not change it.
const QString Fixtures = QStringLiteral(VELORIS_FIXTURES);

// The encoding the program reads its test file in, so text passed through here is what a correct
// test file holds. Pages use it only to make a charset mistake.
QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Replaces a file that is already there, which is how a mistake overwrites a good file of
// makeContent(). A short write counts as failure. Missing folders are not created, so a case that
// needs one makes it first.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray page(const QString &title, const QString &body = {})
{
    // Both texts go into one arg() call, so a percent sign followed by a digit inside the title or
    // the body is not taken for a place to fill.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n<body><h1>%1</h1>\n%2\n</body></html>\n")
        .arg(title, body)
        .toUtf8();
}

// The example test of the file format: a title and two questions, lines ended with CR LF.
const QStringList TestLines{
    QStringLiteral("Пробный тест"),
    QStringLiteral("Сколько месяцев в году?"),
    QStringLiteral("Десять"),
    QStringLiteral("0"),
    QStringLiteral("Двенадцать"),
    QStringLiteral("1"),
    QStringLiteral("Одиннадцать"),
    QStringLiteral("0"),
    QStringLiteral("Тринадцать"),
    QStringLiteral("0"),
    QStringLiteral("Какого цвета ясное небо днём?"),
    QStringLiteral("Зелёного"),
    QStringLiteral("0"),
    QStringLiteral("Красного"),
    QStringLiteral("0"),
    QStringLiteral("Голубого"),
    QStringLiteral("1"),
    QStringLiteral("Чёрного"),
    QStringLiteral("0"),
};

QByteArray testFile(const QStringList &lines)
{
    return cp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// A content folder with nothing wrong in it: every page (page "1" links to page "2" and shows a
// picture), the user guide, the test file, five short melodies, 31 slide shows.
bool makeContent(const QString &htdoc)
{
    // The result is carried along in `ok`: after the first failure nothing more is written, and
    // the caller gets false in place of a half-made folder that would look like the checker's
    // fault.
    bool ok = QDir().mkpath(htdoc);
    QList<int> pages;
    // Pages are 1 to 126 and 136 to 177. The numbers between belong to the test file (128), the
    // user guide (130) and the melodies, while 127 stays free for the case of a file that nothing
    // reaches. Contents item n is page n + 1 up to page 126 and page n + 10 from page 136 on: item
    // 125 is page 126, item 126 is page 136 and item 167 is page 177.
    for (int n = 1; n <= 126; ++n)
        pages << n;
    for (int n = 136; n <= 177; ++n)
        pages << n;
    for (int n : pages) {
        const QString body = n == 1 ? QStringLiteral("<p><a href=\"2\">Далее</a> <img src=\"emblem.png\" alt=\"\"></p>") : QString();
        ok = ok && write(htdoc + QStringLiteral("/%1").arg(n), page(QStringLiteral("Страница %1").arg(n), body));
    }
    ok = ok && write(htdoc + QStringLiteral("/130"), page(QStringLiteral("Руководство")));
    // The eight signature bytes are enough here: the file only has to exist and be no text. The
    // case that needs a real picture copies one from the source tree.
    ok = ok && write(htdoc + QStringLiteral("/emblem.png"), QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
    ok = ok && write(htdoc + QStringLiteral("/128"), testFile(TestLines));
    // All five melodies are the same short recording, so a clean folder reports the same length
    // for each.
    for (const char *melody : {"129.mp3", "131.mp3", "132.mp3", "133.mp3", "134.mp3"})
        ok = ok && QFile::copy(Fixtures + QStringLiteral("/short-a.mp3"), htdoc + QLatin1Char('/') + QLatin1String(melody));
    // The content only has to be something, since an empty slide show is an error of its own.
    for (int n = 1; n <= 31; ++n)
        ok = ok && write(htdoc + QStringLiteral("/%1.pps").arg(n), QByteArrayLiteral("\xD0\xCF\x11\xE0 slides"));
    return ok;
}

// What one run of the checker left behind. An exit code of -1 means that it did not start, did not
// finish in time or crashed, and none of the tests expects that value.
struct Run
{
    int exitCode = -1;
    QStringList out;
    QString err;
};

// The checker run from `dir` with its arguments, on a desktop that has an application for slide
// shows unless told otherwise.
Run check(const QString &dir, const QStringList &args, bool slideShowApplication = true)
{
    // The made-up desktop stands beside the content folder and not inside it, where its files
    // would be reported as ones that no page leads to.
    const QString desktop = dir + QStringLiteral("/desktop");
    QDir().mkpath(desktop + QStringLiteral("/data/applications"));
    QDir().mkpath(desktop + QStringLiteral("/config"));
    // The desktop's file types stay; its applications are only those made here.
    QDir().mkpath(desktop + QStringLiteral("/none"));
    // With XDG_DATA_DIRS pointing at "none", the system's applications are out of sight. The link
    // brings back the type database alone, by which a file name or content is matched to a type
    // such as application/vnd.ms-powerpoint.
    QFile::link(QStringLiteral("/usr/share/mime"), desktop + QStringLiteral("/none/mime"));
    if (slideShowApplication) {
        // The application's command is `true`, which does nothing and succeeds. What counts is
        // that an entry claims the PowerPoint type; the list written next makes it the default.
        write(desktop + QStringLiteral("/data/applications/show.desktop"),
              "[Desktop Entry]\nType=Application\nName=Show\nExec=true %f\nMimeType=application/vnd.ms-powerpoint;\n");
        write(desktop + QStringLiteral("/config/mimeapps.list"), "[Default Applications]\napplication/vnd.ms-powerpoint=show.desktop\n");
    }
    // Starts from the real environment, so the path and library settings the checker needs to
    // start stay as they are, and only the desktop's folders are swapped.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), desktop + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), desktop + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), desktop + QStringLiteral("/none"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), desktop + QStringLiteral("/none"));
    // While it is set, a desktop's own list of default applications, named with that desktop's
    // prefix, is looked for as well, and the answer would depend on where the tests run.
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // Built with the sanitizers, the checker would list the leak suppressions it used on the error
    // channel, which the tests read.
    if (env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"), env.value(QStringLiteral("LSAN_OPTIONS")) + QStringLiteral(":print_suppressions=0"));
    QProcess checker;
    checker.setProcessEnvironment(env);
    // Run from the parent folder, the checker can be given plain "htdoc", and the findings then
    // begin with "htdoc/" whatever the temporary folder is called.
    checker.setWorkingDirectory(dir);
    checker.start(QStringLiteral(VELORIS_CHECK), args);
    Run run;
    // Also false when the program could not be started. The second wait lets the killed process
    // end before its QProcess object goes.
    if (!checker.waitForFinished(120000)) {
        checker.kill();
        checker.waitForFinished();
        return run;
    }
    // After a crash QProcess gives no meaningful exit code, so -1 is stored and cannot be mistaken
    // for a result of the checker.
    run.exitCode = checker.exitStatus() == QProcess::NormalExit ? checker.exitCode() : -1;
    // Blank lines are dropped, so tests that count lines from the end or compare whole outputs do
    // not depend on the spacing between sections.
    run.out = QString::fromUtf8(checker.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(checker.readAllStandardError());
    return run;
}

// The lines of errors and notes, without the information lines and the summary.
QStringList findings(const QStringList &out)
{
    // Works on the text form only, by the Russian severity words, and keeps the order of the
    // output. Remarks about the computer carry neither word and so drop out as well.
    QStringList lines;
    for (const QString &line : out) {
        if (line.contains(QStringLiteral(": ошибка: ")) || line.contains(QStringLiteral(": замечание: ")))
            lines.append(line);
    }
    return lines;
}

QString summary(int errors, int notes)
{
    // The wording depends on errors alone: 0 errors and 3 notes still say that nothing will hinder
    // the student. The checker's last line is compared with this text whole.
    return QStringLiteral("Итог: ошибок %1, замечаний %2: %3.")
        .arg(errors)
        .arg(notes)
        .arg(errors > 0 ? QStringLiteral("студент на них споткнётся") : QStringLiteral("студенту ничто не помешает"));
}

// A file that cannot be opened gives an empty array, the same as an empty file. Callers that cut
// or corrupt a fixture depend on it being there and long enough.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// False when the text to replace is not there, so a case whose mistake would change nothing fails
// while it is being set up and does not run on a clean page. Every occurrence is replaced.
bool replaceIn(const QString &path, const QByteArray &before, const QByteArray &after)
{
    QByteArray bytes = readAll(path);
    if (!bytes.contains(before))
        return false;
    return write(path, bytes.replace(before, after));
}

// Both forms are little-endian and differ in the two leading bytes alone. Without them the checker
// has to recognise UTF-16 by the content, yet the expected message is the same.
QByteArray utf16(const QStringList &lines, bool byteOrderMark)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, byteOrderMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The test with a Ctrl+Z where its second question begins: the reader ends the file there.
QByteArray withEndMarkBeforeQuestion2()
{
    QByteArray bytes = testFile(TestLines);
    const QByteArray second = cp1251(TestLines[10]);
    return bytes.replace(second, "\x1a" + second);
}

// The cases pass WriteOwner alone, which the messages show as -w-------: the owner may write the
// file and no one may read it.
bool withMode(const QString &path, QFile::Permissions mode)
{
    return QFile::setPermissions(path, mode);
}

// Lines are counted from 1 as in the checker's messages, so 10 changes TestLines[9], the score of
// the first question's fourth answer. Valid numbers are 1 to 19. The shared list is copied and
// stays as it is.
QByteArray withTestLine(int line, const QString &text)
{
    QStringList lines = TestLines;
    lines[line - 1] = text;
    return testFile(lines);
}

// The errors a JSON Schema (draft 7) finds in a document, by python3-jsonschema; empty when valid.
QString schemaErrors(const QByteArray &document, const QString &schema)
{
    // The schema goes in by path and the document through standard input. A valid document prints
    // nothing, so callers compare the result with an empty string; each error is a line with the
    // place in the document and the reason.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, jsonschema\n"
                                 "schema = json.load(open(sys.argv[1]))\n"
                                 "validator = jsonschema.Draft7Validator(schema, format_checker=jsonschema.FormatChecker())\n"
                                 "for error in validator.iter_errors(json.load(sys.stdin)):\n"
                                 "    print(list(error.absolute_path), error.message)\n"),
                  schema});
    python.write(document);
    // json.load() reads standard input to its end. Without closing the channel the script would
    // wait for more until the time limit.
    python.closeWriteChannel();
    // A failed start, a time-out or a Python error, such as the jsonschema module not being
    // installed, returns text, so it fails the comparison with the empty string and never passes
    // for a valid document.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

QJsonObject jsonOf(const Run &run)
{
    // Joining the lines again is harmless although blank ones were dropped, as a JSON string
    // cannot hold a raw line break. Output that is no JSON gives an empty object, and the checks
    // on its fields then fail.
    return QJsonDocument::fromJson(run.out.join(u'\n').toUtf8()).object();
}

// A folder with an error (a page missing), a note (a page without its charset), a refused score
// line, and a desktop without a presentation program.
bool makeFaultyContent(const QString &htdoc)
{
    return makeContent(htdoc) && QFile::remove(htdoc + QStringLiteral("/126"))
        && write(htdoc + QStringLiteral("/6"), cp1251(QStringLiteral("<html><body><h1>Право</h1></body></html>")))
        && write(htdoc + QStringLiteral("/128"), withTestLine(10, QStringLiteral("0 ")));
}

// One row of the table: how to spoil a clean folder and what the checker must then say, complete
// and in order. Besides "@", the expected lines may hold %owner%, %17% and %19%, which the test
// fills in before comparing.
struct Case
{
    // Shown as the name of the test row, so it should stay unique for a single case to be run by
    // name.
    const char *name;
    // Makes the one mistake in the content folder.
    std::function<bool(const QString &htdoc)> mistake;
    // The finding lines; "@" stands for the content folder's absolute path.
    QStringList expected;
    // 1 as soon as one expected line is an error, 0 when there are only notes or nothing at all.
    int exitCode;
};

// Builds the table anew at each call, always in the same order, which the tests rely on: rows are
// passed on by index. A new case needs only an entry here. It starts from the clean folder of
// makeContent(), so whatever else its mistake causes has to be listed as well.
QList<Case> cases()
{
    using namespace Qt::StringLiterals;
    return {
        {"page missing",
         [=](const QString &h) { return QFile::remove(h + u"/126"_s); },
         {u"htdoc/126: ошибка: Нет файла страницы пункта 125 содержания «Конвенция о содействии занятости и защите от "
          "безработицы»: студент увидит страницу ошибки."_s},
         1},
        {"page is a folder",
         [=](const QString &h) { return QFile::remove(h + u"/136"_s) && QDir(h).mkdir(u"136"_s); },
         {u"htdoc/136: ошибка: Файл страницы пункта 126 содержания «Конвенция для защиты всех лиц от насильственных "
          "исчезновений» не обычный (папка, канал или ссылка за пределы папки): программа его не покажет, студент увидит "
          "страницу ошибки."_s},
         1},
        {"page leads outside by a symbolic link",
         [=](const QString &h) {
             // The target is a good page beside the content folder, so nothing but its place can
             // be the reason for the error. The original page is removed first, because a link
             // cannot be made over an existing file.
             return write(h + u"/../secret"_s, page(u"Тайна"_s)) && QFile::remove(h + u"/177"_s)
                 && QFile::link(h + u"/../secret"_s, h + u"/177"_s);
         },
         {u"htdoc/177: ошибка: Файл страницы пункта 167 содержания «Тесты по Велорис» не обычный (папка, канал или "
          "ссылка за пределы папки): программа его не покажет, студент увидит страницу ошибки."_s},
         1},
        {"page is no page",
         [=](const QString &h) { return write(h + u"/3"_s, QByteArray("\x00\x01\x02\x03 binary", 11)); },
         {u"htdoc/3: ошибка: Это не страница (не разметка и не текст): студент увидит «Страница не может быть показана»."_s},
         1},
        {"page empty",
         [=](const QString &h) { return write(h + u"/4"_s, "  \n"); },
         {u"htdoc/4: ошибка: Страница пуста: студент увидит пустое окно."_s},
         1},
        {"page is plain text",
         [=](const QString &h) { return write(h + u"/5"_s, u"Конспект лекции\n"_s.toUtf8()); },
         {u"htdoc/5: замечание: Это не разметка: страница будет показана как простой текст."_s,
          u"htdoc/5: замечание: Страница не называет своей кодировки: программа прочтёт её как utf-8, угадав по началу "
          "файла; назовите кодировку в <meta charset>."_s},
         0},
        {"page names no charset",
         [=](const QString &h) { return write(h + u"/6"_s, cp1251(u"<html><body><h1>Право</h1></body></html>"_s)); },
         {u"htdoc/6: замечание: Страница не называет своей кодировки: программа прочтёт её как windows-1251, угадав по "
          "началу файла; назовите кодировку в <meta charset>."_s},
         0},
        {"page in Windows-1251 that names UTF-8",
         [=](const QString &h) { return write(h + u"/7"_s, cp1251(QString::fromUtf8(page(u"Право"_s)))); },
         {u"htdoc/7:2:42: ошибка: Текст не читается как UTF-8, а программа прочтёт страницу в этой кодировке: студент "
          "увидит искажённые буквы."_s},
         1},
        {"page in UTF-8 that names Windows-1251",
         [=](const QString &h) { return replaceIn(h + u"/8"_s, "charset=\"utf-8\"", "charset=\"windows-1251\""); },
         {u"htdoc/8: ошибка: Страница записана в UTF-8, а программа прочтёт её как windows-1251: студент увидит "
          "искажённые буквы."_s},
         1},
        {"link to a missing page",
         [=](const QString &h) { return write(h + u"/9"_s, page(u"9"_s, u"<p>\n<a href=\"10a\">дальше</a></p>"_s)); },
         {u"htdoc/9:5:4: ошибка: Ссылка «10a» ведёт к файлу, которого нет: студент увидит страницу ошибки."_s},
         1},
        {"picture missing",
         [=](const QString &h) { return write(h + u"/10"_s, page(u"10"_s, u"<img src='pictures/map.png'>"_s)); },
         {u"htdoc/10:4:6: ошибка: Картинка «pictures/map.png» ведёт к файлу, которого нет: студент увидит пустое место."_s},
         1},
        {"link out of the folder",
         [=](const QString &h) {
             // The target really exists, so the checker has to object to the way out of the folder
             // and not to a missing file.
             return write(h + u"/../notes"_s, "notes") && write(h + u"/11"_s, page(u"11"_s, u"<a href=\"../notes\">x</a>"_s));
         },
         {u"htdoc/11:4:4: ошибка: Ссылка «../notes» ведёт за пределы папки пособия или не к обычному файлу: программа её не "
          "откроет."_s},
         1},
        {"link by a file: address",
         [=](const QString &h) { return write(h + u"/12"_s, page(u"12"_s, u"<a href=\"file://%1/13\">x</a>"_s.arg(h))); },
         {u"htdoc/12:4:4: ошибка: Ссылка «file://@/13» названа адресом file:, путём на этом компьютере: у студента пособие "
          "лежит в другой папке, и он увидит страницу ошибки; пишите путь относительно страницы."_s},
         1},
        {"script from the network",
         [=](const QString &h) { return write(h + u"/13"_s, page(u"13"_s, u"<script src=\"https://example.org/a.js\"></script>"_s)); },
         {u"htdoc/13:4:9: ошибка: Скрипт «https://example.org/a.js» берётся из сети: программа не загружает в страницы "
          "ничего из сети."_s},
         1},
        {"link to the network",
         [=](const QString &h) { return write(h + u"/14"_s, page(u"14"_s, u"<A HREF=http://example.org/>сайт</A>"_s)); },
         {u"htdoc/14:4:4: замечание: Ссылка «http://example.org/» ведёт в сеть, за пределы пособия: без сети она не "
          "откроется, а вернуться к странице студент сможет только через содержание."_s},
         0},
        {"link inside a comment",
         [=](const QString &h) { return write(h + u"/15"_s, page(u"15"_s, u"<!-- <a href=\"old\">x</a> -->"_s)); },
         {},
         0},
        {"link in the user guide",
         [=](const QString &h) { return write(h + u"/130"_s, page(u"Руководство"_s, u"<a href=\"1\">К началу</a>"_s)); },
         {u"htdoc/130:4:4: замечание: Ссылка «1» в руководстве пользователя: перейдя по ней, студент останется на другой "
          "странице, и руководство не вернётся к своему началу до нового запуска программы."_s},
         0},
        {"broken link on a page only a link reaches",
         [=](const QString &h) {
             // The inner page stands in no table of contents; the checker can find its broken
             // picture only by following the link from page 16. The folder is made before the page
             // is written into it, and the clean page 16 gets no finding of its own.
             return write(h + u"/16"_s, page(u"16"_s, u"<a href=\"more/extra.html\">ещё</a>"_s)) && QDir(h).mkdir(u"more"_s)
                 && write(h + u"/more/extra.html"_s, page(u"Ещё"_s, u"<img src=\"gone.png\">"_s));
         },
         {u"htdoc/more/extra.html:4:6: ошибка: Картинка «gone.png» ведёт к файлу, которого нет: студент увидит пустое место."_s},
         1},
        {"test file missing",
         [=](const QString &h) { return QFile::remove(h + u"/128"_s); },
         {u"htdoc/128: ошибка: Нет файла теста: по команде «Тест» студент увидит сообщение «не найден файл теста», и тест "
          "не начнётся."_s},
         1},
        {"test file a folder",
         [=](const QString &h) { return QFile::remove(h + u"/128"_s) && QDir(h).mkdir(u"128"_s); },
         {u"htdoc/128: ошибка: Файл теста не открывается как обычный файл: студент увидит сообщение «Ошибка обращения к "
          "файлу теста: @/128», и тест не начнётся."_s},
         1},
        {"test file leads outside by a symbolic link",
         [=](const QString &h) { return QFile::remove(h + u"/128"_s) && QFile::link(u"/proc/self/environ"_s, h + u"/128"_s); },
         {u"htdoc/128: ошибка: Файл теста ведёт за пределы папки пособия: студент увидит сообщение «Ошибка обращения к "
          "файлу теста: @/128», и тест не начнётся."_s},
         1},
        {"score with a trailing blank on a question's last line",
         [=](const QString &h) { return write(h + u"/128"_s, withTestLine(10, u"0 "_s)); },
         {u"htdoc/128:10:1: ошибка: Строка оценки ответа не целое число: на вопросе, начатом в строке 2, студент увидит "
          "сообщение «'0 ' is not a valid integer value.»."_s},
         1},
        // The program judges a score line whole, beyond the 64 KiB of it that it keeps and shows.
        {"score after 70,000 blanks",
         [=](const QString &h) { return write(h + u"/128"_s, withTestLine(10, QString(70000, u' ') + u"0"_s)); },
         {},
         0},
        {"score that goes wrong after 70,000 blanks",
         [=](const QString &h) { return write(h + u"/128"_s, withTestLine(10, QString(70000, u' ') + u"0 "_s)); },
         {u"htdoc/128:10:1: ошибка: Строка оценки ответа не целое число: на вопросе, начатом в строке 2, студент увидит "
          "сообщение «'"_s
          + QString(64 * 1024, u' ') + u"' is not a valid integer value.»."_s},
         1},
        {"score as a decimal fraction inside a question",
         [=](const QString &h) { return write(h + u"/128"_s, withTestLine(6, u"1.0"_s)); },
         {u"htdoc/128:6:1: ошибка: Строка оценки ответа не целое число: на вопросе, начатом в строке 2, студент увидит "
          "сообщение «'1.0' is not a valid integer value.»."_s,
          u"htdoc/128:6:1: ошибка: После отказа в этой строке программа читает тест дальше со сдвигом, со строки 7 как с "
          "начала вопроса: за весь тест студент увидит 4 сообщения об ошибке и прочтёт целиком 0 вопросов из 1."_s},
         1},
        {"question cut short by the end of the file",
         [=](const QString &h) { return write(h + u"/128"_s, testFile(TestLines.mid(0, 16))); },
         {u"htdoc/128:11:1: ошибка: Вопрос обрывается концом файла: в нём 6 строк из 9, и на нём студент увидит сообщение "
          "«'' is not a valid integer value.»."_s},
         1},
        {"blank line after the last question",
         [=](const QString &h) { return write(h + u"/128"_s, testFile(TestLines + QStringList{QString()})); },
         {u"htdoc/128:20:1: ошибка: Пустая строка после последнего вопроса читается как начало ещё одного вопроса: в конце "
          "теста студент увидит сообщение «'' is not a valid integer value.» вместо результата."_s},
         1},
        {"no answer scores",
         [=](const QString &h) { return write(h + u"/128"_s, withTestLine(17, u"0"_s)); },
         {u"htdoc/128:11:1: замечание: Ни один ответ этого вопроса не приносит балла."_s},
         0},
        {"two answers score",
         [=](const QString &h) { return write(h + u"/128"_s, withTestLine(4, u"$1"_s)); },
         {u"htdoc/128:2:1: замечание: Балл приносят несколько ответов (1, 2), а выбрать можно только один."_s},
         0},
        {"test file saved in UTF-8",
         [=](const QString &h) { return write(h + u"/128"_s, (TestLines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8()); },
         {u"htdoc/128:1:1: ошибка: Файл теста записан в UTF-8 (это видно в 11 строках из 19), а программа читает его в "
          "windows-1251: студент увидит вместо русских букв пары вроде «Рџ». Сохраните файл в windows-1251."_s},
         1},
        {"test file in UTF-16",
         [=](const QString &h) { return write(h + u"/128"_s, utf16(TestLines, true)); },
         {u"htdoc/128:1:1: ошибка: Файл теста записан в UTF-16LE, а программа читает его в windows-1251, по одному байту на "
          "букву: студент увидит в заголовке и вопросах бессмыслицу, а на первой строке оценки — сообщение об ошибке. "
          "Сохраните файл в windows-1251."_s},
         1},
        {"test file in UTF-16 without a byte-order mark",
         [=](const QString &h) { return write(h + u"/128"_s, utf16(TestLines, false)); },
         {u"htdoc/128:1:1: ошибка: Файл теста записан в UTF-16LE, а программа читает его в windows-1251, по одному байту на "
          "букву: студент увидит в заголовке и вопросах бессмыслицу, а на первой строке оценки — сообщение об ошибке. "
          "Сохраните файл в windows-1251."_s},
         1},
        {"test file in Windows-1251 behind a UTF-8 byte-order mark",
         [=](const QString &h) { return write(h + u"/128"_s, "\xEF\xBB\xBF" + testFile(TestLines)); },
         {u"htdoc/128:1:1: ошибка: Файл теста записан в windows-1251, но начинается меткой порядка байтов UTF-8, а программа "
          "читает его в windows-1251 и метки не знает: в заголовке главного окна студент увидит перед названием «п»ї». "
          "Сохраните файл в windows-1251 без метки (BOM)."_s},
         1},
        {"test file in UTF-8 behind a byte-order mark",
         [=](const QString &h) { return write(h + u"/128"_s, "\xEF\xBB\xBF" + (TestLines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8()); },
         {u"htdoc/128:1:1: ошибка: Файл теста записан в UTF-8 с меткой порядка байтов, а программа читает его в windows-1251 "
          "и метки не знает: в заголовке главного окна студент увидит перед названием «п»ї», а вместо русских букв — пары "
          "вроде «Рџ». Сохраните файл в windows-1251 без метки (BOM)."_s},
         1},
        {"Ctrl+Z before a question",
         [=](const QString &h) { return write(h + u"/128"_s, withEndMarkBeforeQuestion2()); },
         {u"htdoc/128:11:1: ошибка: Знак конца файла (Ctrl+Z, байт 26) посреди теста: программа дальше не читает, и студент "
          "не увидит 1 вопрос после него (9 строк). Удалите этот знак."_s},
         1},
        {"Ctrl+Z after the last question", [=](const QString &h) { return write(h + u"/128"_s, testFile(TestLines) + "\x1a"); }, {}, 0},
        {"blank line between questions",
         [=](const QString &h) {
             QStringList lines = TestLines;
             lines.insert(10, QString());
             return write(h + u"/128"_s, testFile(lines));
         },
         {u"htdoc/128:11:1: ошибка: Пустая строка между вопросами: программа начинает с неё новый вопрос, и все следующие "
          "вопросы сдвигаются на строку; за весь тест студент увидит 2 сообщения об ошибке, первое — «'Зелёного' is not a "
          "valid integer value.». Удалите эту строку."_s},
         1},
        {"title line missing",
         [=](const QString &h) { return write(h + u"/128"_s, testFile(TestLines.mid(1))); },
         {u"htdoc/128:1:1: ошибка: Нет строки заголовка: первая строка «Сколько месяцев в году?» — вопрос, но программа "
          "сделает её заголовком главного окна, и каждый вопрос сдвинется на строку; за весь тест студент увидит 3 сообщения "
          "об ошибке, первое — «'Двенадцать' is not a valid integer value.». Вставьте перед ней строку с названием теста."_s},
         1},
        {"test file no student may read",
         [=](const QString &h) { return withMode(h + u"/128"_s, QFile::WriteOwner); },
         {u"htdoc/128: ошибка: Права доступа файла теста (права -w-------, владелец %owner%) не дают студенту его прочесть: по "
          "команде «Тест» он увидит сообщение «Ошибка обращения к файлу теста: @/128», и тест не начнётся."_s},
         1},
        {"page a PDF of plain text",
         [=](const QString &h) { return write(h + u"/17"_s, "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n%%EOF\n"); },
         {u"htdoc/17: ошибка: Это не страница, а документ другого вида (application/pdf): программа покажет его как простой "
          "текст, и студент увидит его исходный код, «%PDF-1.4…»."_s},
         1},
        {"page no student may read",
         [=](const QString &h) { return withMode(h + u"/18"_s, QFile::WriteOwner); },
         {u"htdoc/18: ошибка: Права доступа файла страницы пункта 17 содержания «%17%» "
          "(права -w-------, владелец %owner%) не дают студенту его прочесть: студент увидит страницу ошибки."_s},
         1},
        {"links with backslashes",
         [=](const QString &h) {
             return write(h + u"/19"_s, page(u"19"_s, u"<img src=\".\\emblem.png\">\n<a href=\"..\\htdoc\\2\">дальше</a>"_s));
         },
         {u"htdoc/19:4:6: замечание: Картинка «.\\emblem.png» записана с обратной косой чертой: программа поймёт её как "
          "«./emblem.png», но надёжнее писать «/», как в адресах."_s,
          u"htdoc/19:5:4: замечание: Ссылка «..\\htdoc\\2» записана с обратной косой чертой: программа поймёт её как "
          "«../htdoc/2», но надёжнее писать «/», как в адресах."_s},
         0},
        {"page renamed with an extension that pages link to",
         [=](const QString &h) {
             // The two links to the renamed page are not reported one by one. They are gathered in
             // the finding about the missing page, with their places: 21:4:4, and 22:5:4 since a
             // line break precedes the second link. The renamed file is offered as the likely one
             // and gets no note of its own.
             return QFile::rename(h + u"/20"_s, h + u"/20.html"_s) && write(h + u"/21"_s, page(u"21"_s, u"<a href=\"20\">назад</a>"_s))
                 && write(h + u"/22"_s, page(u"22"_s, u"<p>\n<a href=\"20\">к теме</a>"_s));
         },
         {u"htdoc/20: ошибка: Нет файла страницы пункта 19 содержания «%19%»: студент увидит страницу ошибки. Ссылок на него: 2 "
          "(21:4:4, 22:5:4). Есть файл «20.html»: имя отличается расширением, а программа ищет файл точно по имени «20»; "
          "переименуйте файл или поправьте ссылку."_s},
         1},
        {"picture named in another letter case",
         [=](const QString &h) {
             // Two pages ask for the same missing picture, and one error is expected, at the first
             // place, with both places listed in it. The temporary folder has to be on a file
             // system that tells letter cases apart, or the picture would be found.
             return write(h + u"/23"_s, page(u"23"_s, u"<img src=\"Emblem.png\">"_s))
                 && write(h + u"/24"_s, page(u"24"_s, u"<img src=\"Emblem.png\">"_s));
         },
         {u"htdoc/23:4:6: ошибка: Картинка «Emblem.png» ведёт к файлу, которого нет: студент увидит пустое место. Всего ссылок "
          "на этот файл: 2 (23:4:6, 24:4:6). Есть файл «emblem.png»: имена различаются только большими и малыми буквами, а "
          "программа их различает."_s},
         1},
        {"video, sound, objects and style pictures missing",
         [=](const QString &h) {
             return write(h + u"/25"_s,
                          page(u"25"_s,
                               u"<style>\nbody { background: url(paper.png) }\n</style>\n"
                               "<video src=\"film.mp4\" poster='frame.jpg'><source src=\"film.webm\"><track src=\"film.vtt\"></video>\n"
                               "<audio src=\"song.ogg\"></audio> <object data=\"map.svg\"></object> <embed src=\"chart.svg\">\n"
                               "<div style=\"background-image: url('tile.png')\">ok <img src=\"emblem.png\"></div>"_s));
         },
         {u"htdoc/25:5:20: ошибка: Файл стиля url(...) «paper.png» ведёт к файлу, которого нет: студент увидит пустое место."_s,
          u"htdoc/25:7:8: ошибка: Видео «film.mp4» ведёт к файлу, которого нет: студент увидит пустое место."_s,
          u"htdoc/25:7:23: ошибка: Видео «frame.jpg» ведёт к файлу, которого нет: студент увидит пустое место."_s,
          u"htdoc/25:7:50: ошибка: Источник видео или звука (<source>) «film.webm» ведёт к файлу, которого нет: студент "
          "увидит пустое место."_s,
          u"htdoc/25:7:73: ошибка: Дорожка субтитров (<track>) «film.vtt» ведёт к файлу, которого нет: студент увидит пустое "
          "место."_s,
          u"htdoc/25:8:8: ошибка: Звук «song.ogg» ведёт к файлу, которого нет: студент увидит пустое место."_s,
          u"htdoc/25:8:40: ошибка: Вложенный объект (<object>) «map.svg» ведёт к файлу, которого нет: студент увидит пустое "
          "место."_s,
          u"htdoc/25:8:72: ошибка: Вложение (<embed>) «chart.svg» ведёт к файлу, которого нет: студент увидит пустое место."_s,
          u"htdoc/25:9:31: ошибка: Файл стиля url(...) «tile.png» ведёт к файлу, которого нет: студент увидит пустое место."_s},
         1},
        {"picture missing from a style sheet",
         [=](const QString &h) {
             // The error belongs to the sheet, at its own line and column, and not to page 26,
             // which only leads there. Two blanks, `background:` and one more blank take 14
             // characters, so `url(` is at 3:15.
             return write(h + u"/26"_s, page(u"26"_s, u"<link rel=\"stylesheet\" href=\"look.css\">"_s))
                 && write(h + u"/look.css"_s, "body {\n  color: black;\n  background: url(\"paper.png\");\n}\n");
         },
         {u"htdoc/look.css:3:15: ошибка: Файл стиля url(...) «paper.png» ведёт к файлу, которого нет: студент увидит пустое "
          "место."_s},
         1},
        {"page with carriage returns alone as line ends",
         [=](const QString &h) { return write(h + u"/27"_s, page(u"27"_s, u"<p>\r<img src=\"gone.png\">"_s).replace('\n', '\r')); },
         {u"htdoc/27:5:6: ошибка: Картинка «gone.png» ведёт к файлу, которого нет: студент увидит пустое место."_s},
         1},
        {"test title empty",
         [=](const QString &h) { return write(h + u"/128"_s, withTestLine(1, QString())); },
         {u"htdoc/128:1:1: замечание: Заголовок теста пуст: главное окно останется без заголовка."_s},
         0},
        {"start-up melody missing",
         [=](const QString &h) { return QFile::remove(h + u"/129.mp3"_s); },
         {u"htdoc/129.mp3: ошибка: Мелодия не откроется: при запуске программы студент увидит сообщение «Cannot open "
          "@/129.mp3: file not found.», и музыки не будет."_s},
         1},
        {"melody a folder",
         [=](const QString &h) { return QFile::remove(h + u"/131.mp3"_s) && QDir(h).mkdir(u"131.mp3"_s); },
         {u"htdoc/131.mp3: ошибка: Мелодия не откроется: при выборе этой мелодии студент увидит сообщение «Cannot open "
          "@/131.mp3: not a file.», и музыки не будет."_s},
         1},
        {"melody not audio",
         [=](const QString &h) {
             // QFile::copy() does not overwrite, so the good melody has to be removed first;
             // otherwise the copy fails and the case stops during its setup.
             return QFile::remove(h + u"/132.mp3"_s) && QFile::copy(Fixtures + u"/not-audio.mp3"_s, h + u"/132.mp3"_s);
         },
         {u"htdoc/132.mp3: ошибка: Это не звук MPEG, а текст: программа играет только звук MPEG (MP3), и при выборе этой "
          "мелодии студент увидит окно с сообщением об ошибке звука, а музыки не будет. Сохраните мелодию в MP3."_s},
         1},
        {"melody corrupt after its first kilobyte",
         [=](const QString &h) {
             QByteArray mp3 = readAll(Fixtures + u"/long.mp3"_s);
             // The first 1024 bytes stay, with the header that claims 0:08, and everything after
             // them is overwritten. The bytes follow from their position, 128 at 1024 and 93 at
             // 1025, so each run damages the file in the same way and the expected 0:00 does not
             // vary.
             for (qsizetype i = 1024; i < mp3.size(); ++i)
                 mp3[i] = char((i * 7919) >> 3);
             // An empty array means that the fixture could not be read; the case then fails in its
             // setup and does not test an empty melody.
             return !mp3.isEmpty() && write(h + u"/133.mp3"_s, mp3);
         },
         {u"htdoc/133.mp3: ошибка: Декодируется только 0:00 из 0:08, которые называет его заголовок (кадр Xing/Info): дальше "
          "файл оборван или повреждён, и мелодия будет начинаться заново после 0:00."_s},
         1},
        {"melody a picture",
         [=](const QString &h) {
             // A complete picture from the source tree, not the eight bytes that makeContent()
             // writes. The leading u"" turns the joined literal, whose middle part is a plain
             // macro, into the UTF-16 literal that _s needs for a QString.
             return QFile::remove(h + u"/134.mp3"_s) && QFile::copy(u"" VELORIS_SOURCE_DIR "/htdoc/emblem.png"_s, h + u"/134.mp3"_s);
         },
         {u"htdoc/134.mp3: ошибка: Это не звук MPEG, а картинка: программа играет только звук MPEG (MP3), и при выборе этой "
          "мелодии студент увидит окно с сообщением об ошибке звука, а музыки не будет. Сохраните мелодию в MP3."_s},
         1},
        {"melody a web page",
         [=](const QString &h) { return write(h + u"/131.mp3"_s, page(u"Мелодия"_s)); },
         {u"htdoc/131.mp3: ошибка: Это не звук MPEG, а страница HTML: программа играет только звук MPEG (MP3), и при выборе "
          "этой мелодии студент увидит окно с сообщением об ошибке звука, а музыки не будет. Сохраните мелодию в MP3."_s},
         1},
        {"start-up melody a playlist",
         [=](const QString &h) { return write(h + u"/129.mp3"_s, "#EXTM3U\n#EXTINF:76,Аврелин\nmelodies/129.mp3\n"); },
         {u"htdoc/129.mp3: ошибка: Это не звук MPEG, а список воспроизведения: программа играет только звук MPEG (MP3), и при "
          "запуске программы студент увидит окно с сообщением об ошибке звука, а музыки не будет. Сохраните мелодию в MP3."_s},
         1},
        {"melody cut short",
         [=](const QString &h) { return write(h + u"/133.mp3"_s, readAll(Fixtures + u"/long.mp3"_s).first(30000)); },
         {u"htdoc/133.mp3: ошибка: Декодируется только 0:04 из 0:08, которые называет его заголовок (кадр Xing/Info): дальше "
          "файл оборван или повреждён, и мелодия будет начинаться заново после 0:04."_s},
         1},
        {"melody no student may read",
         [=](const QString &h) { return withMode(h + u"/134.mp3"_s, QFile::WriteOwner); },
         {u"htdoc/134.mp3: ошибка: Мелодия не откроется: её права доступа (права -w-------, владелец %owner%) не дают студенту "
          "прочесть файл; при выборе этой мелодии он увидит сообщение «Cannot play @/134.mp3: permission denied.», и музыки "
          "не будет."_s},
         1},
        {"slide show missing",
         [=](const QString &h) { return QFile::remove(h + u"/19.pps"_s); },
         {u"htdoc/19.pps: ошибка: Нет презентации темы «Право внешних снощений»: по кнопке «Просмотр» ничего не "
          "откроется."_s},
         1},
        {"slide show leads outside by a symbolic link",
         [=](const QString &h) {
             // The link leads to a file that exists and is not empty, which leaves its place
             // outside the folder as the only reason for the error.
             return write(h + u"/../entry.desktop"_s, "[Desktop Entry]\n") && QFile::remove(h + u"/5.pps"_s)
                 && QFile::link(h + u"/../entry.desktop"_s, h + u"/5.pps"_s);
         },
         {u"htdoc/5.pps: ошибка: Презентация темы «Источники права международных договоров» ведёт за пределы папки "
          "пособия: по кнопке «Просмотр» ничего не откроется."_s},
         1},
        {"slide show empty",
         [=](const QString &h) { return write(h + u"/31.pps"_s, {}); },
         {u"htdoc/31.pps: ошибка: Презентация темы «Экологическое право» пуста: программа показа её не откроет."_s},
         1},
        {"file nothing reaches",
         [=](const QString &h) { return write(h + u"/127"_s, page(u"Черновик"_s)); },
         {u"htdoc/127: замечание: Ни пункт содержания, ни страница, ни меню программы не ведут к этому файлу: студент его "
          "не увидит."_s},
         0},
        {"very large file",
         [=](const QString &h) {
             // Opened for reading and writing so that the content is kept, then stretched to 65 ×
             // 1024 × 1024 bytes without writing them. The message counts in the same units and
             // says 65 МБ.
             QFile slides(h + u"/2.pps"_s);
             return slides.open(QIODevice::ReadWrite) && slides.resize(65 * 1024 * 1024);
         },
         {u"htdoc/2.pps: замечание: Очень большой файл (65 МБ): он долго загружается и утяжеляет пакет."_s},
         0},
    };
}

} // namespace

// Every test makes its content in a temporary folder of its own and runs the checker there as a
// separate process. Nothing is shared between tests, so they can run alone or in any order. The
// usual path is makeContent(), one change, check(), then findings() and the exit code.
class TestChecker : public QObject
{
    Q_OBJECT

private slots:
    void cleanFolder_passesWithWhatItMeasured()
    {
        QTemporaryDir dir;
        QVERIFY(makeContent(dir.filePath(QStringLiteral("htdoc"))));
        const Run run = check(dir.path(), {QStringLiteral("htdoc")});
        // The whole output is compared, so any stray finding on a clean folder fails here first.
        // That matters to the other tests, which take each finding for the work of their own
        // mistake. The 2 questions are the 18 lines after the title, nine for each.
        QCOMPARE(run.out, QStringList({QStringLiteral("htdoc/128:1:1: сведения: Тест «Пробный тест»: 2 вопроса."),
                                       QStringLiteral("htdoc/129.mp3: сведения: Мелодия длится 0:01."),
                                       QStringLiteral("htdoc/131.mp3: сведения: Мелодия длится 0:01."),
                                       QStringLiteral("htdoc/132.mp3: сведения: Мелодия длится 0:01."),
                                       QStringLiteral("htdoc/133.mp3: сведения: Мелодия длится 0:01."),
                                       QStringLiteral("htdoc/134.mp3: сведения: Мелодия длится 0:01."), summary(0, 0)}));
        QCOMPARE(run.exitCode, 0);
        // The error channel must stay empty when the folder could be checked; it is kept for runs
        // that cannot take place.
        QCOMPARE(run.err, QString());
    }

    void oneMistake_isNamedWithItsFileAndLine_data()
    {
        // The table carries the index alone, as a case holds a function and a test column takes
        // registered types only. The test builds the list again and takes the same place in it.
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }

    // Compares all errors and notes, not just the expected one, so a mistake that sets off an
    // extra finding fails too. Information lines are left out, since many mistakes change them:
    // without a test file, for instance, there is nothing to say about its questions.
    void oneMistake_isNamedWithItsFileAndLine()
    {
        QFETCH(int, index);
        // Copied out of the list, which is a temporary and gone after this statement.
        const Case mistake = cases().at(index);
        QTemporaryDir dir;
        const QString htdoc = dir.filePath(QStringLiteral("htdoc"));
        QVERIFY(makeContent(htdoc));
        QVERIFY(mistake.mistake(htdoc));
        const Run run = check(dir.path(), {QStringLiteral("htdoc")});
        QStringList expected = mistake.expected;
        // The files were made by the same process as the folder, so the folder's owner stands for
        // theirs.
        expected.replaceInStrings(QStringLiteral("%owner%"), QFileInfo(htdoc).owner());
        // In "%%1%" the first percent sign is plain text and %1 is the place to fill, so 17 gives
        // "%17%". The captions are taken from the program's own table of contents: items 17 and 19
        // belong to pages 18 and 20. The inner index hides that of the row, which is no longer
        // needed.
        for (int index : {17, 19})
            expected.replaceInStrings(QStringLiteral("%%1%").arg(index), TableOfContents::caption(index));
        // The checker was given the relative "htdoc", yet the program's own messages quote the
        // full path, so both kinds of path occur in one line.
        expected.replaceInStrings(QStringLiteral("@"), htdoc);
        const QStringList actual = findings(run.out);
        // QCOMPARE names only the first difference of two lists; the full output is printed
        // beforehand to show what the checker really said.
        if (actual != expected)
            qInfo().noquote() << "the checker said:" << actual.join(QLatin1Char('\n'));
        QCOMPARE(actual, expected);
        // The expected lines are errors or notes and nothing else, so what is not an error counts
        // as a note. The summary line is thereby checked without listing its numbers in every
        // case.
        const auto errors = std::count_if(expected.begin(), expected.end(),
                                          [](const QString &line) { return line.contains(QStringLiteral(": ошибка: ")); });
        QCOMPARE(run.out.last(), summary(int(errors), int(expected.size() - errors)));
        QCOMPARE(run.exitCode, mistake.exitCode);
    }

    // A remark about the computer must not look like a fault of the content: no finding, no change
    // to the counts, exit code 0.
    void desktopWithoutSlideShowApplication_getsANote()
    {
        QTemporaryDir dir;
        QVERIFY(makeContent(dir.filePath(QStringLiteral("htdoc"))));
        const Run run = check(dir.path(), {QStringLiteral("htdoc")}, false);
        // Apart from the findings, against no file, and not counted.
        QCOMPARE(findings(run.out), QStringList());
        // The last three lines are the heading, the one remark, indented by two blanks, and the
        // summary. Blank lines between them are already gone.
        QCOMPARE(run.out.mid(run.out.size() - 3),
                 QStringList({QStringLiteral("О компьютере, на котором идёт проверка (не о пособии):"),
                              QStringLiteral("  На этом компьютере нет программы для презентаций (application/vnd.ms-powerpoint): "
                                             "проверить, как они откроются, здесь нельзя. У студента такая программа должна "
                                             "быть, например LibreOffice Impress."),
                              summary(0, 0)}));
        QCOMPARE(run.exitCode, 0);
        // The same folder and desktop as before, so the option alone can be what makes the remark
        // disappear.
        const Run without = check(dir.path(), {QStringLiteral("--no-machine-checks"), QStringLiteral("htdoc")}, false);
        QVERIFY(!without.out.join(u'\n').contains(QStringLiteral("презентаций")));
        QCOMPARE(without.exitCode, 0);
    }

    // The JSON form holds what the text form says, finding for finding, and passes its schema.
    void jsonFormat_holdsTheTextFindingsAndPassesItsSchema()
    {
        // The folder is checked twice, and the lines of the text form are rebuilt from the JSON
        // and compared one by one. A field that is missing, changed or in another order shows up
        // as a different line.
        QTemporaryDir dir;
        QVERIFY(makeFaultyContent(dir.filePath(QStringLiteral("htdoc"))));
        // Both runs lack the presentation program, so both forms have a remark about the computer
        // to compare.
        const Run text = check(dir.path(), {QStringLiteral("htdoc")}, false);
        const Run json = check(dir.path(), {QStringLiteral("--format=json"), QStringLiteral("htdoc")}, false);
        QCOMPARE(json.exitCode, text.exitCode);
        QCOMPARE(json.exitCode, 1);
        QCOMPARE(schemaErrors(json.out.join(u'\n').toUtf8(), Fixtures + QStringLiteral("/schemas/veloris-check-report.schema.json")),
                 QString());
        const QJsonObject report = jsonOf(json);
        // The severities are fixed English words in JSON and Russian words in the text form; a
        // severity not listed here would leave a gap in the rebuilt line.
        const QHash<QString, QString> words{{QStringLiteral("error"), QStringLiteral("ошибка")},
                                            {QStringLiteral("note"), QStringLiteral("замечание")},
                                            {QStringLiteral("information"), QStringLiteral("сведения")}};
        QStringList lines;
        for (const QJsonValue &value : report.value(QStringLiteral("findings")).toArray()) {
            const QJsonObject finding = value.toObject();
            // The form is path, line, column, severity, message, as in "htdoc/128:10:1: ошибка:
            // ...". For a whole file the line is null, and both numbers are left out.
            QString line = finding.value(QStringLiteral("path")).toString() + u':';
            if (!finding.value(QStringLiteral("line")).isNull())
                line += QStringLiteral("%1:%2:")
                            .arg(finding.value(QStringLiteral("line")).toInt())
                            .arg(finding.value(QStringLiteral("column")).toInt());
            lines.append(line + u' ' + words.value(finding.value(QStringLiteral("severity")).toString()) + QStringLiteral(": ")
                         + finding.value(QStringLiteral("message")).toString());
        }
        const qsizetype machineAt = text.out.indexOf(QStringLiteral("О компьютере, на котором идёт проверка (не о пособии):"));
        // Greater than 0 rules out two things at once: a missing heading, which is -1, and a
        // report without any findings before it.
        QVERIFY(machineAt > 0);
        // Everything before the heading is a finding, information lines included, so the JSON has
        // to hold those too.
        QCOMPARE(lines, text.out.mid(0, machineAt));
        const QJsonArray machine = report.value(QStringLiteral("machine")).toArray();
        QCOMPARE(machine.size(), 1);
        QCOMPARE(QStringLiteral("  ") + machine.first().toObject().value(QStringLiteral("message")).toString(), text.out.at(machineAt + 1));
        QCOMPARE(machine.first().toObject().value(QStringLiteral("code")).toString(), QStringLiteral("machine-no-slide-show-program"));
        // From here on the name hides the function summary(), which is why the call below is
        // written with two colons.
        const QJsonObject summary = report.value(QStringLiteral("summary")).toObject();
        QCOMPARE(text.out.last(),
                 ::summary(summary.value(QStringLiteral("errors")).toInt(), summary.value(QStringLiteral("notes")).toInt()));
        // The report repeats the exit code of the process, for readers who see only the document.
        QCOMPARE(summary.value(QStringLiteral("exitStatus")).toInt(), 1);
    }

    // SARIF: valid by the standard's constraints, each result at its file, line and column under
    // the folder's base, its rule among the tool's, and the remark about the machine at no file.
    void sarifFormat_placesEachResultAndPassesTheSchema()
    {
        QTemporaryDir dir;
        const QString htdoc = dir.filePath(QStringLiteral("htdoc"));
        QVERIFY(makeFaultyContent(htdoc));
        const Run sarif = check(dir.path(), {QStringLiteral("--format=sarif"), QStringLiteral("htdoc")}, false);
        // The JSON run is the yardstick: its content is held to the text form by the test above,
        // so here it is enough to compare SARIF with it, result by result. Both runs see the same
        // folder and desktop.
        const Run json = check(dir.path(), {QStringLiteral("--format=json"), QStringLiteral("htdoc")}, false);
        QCOMPARE(sarif.exitCode, 1);
        QCOMPARE(schemaErrors(sarif.out.join(u'\n').toUtf8(), Fixtures + QStringLiteral("/schemas/sarif-2.1.0-subset.schema.json")),
                 QString());
        const QJsonObject log = jsonOf(sarif);
        QCOMPARE(log.value(QStringLiteral("version")).toString(), QStringLiteral("2.1.0"));
        const QJsonObject run = log.value(QStringLiteral("runs")).toArray().first().toObject();
        // Results name their files relative to this base. The closing slash is needed: without it,
        // resolving a relative address would replace the last folder name and not go into the
        // folder. The path is canonical, with symbolic links resolved, and percent-encoded.
        QCOMPARE(run.value(QStringLiteral("originalUriBaseIds"))
                     .toObject()
                     .value(QStringLiteral("CONTENT"))
                     .toObject()
                     .value(QStringLiteral("uri"))
                     .toString(),
                 QUrl::fromLocalFile(QFileInfo(htdoc).canonicalFilePath() + u'/').toString(QUrl::FullyEncoded));
        const QJsonArray rules = run.value(QStringLiteral("tool"))
                                     .toObject()
                                     .value(QStringLiteral("driver"))
                                     .toObject()
                                     .value(QStringLiteral("rules"))
                                     .toArray();
        const QJsonArray results = run.value(QStringLiteral("results")).toArray();
        const QJsonArray findings = jsonOf(json).value(QStringLiteral("findings")).toArray();
        // Equal sizes first, since the loop pairs the two lists by position.
        QCOMPARE(results.size(), findings.size());
        // The word "note" means different things on the two sides: a note of the checker is a
        // SARIF warning, and only an information line is a SARIF note.
        const QHash<QString, QString> levels{{QStringLiteral("error"), QStringLiteral("error")},
                                             {QStringLiteral("note"), QStringLiteral("warning")},
                                             {QStringLiteral("information"), QStringLiteral("note")}};
        for (qsizetype i = 0; i < results.size(); ++i) {
            const QJsonObject result = results.at(i).toObject();
            const QJsonObject finding = findings.at(i).toObject();
            const QString rule = result.value(QStringLiteral("ruleId")).toString();
            QCOMPARE(rule, finding.value(QStringLiteral("code")).toString());
            // A result names its rule twice, by id and by its place among the tool's rules, and
            // the two must agree.
            QCOMPARE(rules.at(result.value(QStringLiteral("ruleIndex")).toInt()).toObject().value(QStringLiteral("id")).toString(), rule);
            QCOMPARE(result.value(QStringLiteral("level")).toString(), levels.value(finding.value(QStringLiteral("severity")).toString()));
            QCOMPARE(result.value(QStringLiteral("message")).toObject().value(QStringLiteral("text")),
                     finding.value(QStringLiteral("message")));
            const QJsonObject place =
                result.value(QStringLiteral("locations")).toArray().first().toObject().value(QStringLiteral("physicalLocation")).toObject();
            const QJsonObject artifact = place.value(QStringLiteral("artifactLocation")).toObject();
            QCOMPARE(artifact.value(QStringLiteral("uriBaseId")).toString(), QStringLiteral("CONTENT"));
            // Addresses are percent-encoded in SARIF while JSON gives the plain name, so the
            // address is decoded before the comparison.
            QCOMPARE(QUrl::fromPercentEncoding(artifact.value(QStringLiteral("uri")).toString().toUtf8()),
                     finding.value(QStringLiteral("file")).toString());
            const QJsonObject region = place.value(QStringLiteral("region")).toObject();
            // For a finding about a whole file neither side has a number. A null and a missing
            // region both read as 0, so such findings pass this comparison without a special case.
            QCOMPARE(region.value(QStringLiteral("startLine")).toInt(), finding.value(QStringLiteral("line")).toInt());
            QCOMPARE(region.value(QStringLiteral("startColumn")).toInt(), finding.value(QStringLiteral("column")).toInt());
        }
        const QJsonObject invocation = run.value(QStringLiteral("invocations")).toArray().first().toObject();
        QCOMPARE(invocation.value(QStringLiteral("exitCode")).toInt(), 1);
        // The remark about the computer belongs to the run and not to a file, so it stands among
        // the notifications and is not one of the results counted above.
        const QJsonArray notifications = invocation.value(QStringLiteral("toolExecutionNotifications")).toArray();
        QCOMPARE(notifications.size(), 1);
        QCOMPARE(notifications.first().toObject().value(QStringLiteral("descriptor")).toObject().value(QStringLiteral("id")).toString(),
                 QStringLiteral("machine-no-slide-show-program"));
    }

    // Lines the gcc problem matcher of editors takes apart: file, line, column, severity, text.
    void gccFormat_givesLinesEditorsProblemMatchersRead()
    {
        QTemporaryDir dir;
        QVERIFY(makeFaultyContent(dir.filePath(QStringLiteral("htdoc"))));
        // Run with the presentation program in place, so no remark about the computer stands among
        // the lines that have to match the patterns.
        const Run run = check(dir.path(), {QStringLiteral("--format=gcc"), QStringLiteral("htdoc")});
        QCOMPARE(run.exitCode, 1);
        // For "htdoc/128:10:1: error: ... [test-score]" the groups are the file, 10, 1, error, the
        // message and test-score. The severities are gcc's words: a note of the checker appears as
        // warning, an information line as note.
        static const QRegularExpression matcher(QStringLiteral(R"(^(.*?):(\d+):(\d+): (error|warning|note): (.*) \[([a-z0-9-]+)\]$)"));
        // Findings about a whole file have no position, and they must still keep to the same form
        // without the two numbers.
        static const QRegularExpression wholeFile(QStringLiteral(R"(^(.*?): (error|warning|note): (.*) \[([a-z0-9-]+)\]$)"));
        QStringList seen;
        // All lines but the last, which is the summary and not a finding.
        for (const QString &line : run.out.mid(0, run.out.size() - 1)) {
            const QRegularExpressionMatch match = matcher.match(line);
            QVERIFY2(match.hasMatch() || wholeFile.match(line).hasMatch(), qPrintable(line));
            // Only lines with a position are collected, shortened to place, severity and code, so
            // that the checks below do not depend on the wording of the messages.
            if (match.hasMatch())
                seen << match.captured(1) + u':' + match.captured(2) + u':' + match.captured(3) + u' ' + match.captured(4) + u' '
                            + match.captured(6);
        }
        QVERIFY2(seen.contains(QStringLiteral("htdoc/128:10:1 error test-score")), qPrintable(seen.join(u'\n')));
        QVERIFY2(seen.contains(QStringLiteral("htdoc/128:1:1 note test-summary")), qPrintable(seen.join(u'\n')));
        QVERIFY(run.out.contains(QStringLiteral("htdoc/126: error: Нет файла страницы пункта 125 содержания «%1»: студент увидит "
                                                "страницу ошибки. [page-missing]")
                                     .arg(TableOfContents::caption(125))));
        QVERIFY(run.out.contains(QStringLiteral("htdoc/6: warning: Страница не называет своей кодировки: программа прочтёт её как "
                                                "windows-1251, угадав по началу файла; назовите кодировку в <meta charset>. "
                                                "[page-charset-guessed]")));
    }

    // Every row has the note on page 6; rows with onlyNotes false have the score error as well.
    // Together they show that an option changes what is listed, what fails, or both.
    void options_chooseWhatIsShownAndWhatFails_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("onlyNotes"); // the folder's one mistake is a note
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("exitCode");
        const QString note = QStringLiteral("htdoc/6: замечание: Страница не называет своей кодировки: программа прочтёт её как "
                                            "windows-1251, угадав по началу файла; назовите кодировку в <meta charset>.");
        const QString error = QStringLiteral("htdoc/128:10:1: ошибка: Строка оценки ответа не целое число: на вопросе, начатом в "
                                             "строке 2, студент увидит сообщение «'0 ' is not a valid integer value.».");
        QTest::newRow("a note passes") << QStringList{} << true << QStringList{note} << 0;
        QTest::newRow("--strict: a note fails") << QStringList{QStringLiteral("--strict")} << true << QStringList{note} << 1;
        // The folder holds both mistakes, and the note must be missing from the list.
        QTest::newRow("--errors-only") << QStringList{QStringLiteral("--errors-only")} << false << QStringList{error} << 1;
        // --strict makes shown notes fail the run. With --errors-only none is shown, so there is
        // nothing to fail and the exit code is 0.
        QTest::newRow("--errors-only --strict: notes unseen do not fail")
            << QStringList{QStringLiteral("--errors-only"), QStringLiteral("--strict")} << true << QStringList{} << 0;
    }

    void options_chooseWhatIsShownAndWhatFails()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, onlyNotes);
        QFETCH(QStringList, expected);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString htdoc = dir.filePath(QStringLiteral("htdoc"));
        QVERIFY(makeContent(htdoc));
        // The page without its charset is written for every row, and only the score error depends
        // on the row.
        QVERIFY(write(htdoc + QStringLiteral("/6"), cp1251(QStringLiteral("<html><body><h1>Право</h1></body></html>"))));
        if (!onlyNotes)
            QVERIFY(write(htdoc + QStringLiteral("/128"), withTestLine(10, QStringLiteral("0 "))));
        // The folder is appended to this row's own copy of the arguments; the options stay in it
        // and can still be asked for below.
        const Run run = check(dir.path(), args << QStringLiteral("htdoc"));
        QCOMPARE(findings(run.out), expected);
        if (args.contains(QStringLiteral("--errors-only"))) {
            // One line for each error and the summary: with --errors-only the information about
            // test and melodies has to go as well as the notes.
            QCOMPARE(run.out.size(), expected.size() + 1);
            QVERIFY(!run.out.join(u'\n').contains(QStringLiteral("сведения")));
        }
        QCOMPARE(run.exitCode, exitCode);
    }

    // Without decoding the melodies, a missing one is still named; a damaged one is not looked into.
    void noMelodies_skipsTheDecodingOnly()
    {
        QTemporaryDir dir;
        const QString htdoc = dir.filePath(QStringLiteral("htdoc"));
        QVERIFY(makeContent(htdoc));
        // Two melodies are spoiled in different ways: one is gone, which shows without decoding,
        // and one is cut to its first 30000 bytes, which only decoding reveals. The table of cases
        // expects an error for the second; here it must not appear.
        QVERIFY(QFile::remove(htdoc + QStringLiteral("/129.mp3")));
        QVERIFY(write(htdoc + QStringLiteral("/133.mp3"), readAll(Fixtures + QStringLiteral("/long.mp3")).first(30000)));
        const Run run = check(dir.path(), {QStringLiteral("--no-melodies"), QStringLiteral("htdoc")});
        QCOMPARE(findings(run.out),
                 QStringList{QStringLiteral("htdoc/129.mp3: ошибка: Мелодия не откроется: при запуске программы студент увидит "
                                            "сообщение «Cannot open %1/129.mp3: file not found.», и музыки не будет.")
                                 .arg(htdoc)});
        // The length is measured by decoding, so for the good melodies, too, no length may be
        // printed.
        QVERIFY(!run.out.join(u'\n').contains(QStringLiteral("Мелодия длится")));
        QCOMPARE(run.exitCode, 1);
    }

    // Every code a finding carries is listed once, with its severity and what it means.
    void listChecks_namesEveryCodeOnce()
    {
        QTemporaryDir dir;
        // No content folder exists yet at this point, so the list has to come without one.
        const Run list = check(dir.path(), {QStringLiteral("--list-checks")});
        QCOMPARE(list.exitCode, 0);
        QSet<QString> codes;
        for (const QString &line : list.out) {
            // A line is the code, the severity and the meaning, parted by tabs; exactly three
            // fields also means that no meaning contains a tab.
            const QStringList fields = line.split(u'\t');
            QCOMPARE(fields.size(), 3);
            // Checked before the code is inserted, so a second line with the same code fails and
            // is named.
            QVERIFY2(!codes.contains(fields[0]), qPrintable(fields[0]));
            codes.insert(fields[0]);
            QVERIFY(QStringList({QStringLiteral("ошибка"), QStringLiteral("замечание"), QStringLiteral("сведения")}).contains(fields[1]));
            QVERIFY(!fields[2].isEmpty());
        }
        const QString htdoc = dir.filePath(QStringLiteral("htdoc"));
        QVERIFY(makeFaultyContent(htdoc));
        const Run json = check(dir.path(), {QStringLiteral("--format=json"), QStringLiteral("htdoc")}, false);
        const QJsonObject report = jsonOf(json);
        // Findings and remarks about the computer are separate lists in the report but share one
        // list of codes, so each code met in either has to be known from the run above.
        for (const QString &key : {QStringLiteral("findings"), QStringLiteral("machine")}) {
            for (const QJsonValue &finding : report.value(key).toArray())
                QVERIFY2(codes.contains(finding.toObject().value(QStringLiteral("code")).toString()),
                         qPrintable(finding.toObject().value(QStringLiteral("code")).toString()));
        }
    }

    void withoutFolder_checksHtdocUnderTheCurrentFolder()
    {
        QTemporaryDir dir;
        QVERIFY(makeContent(dir.filePath(QStringLiteral("htdoc"))));
        // Page 2 is the page that page 1 links to, so the missing page is reported together with
        // the place of that link, 1:4:7. The broken link does not become a second finding.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("htdoc/2"))));
        // No argument at all, only the working directory, which check() sets to the folder above
        // htdoc.
        const Run run = check(dir.path(), {});
        QCOMPARE(findings(run.out),
                 QStringList{QStringLiteral("htdoc/2: ошибка: Нет файла страницы пункта 1 содержания «Методические рекомендации "
                                            "по изучению дисциплины»: студент увидит страницу ошибки. Ссылок на него: 1 "
                                            "(1:4:7).")});
        QCOMPARE(run.exitCode, 1);
    }

    void folderGivenWithATrailingSlash_keepsItsPathAsGiven()
    {
        QTemporaryDir dir;
        // A full path with a blank and Russian letters in it; makeContent() creates both levels.
        const QString htdoc = dir.filePath(QStringLiteral("Книга с пробелом/htdoc"));
        QVERIFY(makeContent(htdoc));
        QVERIFY(QFile::remove(htdoc + QStringLiteral("/130")));
        // The slash at the end must not be doubled in the findings, and the path stays the full
        // one, where other tests see the short "htdoc" they passed.
        const Run run = check(dir.path(), {htdoc + QLatin1Char('/')});
        QCOMPARE(findings(run.out),
                 QStringList{htdoc + QStringLiteral("/130: ошибка: Нет файла руководства пользователя: студент увидит страницу ошибки.")});
        QCOMPARE(run.exitCode, 1);
    }

    // Each row is a reason for which there is nothing to check. Neither of the two folders in the
    // last row exists, but the surplus argument is refused before anyone looks for them.
    void folderThatCannotBeChecked_exitsWith2AndSaysWhy_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such folder") << QStringList{QStringLiteral("nowhere")}
                                        << QStringLiteral("veloris-check: нет папки «nowhere»: проверять нечего.\n");
        QTest::newRow("a file") << QStringList{QStringLiteral("file")}
                                << QStringLiteral("veloris-check: «file» не папка: проверять нечего.\n");
        QTest::newRow("no htdoc here") << QStringList{} << QStringLiteral("veloris-check: нет папки «htdoc»: проверять нечего.\n");
        QTest::newRow("two folders") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                     << QStringLiteral("veloris-check: непонятные аргументы. Использование: veloris-check "
                                                       "[ПАПКА]; подробнее: veloris-check --help\n");
    }

    void folderThatCannotBeChecked_exitsWith2AndSaysWhy()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The plain file is there in every row, though only one row names it; the folder otherwise
        // has no htdoc, which the row without arguments needs.
        QVERIFY(write(dir.filePath(QStringLiteral("file")), "x"));
        const Run run = check(dir.path(), args);
        QCOMPARE(run.err, message);
        // The reason goes to the error channel and nothing to the output, so a reader of the
        // output does not take it for a finding. Exit code 2 keeps "could not check" apart from 1,
        // "found errors".
        QCOMPARE(run.out, QStringList());
        QCOMPARE(run.exitCode, 2);
    }

    void help_saysWhatItChecks()
    {
        QTemporaryDir dir;
        const Run run = check(dir.path(), {QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        // Comes before first(), which must not be called on an empty list.
        QVERIFY(!run.out.isEmpty());
        QCOMPARE(run.out.first(), QStringLiteral("Использование: veloris-check [ПАПКА]"));
        // The topics are searched for in the whole text, so their order and the line breaks in the
        // help may change. They are UTF-8 bytes in the source and are converted for the search; a
        // missing one is named in the failure.
        for (const char *topic : {"страницы", "ссылки", "файл теста (128)", "мелодии", "презентации", "очень большие файлы", "Код выхода"})
            QVERIFY2(run.out.join(u'\n').contains(QString::fromUtf8(topic)), topic);
    }
};

// No windows are opened here, so a main without a graphical application is enough and the tests
// run where there is no display.
QTEST_GUILESS_MAIN(TestChecker)
#include "tst_checker.moc"
