// veloris-check: checks a content folder for publishers, by the program's own rules.

#include "checker/checks.h"
#include "checker/contentchecker.h"
#include "checker/report.h"
#include "content/contentfiles.h"
#include "content/contentpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace Veloris {
namespace {

const QString Usage = QStringLiteral("veloris-check [ПАРАМЕТРЫ] [ПАПКА]");

// Nothing ties this text to the code: an option added to main, or a changed exit status, has to be
// written in here by hand as well.
const QString Help = QStringLiteral("Использование: veloris-check [ПАПКА]\n"
                                    "               veloris-check [ПАРАМЕТРЫ] [ПАПКА]\n"
                                    "\n"
                                    "Проверяет папку содержания электронного пособия «Велорис» (ту, что программа называет htdoc)\n"
                                    "по тем же правилам, по которым её читает программа, и называет всё, на чём споткнётся студент.\n"
                                    "Без ПАПКИ проверяется htdoc в текущей папке, где её ищет программа, а если её там нет —\n"
                                    "содержание, установленное вместе с veloris-check.\n"
                                    "\n"
                                    "Что проверяется:\n"
                                    "  страницы 168 пунктов содержания и руководства пользователя (130): есть ли файл, обычный ли он,\n"
                                    "    даёт ли его прочесть право доступа, примет ли его программа за страницу (не PDF ли это)\n"
                                    "    и в какой кодировке прочтёт;\n"
                                    "  ссылки, картинки, скрипты, стили, фреймы, видео, звук (<video>, <audio>, <source>, <track>),\n"
                                    "    вложения (<object>, <embed>) и url(...) в стилях: ведут ли они к файлам папки; адреса file:,\n"
                                    "    адреса в сети и ссылки за пределы папки; ссылки из руководства пользователя;\n"
                                    "  файл теста (128): читается читателем программы; кодировка (windows-1251, а не UTF-8 или\n"
                                    "    UTF-16, без метки порядка байтов); знак конца файла Ctrl+Z посреди теста; каждая строка\n"
                                    "    оценки, которую программа не примет, с номером строки и сообщением, которое увидит студент;\n"
                                    "    пустая строка между вопросами и пропущенная строка заголовка; вопросы, оборванные концом\n"
                                    "    файла; заголовок и число вопросов; вопросы, где балл не приносит ни один ответ или несколько;\n"
                                    "  мелодии 129.mp3, 131.mp3 … 134.mp3: есть ли файл, звук ли это MPEG и декодируется ли он до\n"
                                    "    конца через GStreamer, как при игре, не короче ли он, чем говорит его заголовок;\n"
                                    "    длительность каждой;\n"
                                    "  презентации 1.pps … 31.pps: есть ли файл; есть ли на этом компьютере программа для них;\n"
                                    "  файлы, к которым ничто не ведёт, и очень большие файлы.\n"
                                    "\n"
                                    "Параметры:\n"
                                    "  --format=text      строки «ПУТЬ:СТРОКА:СТОЛБЕЦ: ошибка: пояснение» и итог (так по умолчанию)\n"
                                    "  --format=gcc       те же строки со словами error, warning, note и кодом проверки в конце,\n"
                                    "                     которые понимают редакторы (VS Code $gcc, Vim, Emacs)\n"
                                    "  --format=json      одним объектом JSON: каждая находка с путём, строкой, столбцом,\n"
                                    "                     важностью, кодом и сообщением\n"
                                    "  --format=sarif     SARIF 2.1.0 для систем анализа кода\n"
                                    "  --errors-only      показывать только ошибки\n"
                                    "  --strict           замечания тоже дают код выхода 1\n"
                                    "  --no-melodies      не декодировать мелодии (только есть ли файл и открывается ли он)\n"
                                    "  --no-machine-checks  не проверять то, что зависит от этого компьютера (программа для\n"
                                    "                     презентаций)\n"
                                    "  --list-checks      перечислить коды проверок\n"
                                    "  -h, --help         эта справка\n"
                                    "\n"
                                    "Каждая находка — строка «ПУТЬ:» или «ПУТЬ:СТРОКА:СТОЛБЕЦ:», затем «ошибка», «замечание» или\n"
                                    "«сведения» и пояснение; то, что относится к этому компьютеру, а не к пособию, — отдельно;\n"
                                    "в конце итог.\n"
                                    "\n"
                                    "Код выхода: 0 — ничто не помешает студенту (замечания возможны), 1 — есть ошибки,\n"
                                    "2 — папку проверить нельзя.\n");

// One check a line, its code, severity and summary parted by tabs, so that a script can split it.
// The three values go into a single arg call, which fills all the places in one pass; with chained
// calls a "%2" inside a value would be taken for a place to fill.
QString listOfChecks()
{
    QString list;
    for (const Checks::Check &check : Checks::all())
        list += QStringLiteral("%1\t%2\t%3\n")
                    .arg(QLatin1String(check.code), Report::severityWord(check.severity), QString::fromUtf8(check.summary));
    return list;
}

// The content installed with the checker: bin/veloris-check beside share/veloris/htdoc.
QString installedContent()
{
    // applicationDirPath needs the QCoreApplication, so this may be called only after main has
    // created it. The macro must expand to a string literal, as it is joined to the slash at
    // compile time.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" VELORIS_BIN_TO_CONTENT_DIR));
}

// The reason goes to the error stream, so a reader of JSON or SARIF on standard output never meets
// it there. The status is returned rather than passed to exit, so that main can leave with "return
// refuse(...)" and its streams are flushed.
int refuse(QTextStream &err, const QString &why)
{
    err << QStringLiteral("veloris-check: ") << why << QLatin1Char('\n');
    return Report::CannotCheck;
}

} // namespace
} // namespace Veloris

