/*
 * Keeps one fixed table of the kinds of finding and looks a kind up by its code. The table is
 * built on the first call of all() and lives until the program ends; find() walks that same table
 * and hands back a pointer into it, so callers own nothing and must free nothing. The codes are
 * joined to the findings by text alone: ContentChecker::run, for one, writes "file-unreached" and
 * "file-large" out again with their severity, so a change to a code or severity here must be made
 * there too.
 */
#include "checker/checks.h"

namespace Veloris {

namespace {

using Severity = Finding::Severity;

} // namespace

const QList<Checks::Check> &Checks::all()
{
    // A function's static is initialised once, even when several threads call first. Code and
    // summary are bare pointers to string literals, which outlive the list; text built at run time
    // could not be put here without an owner of its own. The summaries hold Cyrillic in UTF-8 and
    // have to be decoded as such, while the codes keep to ASCII, which find() relies on. Entries
    // stand in groups by the prefix of their code.
    static const QList<Check> checks{
        {"page-missing", Severity::Error, "нет файла страницы, которую открывает программа (со всеми ссылками на него)"},
        {"page-not-regular", Severity::Error, "страница не обычный файл (папка, канал, ссылка за пределы папки)"},
        {"page-unreadable", Severity::Error, "страница не читается (права доступа или ошибка системы)"},
        {"page-not-a-page", Severity::Error, "файл не разметка и не текст"},
        {"page-raw-document", Severity::Error, "документ другого вида (PDF, PostScript, RTF), который показывается исходным текстом"},
        {"page-empty", Severity::Error, "страница пуста"},
        {"page-plain-text", Severity::Note, "страница не разметка, а простой текст"},
        {"page-charset-guessed", Severity::Note, "страница не называет своей кодировки"},
        {"page-bad-utf8", Severity::Error, "страница, читаемая в UTF-8, не в UTF-8"},
        {"page-utf8-as-1251", Severity::Error, "страница в UTF-8 называет кодировкой windows-1251"},
        {"page-charset-unknown", Severity::Note, "кодировку страницы проверка не знает"},
        {"link-missing", Severity::Error,
         "ссылка, картинка, звук, видео, стиль или фрейм ведёт к файлу, которого нет (со всеми ссылками на него)"},
        {"link-outside", Severity::Error, "ссылка ведёт за пределы папки пособия или не к обычному файлу"},
        {"link-file-url", Severity::Error, "адрес file:"},
        {"link-network-resource", Severity::Error, "картинка, скрипт, стиль, звук или видео из сети"},
        {"link-network", Severity::Note, "ссылка в сеть"},
        {"link-unknown-scheme", Severity::Note, "адрес незнакомого вида"},
        {"link-backslash", Severity::Note, "путь с обратной косой чертой «\\»"},
        {"guide-link", Severity::Note, "ссылка из руководства пользователя"},
        {"test-missing", Severity::Error, "нет файла теста"},
        {"test-unreadable", Severity::Error, "файл теста не открывается"},
        {"test-outside", Severity::Error, "файл теста ведёт за пределы папки пособия"},
        {"test-read-error", Severity::Error, "файл теста не дочитывается"},
        {"test-encoding", Severity::Error, "файл теста не в windows-1251 (UTF-8, UTF-16, метка порядка байтов)"},
        {"test-end-mark", Severity::Error, "знак конца файла (Ctrl+Z) посреди теста"},
        {"test-no-title", Severity::Error, "в файле теста нет строки заголовка"},
        {"test-blank-line", Severity::Error, "пустая строка между вопросами"},
        {"test-score", Severity::Error, "строка оценки не целое число"},
        {"test-out-of-step", Severity::Error, "после отказа тест читается со сдвигом"},
        {"test-cut-short", Severity::Error, "вопрос обрывается концом файла"},
        {"test-trailing-blank", Severity::Error, "пустая строка после последнего вопроса"},
        {"test-no-questions", Severity::Error, "в тесте нет вопросов"},
        {"test-no-score", Severity::Note, "ни один ответ не приносит балла"},
        {"test-several-scores", Severity::Note, "балл приносят несколько ответов"},
        {"test-title-empty", Severity::Note, "заголовок теста пуст"},
        {"test-summary", Severity::Information, "заголовок и число вопросов теста"},
        {"melody-unopenable", Severity::Error, "мелодия не открывается"},
        {"melody-not-mpeg", Severity::Error, "мелодия не звук MPEG (текст, страница, картинка, список воспроизведения)"},
        {"melody-undecodable", Severity::Error, "мелодия не декодируется"},
        {"melody-no-audio", Severity::Error, "в файле мелодии нет звука"},
        {"melody-truncated", Severity::Error, "мелодия короче, чем говорит её заголовок"},
        {"melody-length", Severity::Information, "длительность мелодии"},
        {"slides-missing", Severity::Error, "нет презентации"},
        {"slides-not-regular", Severity::Error, "презентация не обычный файл"},
        {"slides-outside", Severity::Error, "презентация ведёт за пределы папки пособия"},
        {"slides-empty", Severity::Error, "презентация пуста"},
        {"file-unreached", Severity::Note, "к файлу ничто не ведёт"},
        {"file-large", Severity::Note, "очень большой файл"},
        {"machine-no-slide-show-program", Severity::Note, "на проверяющем компьютере нет программы для презентаций"},
    };
    // Returned by reference, so each caller sees the same entries and their addresses hold between
    // calls.
    return checks;
}

// The pointer leads into the static list, so it may be kept while the program runs, but must be
// tested before use.
const Checks::Check *Checks::find(const QString &code)
{
    // A walk from the top is enough for a table this short. Codes have to be unique: of two equal
    // ones the first would be returned and the second never reached.
    for (const Check &check : all()) {
        // The whole code must match, case included: "file-large" gives its entry, while "file" or
        // "File-Large" matches none. Reading the code as Latin-1 is exact for ASCII; a letter
        // outside it would compare wrongly.
        if (code == QLatin1String(check.code))
            return &check;
    }
    // An empty code ends here too, as no entry has one.
    return nullptr;
}

} // namespace Veloris
