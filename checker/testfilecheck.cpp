#include "checker/testfilecheck.h"

#include "checker/contentfolder.h"
#include "checker/utf8.h"
#include "common/apperror.h"
#include "common/errortext.h"
#include "content/contentfiles.h"
#include "selftest/testfilemessage.h"
#include "selftest/testreader.h"

#include <QBuffer>
#include <QFile>
#include <QStringEncoder>

#include <array>
#include <memory>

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

} // namespace

TestFileCheck::TestFileCheck(ContentFolder &folder, Findings &findings)
    : m_folder(folder)
    , m_findings(findings)
{
}

void TestFileCheck::add(int line, Severity severity, const QString &text)
{
    m_findings.append({ContentFiles::testFile(), line, severity, text});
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
            QStringLiteral("Файл не дочитывается (%1): студент увидит это сообщение об ошибке.").arg(error.message()));
        return false;
    }
    if (utf8Lines > 0)
        add(firstUtf8Line, Severity::Note,
            QStringLiteral("Текст похож на UTF-8 (таких строк %1), а программа читает файл теста в windows-1251: "
                           "студент увидит вместо русских букв пары вроде «Рџ». Сохраните файл в windows-1251.")
                .arg(utf8Lines));
    return true;
}

void TestFileCheck::readAsStudent(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return;
    const Reading student = read(std::move(file), 1, Until::End);
    if (student.refusals.size() == m_inStep.refusals.size() && student.questions.size() == m_inStep.questions.size())
        return;
    // Out of step from the first refusal that is not the last line of its question.
    for (const Refusal &refusal : std::as_const(m_inStep.refusals)) {
        if (refusal.line >= refusal.blockStart + BlockLines - 1)
            continue;
        add(refusal.line, Severity::Error,
            QStringLiteral("После отказа в этой строке программа читает тест дальше со сдвигом, со строки %1 как с "
                           "начала вопроса: за весь тест студент увидит сообщений об ошибке: %2, вопросов: %3 из %4.")
                .arg(refusal.line + 1)
                .arg(student.refusals.size())
                .arg(student.questions.size())
                .arg(m_inStep.questions.size()));
        return;
    }
}

void TestFileCheck::run()
{
    const QString path = m_folder.filePath(ContentFiles::testFile());
    LineCountingView view;
    TestReader opener(view);
    switch (opener.start(path)) {
    case TestReader::Start::Missing:
        add(0, Severity::Error,
            QStringLiteral("Нет файла теста: по команде «Тест» студент увидит сообщение «%1», и тест не начнётся.")
                .arg(TestFileMessage::missing()));
        return;
    case TestReader::Start::Unreadable:
        add(0, Severity::Error,
            QStringLiteral("Файл теста не открывается как обычный файл: студент увидит сообщение «%1», и тест не начнётся.")
                .arg(TestFileMessage::unreadable(path)));
        return;
    case TestReader::Start::Started:
        break;
    }
    opener.close();
    m_folder.reach(path);
    if (!readInStep(path))
        return;

    if (m_inStep.title.isEmpty())
        add(1, Severity::Note, QStringLiteral("Заголовок теста пуст: главное окно останется без заголовка."));
    add(1, Severity::Information,
        QStringLiteral("Тест «%1»: вопросов %2.").arg(m_inStep.title).arg(m_inStep.questions.size()));
    if (m_inStep.questions.isEmpty() && m_inStep.refusals.isEmpty())
        add(1, Severity::Error, QStringLiteral("В тесте нет ни одного вопроса: студент сразу увидит результат «0 из 0»."));
    for (const Question &question : std::as_const(m_inStep.questions)) {
        if (question.scoring.isEmpty())
            add(question.line, Severity::Note, QStringLiteral("Ни один ответ этого вопроса не приносит балла."));
        else if (question.scoring.size() > 1)
            add(question.line, Severity::Note,
                QStringLiteral("Балл приносят несколько ответов (%1), а выбрать можно только один.")
                    .arg(question.scoring.join(QStringLiteral(", "))));
    }
    for (const Refusal &refusal : std::as_const(m_inStep.refusals)) {
        if (refusal.line <= m_lines) {
            add(refusal.line, Severity::Error,
                QStringLiteral("Строка оценки ответа не целое число: на вопросе, начатом в строке %1, студент увидит "
                               "сообщение %2.")
                    .arg(refusal.blockStart)
                    .arg(quoted(refusal.message)));
        } else if (refusal.blankQuestion && refusal.blockStart == m_lines) {
            add(refusal.blockStart, Severity::Error,
                QStringLiteral("Пустая строка после последнего вопроса читается как начало ещё одного вопроса: в конце "
                               "теста студент увидит сообщение %1 вместо результата.")
                    .arg(quoted(refusal.message)));
        } else {
            add(refusal.blockStart, Severity::Error,
                QStringLiteral("Вопрос обрывается концом файла: в нём %1 строк из %2, и на нём студент увидит сообщение %3.")
                    .arg(m_lines - refusal.blockStart + 1)
                    .arg(BlockLines)
                    .arg(quoted(refusal.message)));
        }
    }
    readAsStudent(path);
}
