#include "checker/testfilecheck.h"

#include "checker/contentfolder.h"
#include "checker/lineindex.h"
#include "checker/utf8.h"
#include "checker/wording.h"
#include "common/apperror.h"
#include "common/errortext.h"
#include "content/contentfiles.h"
#include "content/contentpath.h"
#include "selftest/testfilemessage.h"
#include "selftest/testreader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <array>
#include <memory>

namespace Veloris {

namespace {

using Severity = Finding::Severity;

constexpr int Choices = 4;
constexpr int BlockLines = 1 + 2 * Choices;

// Stands in for the test window: counts the lines the reader hands over, so that the line of a
// score the reader refuses is the one after the last line it handed over.
class LineCountingView final : public QuestionView
{
public:
    int consumed = 1; // the title
    QString question;
    std::array<qint32, Choices> scores{};

    void setQuestionText(const QString &text) override
    {
        question = text;
        ++consumed;
    }
    void setChoiceCaption(int, const QString &) override { ++consumed; }
    void setChoiceScore(int choice, qint32 score) override
    {
        scores.at(choice) = score;
        ++consumed;
    }
    qint32 choiceScore(int choice) const override { return scores.at(choice); }
    bool isChoiceChosen(int) const override { return false; }
    void clearChoice(int) override {}
    void disableAdvance() override {}
};

// One question block of the test file as the reader meets it in the file: behind an empty title
// line, the file's own bytes from the block's first line through its ninth line end. Long lines
// reach the reader whole, as they do in the program.
class BlockOfFile final : public QIODevice
{
public:
    BlockOfFile(const QString &path, qint64 offset)
        : m_file(path)
    {
        if (m_file.open(QIODevice::ReadOnly) && m_file.seek(offset))
            open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (maxSize <= 0)
            return 0;
        if (!m_titleGiven) {
            m_titleGiven = true;
            data[0] = '\n';
            return 1;
        }
        if (m_lineEnds == BlockLines)
            return 0;
        const qint64 got = m_file.read(data, maxSize);
        if (got < 0)
            setErrorString(m_file.errorString());
        for (qint64 i = 0; i < got; ++i) {
            if (data[i] == '\n' && ++m_lineEnds == BlockLines)
                return i + 1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    bool m_titleGiven = false;
    int m_lineEnds = 0;
};

QString quoted(const QString &message)
{
    return QStringLiteral("«") + ErrorReport::withFinalFullStop(message) + QStringLiteral("»");
}

QString questions(qint64 n)
{
    return Wording::count(n, "вопрос", "вопроса", "вопросов");
}

QString lines(qint64 n)
{
    return Wording::count(n, "строка", "строки", "строк");
}

QString messages(qint64 n)
{
    return Wording::count(n, "сообщение об ошибке", "сообщения об ошибке", "сообщений об ошибке");
}

// The file's text as UTF-16 shows it, when it is so saved: by its byte-order mark, or by the zero
// bytes that every other byte of ASCII text then is.
QString utf16Of(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    // Text in Windows-1251 holds no zero byte; in UTF-16 every ASCII character has one, on one side.
    const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4096));
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < head.size(); ++i)
        (i % 2 ? oddZeros : evenZeros) += head[i] == '\0';
    if (oddZeros >= 2 && oddZeros > 9 * evenZeros)
        return QStringLiteral("UTF-16LE");
    if (evenZeros >= 2 && evenZeros > 9 * oddZeros)
        return QStringLiteral("UTF-16BE");
    return {};
}

// Where a Ctrl+Z (byte 26) at a line's start ends the test before its end: its offset, or -1 when
// none does or nothing but blank space and further marks follows it.
qsizetype earlyEndMark(const QByteArray &bytes)
{
    for (qsizetype at = bytes.indexOf('\x1a'); at >= 0; at = bytes.indexOf('\x1a', at + 1)) {
        if (at > 0 && bytes[at - 1] != '\n')
            continue;
        for (qsizetype i = at + 1; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c != '\x1a' && c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return at;
        }
        return -1;
    }
    return -1;
}

qsizetype lineStart(const QByteArray &bytes, int line)
{
    qsizetype at = 0;
    for (int n = 1; n < line && at >= 0; ++n) {
        at = bytes.indexOf('\n', at);
        if (at >= 0)
            ++at;
    }
    return at;
}

} // namespace

TestFileCheck::TestFileCheck(ContentFolder &folder, Findings &findings)
    : m_folder(folder)
    , m_findings(findings)
{
}

