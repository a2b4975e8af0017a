#include "selftest/testreader.h"

#include "common/apperror.h"
#include "selftest/scoreconversion.h"

#include <QFile>
#include <QFileInfo>

namespace Veloris {

namespace {

constexpr char EndOfFileMark = 26;
constexpr qint64 PieceSize = 4096;
// Of a longer line only the start is kept: no control shows more, a longer title is refused by the
// window system, and a line of any length must not fill the memory.
constexpr qsizetype LongestKept = 64 * 1024;
constexpr int Choices = 4;

QByteArray withoutLineEnds(QByteArray bytes)
{
    bytes.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return bytes;
}

// Sums as a 32-bit register does, without overflow being undefined.
qint32 wrappingAdd(qint32 a, qint32 b)
{
    return qint32(quint32(a) + quint32(b));
}

} // namespace

TestFileLines::TestFileLines(QIODevice &device)
    : m_device(device)
{
}

bool TestFileLines::atEnd()
{
    if (m_ended)
        return true;
    char next = 0;
    const qint64 got = m_device.peek(&next, 1);
    if (got < 0)
        throw AppError(m_device.errorString());
    if (got == 0 || next == EndOfFileMark)
        m_ended = true;
    return m_ended;
}

QString TestFileLines::readLine(const std::function<void(QStringView)> &whole)
{
    if (atEnd())
        return {};
    QByteArray line;
    for (;;) {
        QByteArray piece = m_device.readLine(PieceSize);
        if (piece.isEmpty())
            throw AppError(m_device.errorString());
        line += QByteArrayView(piece).first(qBound<qsizetype>(0, LongestKept - line.size(), piece.size()));
        // A piece that fills the whole read goes on in the next one, unless nothing follows.
        char next = 0;
        const bool ends = piece.endsWith('\n') || piece.size() < PieceSize - 1 || m_device.peek(&next, 1) == 0;
        if (whole)
            whole(QString(m_decoder.decode(withoutLineEnds(std::move(piece)))));
        if (ends)
            break;
    }
    return m_decoder.decode(withoutLineEnds(std::move(line)));
}

TestReader::TestReader(QuestionView &view)
    : m_view(view)
{
}

TestReader::~TestReader() = default;

TestReader::Start TestReader::start(const QString &path)
{
    close();
    const QFileInfo info(path);
    if (!info.exists())
        return Start::Missing;
    // Opening a FIFO waits for a writer, and a device may never end: only a plain file can be read.
    if (!info.isFile())
        return Start::Unreadable;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return Start::Unreadable;
    start(std::move(file));
    return Start::Started;
}

void TestReader::start(std::unique_ptr<QIODevice> device)
{
    close();
    m_device = std::move(device);
    m_lines = std::make_unique<TestFileLines>(*m_device);
    m_title = m_lines->readLine();
    m_testScore = 0;
    m_questionCount = 0;
}

void TestReader::close()
{
    m_lines.reset();
    m_device.reset();
    m_answerPending = false;
}

bool TestReader::loadNextQuestion()
{
    if (!m_lines || m_lines->atEnd())
        return false;
    m_view.setQuestionText(m_lines->readLine());
    for (int choice = 0; choice < Choices; ++choice) {
        m_view.setChoiceCaption(choice, m_lines->readLine());
        // A score line is judged whole, however long; the message shows what is kept of it.
        ScoreConversion::Scanner score;
        const QString shown = m_lines->readLine([&score](QStringView piece) { score.feed(piece); });
        m_view.setChoiceScore(choice, score.score(shown));
    }
    m_questionCount = wrappingAdd(m_questionCount, 1);
    m_view.disableAdvance();
    for (int choice = 0; choice < Choices; ++choice)
        m_view.clearChoice(choice);
    m_answerPending = true;
    return true;
}

void TestReader::scoreCurrentQuestion()
{
    if (!m_answerPending)
        return;
    m_answerPending = false;
    for (int choice = 0; choice < Choices; ++choice) {
        if (m_view.isChoiceChosen(choice))
            m_testScore = wrappingAdd(m_testScore, m_view.choiceScore(choice));
    }
}

QString TestReader::resultText(qint32 score, qint32 count)
{
    return QStringLiteral("Тестирование завершено.\rПравильных ответов    ") + QString::number(score) + QStringLiteral(" из    ")
         + QString::number(count) + QStringLiteral(".\r");
}

} // namespace Veloris
