// Measures the test file reader on generated files of 1,000 and 1,000,000 questions: the cost of
// one question (load and score) near the start and near the end of the file, and the process's
// peak memory after each file. Prints figures; asserts nothing. Needs no display.

#include "selftest/testreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdio>

using namespace Veloris;

namespace {

class Answers final : public QuestionView
{
public:
    void setQuestionText(const QString &text) override { m_last = text.size(); }
    void setChoiceCaption(int, const QString &text) override { m_last += text.size(); }
    void setChoiceScore(int choice, qint32 score) override { m_scores.at(choice) = score; }
    qint32 choiceScore(int choice) const override { return m_scores.at(choice); }
    bool isChoiceChosen(int choice) const override { return choice == 1; }
    void clearChoice(int) override {}
    void disableAdvance() override {}

private:
    std::array<qint32, 4> m_scores{};
    qsizetype m_last = 0;
};

void writeTest(const QString &path, int questions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("\xd2\xe5\xf1\xf2\r\n"); // "Тест"
    // Question and answer lines of a realistic length, in Windows-1251.
    const QByteArray question(70, '\xc2');
    const QByteArray answer(30, '\xce');
    QByteArray block = question + "\r\n";
    for (int i = 0; i < 4; ++i)
        block += answer + "\r\n" + (i == 1 ? "1" : "0") + "\r\n";
    for (int i = 0; i < questions; ++i)
        file.write(block);
}

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void measure(const QString &path, int questions)
{
    Answers view;
    TestReader test(view);
    if (test.start(path) != TestReader::Start::Started)
        qFatal("cannot open %s", qPrintable(path));
    const int window = qMin(1000, questions);
    QElapsedTimer clock;
    qint64 firstNs = 0;
    qint64 lastNs = 0;
    qint64 totalNs = 0;
    clock.start();
    test.loadNextQuestion();
    for (int i = 1; i <= questions; ++i) {
        QElapsedTimer step;
        step.start();
        test.scoreCurrentQuestion();
        test.loadNextQuestion();
        const qint64 ns = step.nsecsElapsed();
        if (i <= window)
            firstNs += ns;
        if (i > questions - window)
            lastNs += ns;
    }
    totalNs = clock.nsecsElapsed();
    std::printf("%9d questions, %6.1f MB file: %.2f us per question overall, %.2f us over the first %d, "
                "%.2f us over the last %d; score %d of %d; peak memory of the process %ld kB\n",
                questions, QFile(path).size() / 1e6, totalNs / 1e3 / questions, firstNs / 1e3 / window, window, lastNs / 1e3 / window,
                window, test.testScore(), test.questionCount(), peakKilobytes());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("peak memory before reading: %ld kB\n", peakKilobytes());
    for (int questions : {1000, 1000000}) {
        const QString path = dir.filePath(QString::number(questions));
        writeTest(path, questions);
        measure(path, questions);
        QFile::remove(path);
    }
    return 0;
}