void TestFileCheck::add(int line, Severity severity, const QString &text, const char *code)
{
    m_findings.append({ContentFiles::testFile(), line, severity, text, QLatin1String(code), line > 0 ? 1 : 0});
}

TestFileCheck::Reading TestFileCheck::read(std::unique_ptr<QIODevice> device, int firstLine, Until until)
{
    Reading reading;
    LineCountingView view;
    TestReader reader(view);
    reader.start(std::move(device));
    reading.title = reader.title();
    const int shift = firstLine - 1;
    for (;;) {
        const int start = view.consumed + 1;
        try {
            if (!reader.loadNextQuestion())
                break;
        } catch (const AppError &error) {
            // The refused score line was read but not handed over.
            const int refused = ++view.consumed;
            const bool blank = view.question.isEmpty() && refused == start + 2;
            reading.refusals.append({refused + shift, start + shift, blank, error.message()});
            if (until == Until::Refusal)
                break;
            continue;
        }
        Question question{start + shift, {}};
        for (int choice = 0; choice < Choices; ++choice) {
            if (view.scores.at(choice) > 0)
                question.scoring.append(QString::number(choice + 1));
        }
        reading.questions.append(question);
    }
    return reading;
}

bool TestFileCheck::readInStep(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TestFileLines lines(file);
    QStringEncoder cp1251("windows-1251");
    int utf8Lines = 0;
    int firstUtf8Line = 0;
    const auto next = [&] {
        const QString line = lines.readLine();
        ++m_lines;
        if (Utf8::looksLikeUtf8(QByteArray(cp1251.encode(line))) && utf8Lines++ == 0)
            firstUtf8Line = m_lines;
        return line;
    };
    try {
        if (!lines.atEnd())
            m_inStep.title = next();
        // Each block goes to a reader of its own.
        while (!lines.atEnd()) {
            const int start = m_lines + 1;
            const qint64 offset = file.pos();
            for (int i = 0; i < BlockLines && !lines.atEnd(); ++i)
                next();
            const Reading reading = read(std::make_unique<BlockOfFile>(path, offset), start - 1, Until::Refusal);
            m_inStep.questions += reading.questions;
            m_inStep.refusals += reading.refusals;
        }
    } catch (const AppError &error) {
        add(m_lines + 1, Severity::Error,
            QStringLiteral("Файл не дочитывается: на этой строке студент увидит сообщение об ошибке «%1», которым система "
                           "называет ошибку чтения.")
                .arg(error.message()),
            "test-read-error");
        return false;
    }
    if (utf8Lines > 0 && !m_bomNamed)
        add(firstUtf8Line, Severity::Error,
            QStringLiteral("Файл теста записан в UTF-8 (это видно в %1 из %2), а программа читает его в windows-1251: "
                           "студент увидит вместо русских букв пары вроде «Рџ». Сохраните файл в windows-1251.")
                .arg(Wording::count(utf8Lines, "строке", "строках", "строках"))
                .arg(m_lines),
            "test-encoding");
    return true;
}

TestFileCheck::Reading TestFileCheck::readAsStudent(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return read(std::move(buffer), 1, Until::End);
}

void TestFileCheck::reportOutOfStep(const Reading &student)
{
    if (student.refusals.size() == m_inStep.refusals.size() && student.questions.size() == m_inStep.questions.size())
        return;
    // Out of step from the first refusal that is not the last line of its question.
    for (const Refusal &refusal : std::as_const(m_inStep.refusals)) {
        if (refusal.line >= refusal.blockStart + BlockLines - 1)
            continue;
        add(refusal.line, Severity::Error,
            QStringLiteral("После отказа в этой строке программа читает тест дальше со сдвигом, со строки %1 как с "
                           "начала вопроса: за весь тест студент увидит %2 и прочтёт целиком %3 из %4.")
                .arg(refusal.line + 1)
                .arg(messages(student.refusals.size()), questions(student.questions.size()))
                .arg(m_inStep.questions.size()),
            "test-out-of-step");
        return;
    }
}

