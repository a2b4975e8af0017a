// veloris-check: checks a content folder for publishers, by the program's own rules.

#include "checker/contentchecker.h"
#include "checker/report.h"
#include "content/contentfiles.h"
#include "content/contentpath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The exit codes at the end must agree with Report: 0 and 1 come from exitStatus, 2 from
// CannotCheck. Page numbers, melody names and the slide show count are literal text as well, so a
// change in what is checked has to be repeated here by hand.
const QString Help = QStringLiteral(
    "Использование: veloris-check [ПАПКА]\n"
    "\n"
    "Проверяет папку содержания электронного пособия «Велорис» (ту, что программа называет htdoc)\n"
    "по тем же правилам, по которым её читает программа, и называет всё, на чём споткнётся студент.\n"
    "Без ПАПКИ проверяется htdoc в текущей папке, где её ищет программа.\n"
    "\n"
    "Что проверяется:\n"
    "  страницы 168 пунктов содержания и руководства пользователя (130): есть ли файл, обычный ли он,\n"
    "    примет ли его программа за страницу и в какой кодировке прочтёт;\n"
    "  ссылки, картинки, скрипты, стили и фреймы страниц: ведут ли они к файлам папки; адреса file:,\n"
    "    адреса в сети и ссылки за пределы папки; ссылки из руководства пользователя;\n"
    "  файл теста (128): читается читателем программы; каждая строка оценки, которую программа не\n"
    "    примет, с номером строки и сообщением, которое увидит студент; вопросы, оборванные концом\n"
    "    файла; заголовок и число вопросов; вопросы, где балл не приносит ни один ответ или несколько;\n"
    "    текст, сохранённый в UTF-8 вместо windows-1251;\n"
    "  мелодии 129.mp3, 131.mp3 … 134.mp3: есть ли файл и декодируется ли он до конца через GStreamer,\n"
    "    как при игре; длительность каждой;\n"
    "  презентации 1.pps … 31.pps: есть ли файл; есть ли на этом компьютере программа для них;\n"
    "  файлы, к которым ничто не ведёт, и очень большие файлы.\n"
    "\n"
    "Каждая находка — строка «ПУТЬ:» или «ПУТЬ:СТРОКА:», затем «ошибка», «замечание» или «сведения»\n"
    "и пояснение; в конце итог.\n"
    "\n"
    "Код выхода: 0 — ничто не помешает студенту (замечания возможны), 1 — есть ошибки,\n"
    "2 — папку проверить нельзя.\n");

} // namespace

// Help and the report go to standard output, refusals to standard error, so a saved report holds
// only findings and the summary.
int main(int argc, char *argv[])
{
    // QCoreApplication::arguments() needs this object to exist first; mid(1) below then drops the
    // program's own name.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    // Help wins over whatever else is on the command line, and ends with 0.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << Help;
        return 0;
    }
    // One folder at most, and nothing that starts with a dash, so a mistyped option is not looked
    // up as a folder. A folder with such a name can still be given as ./-name.
    if (args.size() > 1 || (args.size() == 1 && args.first().startsWith(QLatin1Char('-')))) {
        err << QStringLiteral("veloris-check: непонятные аргументы. Использование: veloris-check [ПАПКА]; "
                              "подробнее: veloris-check --help\n");
        return Report::CannotCheck;
    }
    // Without a folder, the one the program itself would read from here.
    const QString given = args.isEmpty() ? QString::fromUtf16(ContentFiles::Folder) : args.first();
    // The checks read from `folder`, while messages and report paths show `given`. The two can
    // differ only when no argument was given.
    const QString folder = args.isEmpty() ? ContentPath(QString()) : given;
    const QFileInfo info(folder);
    QString refusal;
    // The order picks the most telling message, since a missing path is not a directory either. On
    // a directory the execute permission is the right to reach the files inside, so the read
    // permission alone is not enough.
    if (!info.exists())
        refusal = QStringLiteral("нет папки «%1»").arg(given);
    else if (!info.isDir())
        refusal = QStringLiteral("«%1» не папка").arg(given);
    else if (!info.isReadable() || !info.isExecutable())
        refusal = QStringLiteral("папка «%1» не читается").arg(given);
    if (!refusal.isEmpty()) {
        err << QStringLiteral("veloris-check: ") << refusal << QStringLiteral(": проверять нечего.\n");
        return Report::CannotCheck;
    }

    const Report report(given, ContentChecker(folder).run());
    for (const QString &line : report.lines())
        out << line << QLatin1Char('\n');
    out << report.summary() << QLatin1Char('\n');
    return report.exitStatus();
}
