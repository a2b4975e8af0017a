#pragma once

#include <QString>
#include <QStringDecoder>

#include <functional>
#include <memory>

class QIODevice;

namespace Veloris {

// What the reader fills in the test window: the question label, the four choices with their
// captions, scores and chosen states, and the advance button. Choices are numbered 0 … 3.
class QuestionView
{
public:
    virtual ~QuestionView() = default;

    virtual void setQuestionText(const QString &text) = 0;
    virtual void setChoiceCaption(int choice, const QString &text) = 0;
    virtual void setChoiceScore(int choice, qint32 score) = 0;
    virtual qint32 choiceScore(int choice) const = 0;
    virtual bool isChoiceChosen(int choice) const = 0;
    virtual void clearChoice(int choice) = 0;
    virtual void disableAdvance() = 0;
};

// The test file read forward as lines of Windows-1251 text, one at a time so that memory does not grow with the file: LF ends
// a line, CR is dropped, only 64 KiB of a longer line are kept (the whole goes piece by piece to a caller that asks), a byte 26
// starting a line ends the file, past the end lines are empty, and a read error raises AppError.
class TestFileLines
{
public:
    explicit TestFileLines(QIODevice &device);

    bool atEnd();
    QString readLine(const std::function<void(QStringView)> &whole = {});

private:
    QIODevice &m_device;
    QStringDecoder m_decoder{"windows-1251"};
    bool m_ended = false;
};

// The running state of a test: the open test file, the score so far and the number of questions
// loaded. One instance serves every test of a run; each start reads the file again from line 1.
class TestReader
{
public:
    enum class Start { Started, Missing, Unreadable };

    explicit TestReader(QuestionView &view);
    ~TestReader();

    // Opens the file at the path, reads the title line and sets both counters to 0.
    Start start(const QString &path);
    // The same on a device that is already open (a file or a buffer).
    void start(std::unique_ptr<QIODevice> device);
    void close();

    // Reads one question block into the view, line by line. False, and nothing changed, when the
    // file is at its end. An invalid score line raises AppError: what was read stays read and set,
    // the count does not grow, and the next load begins with the following line.
    bool loadNextQuestion();

    // Adds the chosen answer's score, once per loaded question: after a failed load the answer
    // still chosen has already been counted.
    void scoreCurrentQuestion();

    const QString &title() const { return m_title; }
    qint32 testScore() const { return m_testScore; }
    qint32 questionCount() const { return m_questionCount; }

    // "Тестирование завершено.\rПравильных ответов    <score> из    <count>.\r"
    static QString resultText(qint32 score, qint32 count);
    QString resultText() const { return resultText(m_testScore, m_questionCount); }

private:
    QuestionView &m_view;
    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<TestFileLines> m_lines;
    QString m_title;
    qint32 m_testScore = 0;
    qint32 m_questionCount = 0;
    bool m_answerPending = false;
};

} // namespace Veloris