bool TestFileCheck::checkEncoding(const QByteArray &bytes)
{
    const QString utf16 = utf16Of(bytes);
    if (!utf16.isEmpty()) {
        // Every line read after the first is out of place: the file's layout says nothing more.
        add(1, Severity::Error,
            QStringLiteral("Файл теста записан в %1, а программа читает его в windows-1251, по одному байту на букву: "
                           "студент увидит в заголовке и вопросах бессмыслицу, а на первой строке оценки — сообщение "
                           "об ошибке. Сохраните файл в windows-1251.")
                .arg(utf16),
            "test-encoding");
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bomNamed = true;
        const QByteArrayView rest = QByteArrayView(bytes).sliced(3);
        const QString encoding = Utf8::looksLikeUtf8(rest) ? QStringLiteral("UTF-8 с меткой порядка байтов")
                                                           : QStringLiteral("windows-1251, но начинается меткой порядка "
                                                                            "байтов UTF-8");
        add(1, Severity::Error,
            QStringLiteral("Файл теста записан в %1, а программа читает его в windows-1251 и метки не знает: в заголовке "
                           "главного окна студент увидит перед названием «п»ї»%2. Сохраните файл в windows-1251 без "
                           "метки (BOM).")
                .arg(encoding, Utf8::looksLikeUtf8(rest) ? QStringLiteral(", а вместо русских букв — пары вроде «Рџ»") : QString()),
            "test-encoding");
    }
    return true;
}

void TestFileCheck::checkEndMark(const QByteArray &bytes)
{
    const qsizetype mark = earlyEndMark(bytes);
    if (mark < 0)
        return;
    const int line = int(QByteArrayView(bytes).first(mark).count('\n')) + 1;
    // What the reader never reaches, counted as the test file counts it: in lines of nine a question.
    QBuffer rest;
    rest.setData(bytes.sliced(mark + 1));
    rest.open(QIODevice::ReadOnly);
    TestFileLines unread(rest);
    qint64 unreadLines = 0;
    qint64 lastText = 0;
    while (!unread.atEnd()) {
        ++unreadLines;
        if (!unread.readLine().trimmed().isEmpty())
            lastText = unreadLines;
    }
    const qint64 after = lastText > 0 ? (lastText + BlockLines - 1) / BlockLines : 0;
    add(line, Severity::Error,
        QStringLiteral("Знак конца файла (Ctrl+Z, байт 26) посреди теста: программа дальше не читает, и студент не увидит "
                       "%1 после него (%2). Удалите этот знак.")
            .arg(questions(after), lines(lastText)),
        "test-end-mark");
}

bool TestFileCheck::reportCause(const QByteArray &bytes, const Reading &student)
{
    if (student.refusals.isEmpty())
        return false;
    const QString first = quoted(student.refusals.first().message);
    const QString seen = QStringLiteral("за весь тест студент увидит %1, первое — %2").arg(messages(student.refusals.size()), first);
    // The first line is a question, not a title: with a title put before it, the file reads clean.
    if (readAsStudent(QByteArrayLiteral("\r\n") + bytes).refusals.isEmpty()) {
        const QString title = m_inStep.title;
        add(1, Severity::Error,
            QStringLiteral("Нет строки заголовка: первая строка «%1» %2, но программа сделает её заголовком главного окна, "
                           "и каждый вопрос сдвинется на строку; %3. Вставьте перед ней строку с названием теста.")
                .arg(title,
                     title.trimmed().endsWith(QLatin1Char('?')) ? QStringLiteral("— вопрос") : QStringLiteral("похожа на первый вопрос"),
                     seen),
            "test-no-title");
        return true;
    }
    // A blank line between questions, up to the first refusal: without it, the file reads clean.
    const int firstRefused = m_inStep.refusals.isEmpty() ? m_lines : m_inStep.refusals.first().line;
    for (int line = 2; line <= std::min(firstRefused, m_lines); ++line) {
        const qsizetype start = lineStart(bytes, line);
        if (start < 0)
            break;
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        if (!bytes.sliced(start, end - start).trimmed().isEmpty() || end == bytes.size())
            continue;
        QByteArray without = bytes;
        without.remove(start, end - start);
        if (!readAsStudent(without).refusals.isEmpty())
            continue;
        add(line, Severity::Error,
            QStringLiteral("Пустая строка между вопросами: программа начинает с неё новый вопрос, и все следующие вопросы "
                           "сдвигаются на строку; %1. Удалите эту строку.")
                .arg(seen),
            "test-blank-line");
        return true;
    }
    return false;
}