// Reads all the arguments first, then settles on a folder, refuses one that cannot be checked, and
// only then runs the check and prints its report. No content is read before the arguments are
// known to be good.
int main(int argc, char *argv[])
{
    using namespace Veloris;
    // Has to exist before arguments() and installedContent() are called, as both ask the
    // application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELORIS_VERSION));
    // Both streams buffer and write out what is left when they are destroyed, at the return from
    // main. Leaving through exit() would skip that and lose the text.
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString badArguments = QStringLiteral("непонятные аргументы. Использование: veloris-check [ПАПКА]; "
                                                "подробнее: veloris-check --help");
    Report::Options reportOptions;
    ContentChecker::Options checkOptions;
    QStringList folders;
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Arguments take effect from left to right. The first that asks for help, asks for the list or
    // is not understood ends the program: "--help --bad" prints the help, "--bad --help" is
    // refused. Of several --format options the last one counts.
    for (const QString &arg : args) {
        if (arg == u"--help" || arg == u"-h") {
            out << Help;
            return 0;
        } else if (arg == u"--list-checks") {
            out << listOfChecks();
            return 0;
        } else if (arg == u"--errors-only") {
            reportOptions.errorsOnly = true;
        } else if (arg == u"--strict") {
            reportOptions.strict = true;
        } else if (arg == u"--no-melodies") {
            checkOptions.decodeMelodies = false;
        } else if (arg == u"--no-machine-checks") {
            checkOptions.machineChecks = false;
        } else if (arg.startsWith(u"--format=")) {
            // 9 is the length of "--format=". An empty value matches no format and is refused like
            // an unknown one.
            const QString format = arg.mid(9);
            if (format == u"text")
                reportOptions.format = Report::Format::Text;
            else if (format == u"gcc")
                reportOptions.format = Report::Format::Gcc;
            else if (format == u"json")
                reportOptions.format = Report::Format::Json;
            else if (format == u"sarif")
                reportOptions.format = Report::Format::Sarif;
            else
                return refuse(err, QStringLiteral("формата «%1» нет; есть text, gcc, json и sarif.").arg(format));
        } else if (arg.startsWith(u'-') && arg != u"-") {
            // A folder whose name begins with a dash would end up here; it can be given as
            // "./-name". A single "-" has no special meaning and is taken as a folder's name.
            return refuse(err, badArguments);
        } else {
            folders.append(arg);
        }
    }
    // Tested after the loop, so that "a b --help" still prints the help.
    if (folders.size() > 1)
        return refuse(err, badArguments);

    // Without a folder, the one the program itself would read from here; failing that, the
    // content installed with the checker.
    QString given = folders.isEmpty() ? QString::fromUtf16(ContentFiles::Folder) : folders.first();
    // Two names are kept from here on: "given" is what the messages and the report show, "folder"
    // is what is opened. They differ only when the user named no folder.
    QString folder = folders.isEmpty() ? ContentPath(QString()) : given;
    // The installed content steps in only when nothing at all stands at the program's own place. A
    // plain file there is not passed over: it stays chosen and is refused below as no folder. A
    // folder the user named is never replaced either.
    if (folders.isEmpty() && !QFileInfo::exists(folder) && QFileInfo(installedContent()).isDir()) {
        given = installedContent();
        folder = given;
    }
    const QFileInfo info(folder);
    // The order of the tests decides the message: a missing path is not a folder either, so
    // existence has to be asked first.  For a folder, the execute permission is the right to open
    // what lies inside; with the read permission alone its names could be listed but no page
    // opened.
    QString refusal;
    if (!info.exists())
        refusal = QStringLiteral("нет папки «%1»").arg(given);
    else if (!info.isDir())
        refusal = QStringLiteral("«%1» не папка").arg(given);
    else if (!info.isReadable() || !info.isExecutable())
        refusal = QStringLiteral("папка «%1» не читается").arg(given);
    if (!refusal.isEmpty())
        return refuse(err, refusal + QStringLiteral(": проверять нечего."));

    // The check runs to its end while the report's arguments are evaluated, so nothing is printed
    // until every finding is in. The report gets the folder both as the user knows it and as a
    // clean absolute path.
    const Report report(given, QDir::cleanPath(info.absoluteFilePath()), ContentChecker(folder, checkOptions).run(), reportOptions);
    out << report.output();
    // The report decides the status, since it depends on the findings and on --strict.
    return report.exitStatus();
}