void TestFileCheck::run()
{
    const QString path = m_folder.filePath(ContentFiles::testFile());
    LineCountingView view;
    TestReader opener(view);
    // The program does not open a test file that leads out of the folder.
    if (QFileInfo::exists(path) && !IsInsideFolder(path, m_folder.path())) {
        add(0, Severity::Error,
            QStringLiteral("Файл теста ведёт за пределы папки пособия: студент увидит сообщение «%1», и тест не начнётся.")
                .arg(TestFileMessage::unreadable(path)),
            "test-outside");
        return;
    }
    switch (opener.start(path)) {
    case TestReader::Start::Missing:
        add(0, Severity::Error,
            QStringLiteral("Нет файла теста: по команде «Тест» студент увидит сообщение «%1», и тест не начнётся.")
                .arg(TestFileMessage::missing()),
            "test-missing");
        return;
    case TestReader::Start::Unreadable:
        if (QFileInfo(path).isFile() && !ContentFolder::unreadableByMode(QFileInfo(path)).isEmpty())
            break;
        add(0, Severity::Error,
            QStringLiteral("Файл теста не открывается как обычный файл: студент увидит сообщение «%1», и тест не начнётся.")
                .arg(TestFileMessage::unreadable(path)),
            "test-unreadable");
        return;
    case TestReader::Start::Started:
        break;
    }
    opener.close();
    m_folder.reach(path);
    // Judged by its bits alike whether the check runs as root, who may read it, or not.
    const QString mode = ContentFolder::unreadableByMode(QFileInfo(path));
    if (!mode.isEmpty()) {
        add(0, Severity::Error,
            QStringLiteral("Права доступа файла теста (%1) не дают студенту его прочесть: по команде «Тест» он увидит "
                           "сообщение «%2», и тест не начнётся.")
                .arg(mode, TestFileMessage::unreadable(path)),
            "test-unreadable");
        return;
    }
    QFile whole(path);
    const QByteArray bytes = whole.open(QIODevice::ReadOnly) ? whole.readAll() : QByteArray();
    if (!checkEncoding(bytes))
        return;
    checkEndMark(bytes);
    if (!readInStep(path))
        return;

    if (m_inStep.title.isEmpty())
        add(1, Severity::Note, QStringLiteral("Заголовок теста пуст: главное окно останется без заголовка."), "test-title-empty");
    add(1, Severity::Information, QStringLiteral("Тест «%1»: %2.").arg(m_inStep.title, questions(m_inStep.questions.size())),
        "test-summary");
    if (m_inStep.questions.isEmpty() && m_inStep.refusals.isEmpty())
        add(1, Severity::Error, QStringLiteral("В тесте нет ни одного вопроса: студент сразу увидит результат «0 из 0»."),
            "test-no-questions");
    // One cause of a shifted layout is named once, at its line, instead of what it shifts.
    const Reading student = readAsStudent(bytes);
    if (reportCause(bytes, student))
        return;
    for (const Question &question : std::as_const(m_inStep.questions)) {
        if (question.scoring.isEmpty())
            add(question.line, Severity::Note, QStringLiteral("Ни один ответ этого вопроса не приносит балла."), "test-no-score");
        else if (question.scoring.size() > 1)
            add(question.line, Severity::Note,
                QStringLiteral("Балл приносят несколько ответов (%1), а выбрать можно только один.")
                    .arg(question.scoring.join(QStringLiteral(", "))),
                "test-several-scores");
    }
    for (const Refusal &refusal : std::as_const(m_inStep.refusals)) {
        if (refusal.line <= m_lines) {
            add(refusal.line, Severity::Error,
                QStringLiteral("Строка оценки ответа не целое число: на вопросе, начатом в строке %1, студент увидит "
                               "сообщение %2.")
                    .arg(refusal.blockStart)
                    .arg(quoted(refusal.message)),
                "test-score");
        } else if (refusal.blankQuestion && refusal.blockStart == m_lines) {
            add(refusal.blockStart, Severity::Error,
                QStringLiteral("Пустая строка после последнего вопроса читается как начало ещё одного вопроса: в конце "
                               "теста студент увидит сообщение %1 вместо результата.")
                    .arg(quoted(refusal.message)),
                "test-trailing-blank");
        } else {
            add(refusal.blockStart, Severity::Error,
                QStringLiteral("Вопрос обрывается концом файла: в нём %1 из %2, и на нём студент увидит сообщение %3.")
                    .arg(lines(m_lines - refusal.blockStart + 1))
                    .arg(BlockLines)
                    .arg(quoted(refusal.message)),
                "test-cut-short");
        }
    }
    reportOutOfStep(student);
}

} // namespace Veloris
