// The test file reader and the score conversion, without a window: score lines with their values
// or errors, and small test files with the questions, title, errors and result they give.

#include "common/apperror.h"
#include "common/errortext.h"
#include "logicsupport.h"
#include "selftest/scoreconversion.h"
#include "selftest/testreader.h"

#include <QBuffer>
#include <QTest>

using namespace Veloris;

using TestSupport::cp1251;

namespace {

// The test window's controls as the reader sees them, and a student who answers from a list.
class Student final : public QuestionView
{
public:
    // What the reader last wrote through the setters stays here, so after a load that failed
    // half-way the fields mix the new question with what the one before it left.
    QString question;
    std::array<QString, 4> captions;
    // Zero-filled so that describe() prints 0 for a choice whose score was never read.
    std::array<qint32, 4> scores{};
    int chosen = 2; // the window's state before the first question is not "none chosen"
    bool advanceEnabled = true;

    void setQuestionText(const QString &text) override { question = text; }
    // The choice runs from 0 to 3. at() throws std::out_of_range for any other index, and
    // takeTest() catches only AppError, so a wrong index is not logged as a reader error.
    void setChoiceCaption(int choice, const QString &text) override { captions.at(choice) = text; }
    void setChoiceScore(int choice, qint32 score) override { scores.at(choice) = score; }
    qint32 choiceScore(int choice) const override { return scores.at(choice); }
    bool isChoiceChosen(int choice) const override { return chosen == choice; }
    // Clearing a choice that is not the chosen one changes nothing, so the state -1, none chosen,
    // is reached only when the call names the chosen one.
    void clearChoice(int choice) override
    {
        if (chosen == choice)
            chosen = -1;
    }
    // Nothing in this class switches the button on again; takeTest() does so when it gives the
    // next answer.
    void disableAdvance() override { advanceEnabled = false; }

    // The format must stay the same as that of shown(), which builds the expected text: "Q1 | A1
    // (0) | A2 (1) | A3 (0) | A4 (0)".
    QString describe() const
    {
        QString text = question;
        for (int i = 0; i < 4; ++i)
            text += QStringLiteral(" | %1 (%2)").arg(captions.at(i)).arg(scores.at(i));
        return text;
    }
};

// Takes a whole test as the window does: start, then "Далее" with the next answer of the list,
// until the file is at its end. An error is logged and the student presses "Далее" again.
QStringList takeTest(const QByteArray &file, const QList<int> &answers)
{
    // The reader works on the student through a reference, so the student is declared first and
    // destroyed last.
    Student student;
    TestReader test(student);
    auto buffer = std::make_unique<QBuffer>();
    // QBuffer takes new data only while it is closed, so the data is set before open().
    buffer->setData(file);
    buffer->open(QIODevice::ReadOnly);
    test.start(std::move(buffer));
    // The title is there as soon as start() returns, before any question is loaded.
    QStringList log{QStringLiteral("title: ") + test.title()};
    auto load = [&] {
        // The result tells whether to go on pressing: false only at the end of the file. A refused
        // line gives true, since the test continues after it, and adds two log entries, the
        // message and what the window then shows.
        try {
            const bool loaded = test.loadNextQuestion();
            if (loaded)
                log << QStringLiteral("Q: ") + student.describe();
            return loaded;
        } catch (const AppError &error) {
            log << QStringLiteral("error: ") + error.message() << QStringLiteral("shown: ") + student.describe();
            return true;
        }
    };
    // The first question is loaded without scoring, so the choice that is set before it counts for
    // nothing here.
    bool more = load();
    qsizetype next = 0;
    // The limit of 100 presses ends the loop even if the reader never reports the end of the file;
    // the test then fails on the log instead of hanging.
    for (int presses = 0; more && presses < 100; ++presses) {
        // A new answer is taken from the list only when none is chosen or the button is off. After
        // a refused line the old choice stands and the button is still on, so the press repeats
        // without using up an answer. When the list runs out, the answer is choice 0.
        if (student.chosen < 0 || !student.advanceEnabled) {
            student.chosen = answers.value(next++, 0);
            student.advanceEnabled = true;
        }
        // Scoring comes before loading, because loading overwrites the scores that the chosen
        // answer is judged by.
        test.scoreCurrentQuestion();
        more = load();
    }
    log << QStringLiteral("result: %1 of %2").arg(test.testScore()).arg(test.questionCount());
    return log;
}

// Builds the nine lines of one question: its text, then a caption and a score for each of four
// choices. The right choice counts from 0 while captions count from 1, so block("Q1", 1) gives Q1,
// A1, 0, A2, 1, A3, 0, A4, 0. The wrong score is text, so that a test can write it as "$0" or
// "-1". Every line ends with CR LF, the last one too.
QByteArray block(const char *question, int right, const char *wrongScore = "0")
{
    QByteArray lines = QByteArray(question) + "\r\n";
    for (int i = 0; i < 4; ++i)
        lines += "A" + QByteArray::number(i + 1) + "\r\n" + (i == right ? QByteArray("1") : QByteArray(wrongScore)) + "\r\n";
    return lines;
}

// The counterpart of block(): the text describe() gives once such a block is loaded. The wrong
// score is a number here, as it is after conversion, so a block written with "$0" is matched by 0.
QString shown(const char *question, int right, int wrongScore = 0)
{
    QString text = QLatin1String(question);
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral(" | A%1 (%2)").arg(i + 1).arg(i == right ? 1 : wrongScore);
    return text;
}

// A device that fails after its first bytes, as a disk that cannot be read any more.
class FailingDevice final : public QIODevice
{
public:
    // The device opens itself, so it can be handed to start() at once, as the opened buffers are.
    explicit FailingDevice(QByteArray head)
        : m_head(std::move(head))
    {
        open(QIODevice::ReadOnly);
    }
    // Bytes handed out are removed from m_head and cannot be read again, so the device has no
    // position to seek to and must call itself sequential.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Returning -1 reports a failure, where 0 would only mean that no data came. The error
        // string is set first because it is the text the reader's error is expected to carry.
        if (m_head.isEmpty()) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        // At most maxSize bytes are copied, so the caller's memory is not overrun; what does not
        // fit stays in m_head for the next call.
        const qint64 n = qMin<qint64>(maxSize, m_head.size());
        memcpy(data, m_head.constData(), n);
        m_head.remove(0, n);
        return n;
    }
    // QIODevice leaves this pure virtual, so it has to be defined although the device is opened
    // for reading only.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row and gets the row's values through QFETCH. The
// table tests cover conversion and whole files; the others drive the reader step by step where the
// order of calls matters.
class TestTestReader : public QObject
{
    Q_OBJECT

private slots:
    void scoreLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        const auto ok = [](const char *name, const QString &line, int value) { QTest::newRow(name) << line << true << value; };
        // The 0 only fills the column: scoreLine() does not look at the value of a row that is not
        // valid.
        const auto bad = [](const char *name, const QString &line) { QTest::newRow(name) << line << false << 0; };
        ok("1", QStringLiteral("1"), 1);
        ok("leading zero", QStringLiteral("01"), 1);
        ok("plus", QStringLiteral("+1"), 1);
        ok("dollar", QStringLiteral("$1"), 1);
        ok("0x", QStringLiteral("0x1"), 1);
        ok("0X", QStringLiteral("0X1"), 1);
        ok("x", QStringLiteral("x1"), 1);
        ok("X", QStringLiteral("X1"), 1);
        ok("leading space", QStringLiteral(" 1"), 1);
        ok("spaces then sign", QStringLiteral("   -5"), -5);
        ok("zero", QStringLiteral("0"), 0);
        ok("minus zero", QStringLiteral("-0"), 0);
        ok("many zeros", QStringLiteral("0000000000000002"), 2);
        ok("largest", QStringLiteral("2147483647"), 2147483647);
        // The range is judged together with the sign: 2147483648 is accepted after a minus but
        // refused without one, in the row "too large".
        ok("smallest", QStringLiteral("-2147483648"), std::numeric_limits<int>::min());
        // Hexadecimal digits give a 32-bit pattern, not a magnitude, so eight of them may set the
        // sign bit: $FFFFFFFF is -1 and $80000000 is the smallest value.
        ok("all ones is -1", QStringLiteral("$FFFFFFFF"), -1);
        ok("lower-case hex", QStringLiteral("0xff"), 255);
        ok("top bit", QStringLiteral("$80000000"), std::numeric_limits<int>::min());
        // The pattern is read first and negated afterwards: $FFFFFFFF is -1, and the minus makes
        // it 1.
        ok("minus negates the pattern", QStringLiteral("-$FFFFFFFF"), 1);
        ok("minus hex", QStringLiteral("-0x10"), -16);
        // Nine digits, yet valid: leading zeros do not count towards the 32 bits. "$100000000"
        // below also has nine, but its leading 1 needs a 33rd bit.
        ok("hex leading zeros", QStringLiteral("$000000001"), 1);
        bad("empty", QString());
        bad("spaces only", QStringLiteral("   "));
        bad("lone plus", QStringLiteral("+"));
        bad("lone minus", QStringLiteral("-"));
        bad("lone dollar", QStringLiteral("$"));
        bad("lone 0x", QStringLiteral("0x"));
        // Spaces are skipped only at the start of the line; after the number, or between sign and
        // digits, they make it invalid.
        bad("trailing space", QStringLiteral("1 "));
        bad("decimal point", QStringLiteral("1.0"));
        bad("decimal comma", QStringLiteral("1,0"));
        bad("leading tab", QStringLiteral("\t1"));
        bad("space after sign", QStringLiteral("+ 1"));
        bad("two signs", QStringLiteral("+-1"));
        bad("sign after prefix", QStringLiteral("$-1"));
        bad("too large", QStringLiteral("2147483648"));
        bad("too small", QStringLiteral("-2147483649"));
        bad("wider than 32 bits", QStringLiteral("$100000000"));
        bad("hex digit in decimal", QStringLiteral("1a"));
        bad("not a hex digit", QStringLiteral("0x1g"));
        bad("doubled prefix", QStringLiteral("0xx1"));
        // The prefix may have just one zero before its x, so here the x is a wrong character in a
        // decimal number.
        bad("prefix after zeros", QStringLiteral("00x1"));
        // Unicode counts this character as a digit, but only the ASCII digits are accepted.
        bad("full-width digit", QStringLiteral("１"));
        bad("letters", QStringLiteral("один"));
    }

    void scoreLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const auto score = ScoreConversion::convert(line);
        // Must pass before the value is used: the dereference of score further down needs a value
        // to be there.
        QCOMPARE(score.has_value(), valid);
        // Fed in two pieces, split anywhere, the line converts the same.
        for (qsizetype split = 0; split <= line.size(); ++split) {
            // Each split needs a fresh scanner, since it carries its state from piece to piece. A
            // split at 1 cuts "0x1" into "0" and "x1", so the prefix has to be recognised across
            // the pieces; the first and last splits feed one empty piece.
            ScoreConversion::Scanner scanner;
            scanner.feed(QStringView(line).first(split));
            scanner.feed(QStringView(line).sliced(split));
            // Two empty results compare equal, so this also checks that an invalid line stays
            // invalid however it is split.
            QVERIFY2(scanner.result() == score, qPrintable(QStringLiteral("split at %1").arg(split)));
        }
        if (valid) {
            QCOMPARE(*score, value);
            QCOMPARE(ScoreConversion::toScore(line), value);
            return;
        }
        try {
            ScoreConversion::toScore(line);
            QFAIL("no error");
        } catch (const AppError &error) {
            // The line is quoted just as it was read, spaces included, and an empty line gives two
            // quotes with nothing between them.
            QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(line));
            // As the error report shows it.
            QCOMPARE(ErrorReport::withFinalFullStop(error.message()), QStringLiteral("'%1' is not a valid integer value.").arg(line));
        }
    }

    void resultText_isExact()
    {
        // The four spaces before each number are fixed text, not padding: -3 and 25 get as many as
        // 2 does. Lines end in a bare CR.
        QCOMPARE(TestReader::resultText(2, 2), QStringLiteral("Тестирование завершено.\rПравильных ответов    2 из    2.\r"));
        QCOMPARE(TestReader::resultText(-3, 25), QStringLiteral("Тестирование завершено.\rПравильных ответов    -3 из    25.\r"));
    }

    void testFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("log");

        // The right choices are 1, 2 and 0. The answers 1, 2, 3 used with this file hit the first
        // two and miss the third, hence 2 of 3.
        const QByteArray three = "Title\r\n" + block("Q1", 1) + block("Q2", 2) + block("Q3", 0);
        const QStringList threeLog{QStringLiteral("title: Title"), QStringLiteral("Q: ") + shown("Q1", 1),
                                   QStringLiteral("Q: ") + shown("Q2", 2), QStringLiteral("Q: ") + shown("Q3", 0),
                                   QStringLiteral("result: 2 of 3")};
        // Removes the final CR LF, so the last score line ends at the end of the file.
        QByteArray noLastEnd = three;
        noLastEnd.chop(2);
        QTest::newRow("CR LF, last line without end") << noLastEnd << QList<int>{1, 2, 3} << threeLog;
        QByteArray lfOnly = noLastEnd;
        lfOnly.replace("\r\n", "\n");
        QTest::newRow("LF only") << lfOnly << QList<int>{1, 2, 3} << threeLog;
        QTest::newRow("byte 26 after the last block") << three + "\x1a" << QList<int>{1, 2, 3} << threeLog;
        // The fourth block is complete and would load as a question; the log without it shows that
        // reading stops at byte 26.
        QTest::newRow("byte 26 where a block begins ends the file") << three + "\x1a" + block("Q4", 0) << QList<int>{1, 2, 3} << threeLog;

        // A CR alone does not end a line and is dropped from the text, so the whole file runs
        // together into the title and no question is left.
        QByteArray crOnly = noLastEnd;
        crOnly.replace("\r\n", "\r");
        QTest::newRow("CR only: one line") << crOnly << QList<int>{}
                                           << QStringList{QStringLiteral("title: TitleQ1A10A21A30A40Q2A10A20A31A40Q3A11A20A30A40"),
                                                          QStringLiteral("result: 0 of 0")};

        QTest::newRow("empty file") << QByteArray() << QList<int>{}
                                    << QStringList{QStringLiteral("title: "), QStringLiteral("result: 0 of 0")};
        QTest::newRow("title only") << QByteArray("Title\r\n") << QList<int>{}
                                    << QStringList{QStringLiteral("title: Title"), QStringLiteral("result: 0 of 0")};

        // The three bytes of the mark are decoded as Windows-1251 like all other text, which makes
        // them "п»ї".
        QTest::newRow("byte-order mark is part of the title")
            << "\xef\xbb\xbfTitle\r\n" + block("Q1", 0) << QList<int>{0}
            << QStringList{QStringLiteral("title: п»їTitle"), QStringLiteral("Q: ") + shown("Q1", 0), QStringLiteral("result: 1 of 1")};

        // The blank line is taken as the text of a further question. Past the end of the file
        // lines read as empty, so the caption is empty and the score is refused. The (1) shown is
        // still the score of A1 from question 1, and the question count stays at 1.
        QTest::newRow("blank line after the last block")
            << "Title\r\n" + block("Q1", 0) + "\r\n"
            << QList<int>{0}
            << QStringList{QStringLiteral("title: Title"), QStringLiteral("Q: ") + shown("Q1", 0),
                           QStringLiteral("error: '' is not a valid integer value"),
                           QStringLiteral("shown:  |  (1) | A2 (0) | A3 (0) | A4 (0)"), QStringLiteral("result: 1 of 1")};

        // The file ends after the caption B2, so its score reads as an empty line and is refused.
        // B2 shows the 0 left by A2, and A3 and A4 are wholly from question 1.
        QByteArray cut = "Title\r\n" + block("Q1", 0) + "Q2\r\nB1\r\n1\r\nB2";
        QTest::newRow("block cut short") << cut << QList<int>{0}
                                         << QStringList{QStringLiteral("title: Title"), QStringLiteral("Q: ") + shown("Q1", 0),
                                                        QStringLiteral("error: '' is not a valid integer value"),
                                                        QStringLiteral("shown: Q2 | B1 (1) | B2 (0) | A3 (0) | A4 (0)"),
                                                        QStringLiteral("result: 1 of 1")};

        // Both answers are wrong and each adds -1, so the total goes below zero: -2 of 2.
        QTest::newRow("negative scores") << "Title\r\n" + block("Q1", 0, "-1") + block("Q2", 0, "-1") << QList<int>{1, 3}
                                         << QStringList{QStringLiteral("title: Title"), QStringLiteral("Q: ") + shown("Q1", 0, -1),
                                                        QStringLiteral("Q: ") + shown("Q2", 0, -1), QStringLiteral("result: -2 of 2")};

        // The failing line is the last of block 2: the next "Далее" goes on with block 3 and does
        // not count the answer to question 1 a second time.
        QByteArray invalid = block("Q2", 1);
        // Only the digit of A4's score is replaced; its CR LF stays, so block 3 still starts on
        // its own line.
        invalid.replace(invalid.lastIndexOf("0\r\n"), 1, "1.0");
        QTest::newRow("invalid score line mid-file") << "Title\r\n" + block("Q1", 0, "$0") + invalid + block("Q3", 3) << QList<int>{0, 3}
                                                     << QStringList{QStringLiteral("title: Title"),
                                                                    QStringLiteral("Q: ") + shown("Q1", 0),
                                                                    QStringLiteral("error: '1.0' is not a valid integer value"),
                                                                    QStringLiteral("shown: Q2 | A1 (0) | A2 (1) | A3 (0) | A4 (0)"),
                                                                    QStringLiteral("Q: ") + shown("Q3", 3),
                                                                    QStringLiteral("result: 2 of 2")};

        // The answer still chosen after the refused line answered question 1 (wrong); question 2's
        // answer in its place, read before that line, scores 1. The next "Далее" adds nothing for it.
        QByteArray invalidAfterRight = block("Q2", 1);
        invalidAfterRight.replace(invalidAfterRight.lastIndexOf("0\r\n"), 1, "1.0");
        // The total is 0 for question 1 and 1 for question 3. Scoring the old choice 1 against the
        // half-read question would make it 2.
        QTest::newRow("invalid score line: the answer still chosen is not scored against the half-read question")
            << "Title\r\n" + block("Q1", 0) + invalidAfterRight + block("Q3", 3) << QList<int>{1, 3}
            << QStringList{QStringLiteral("title: Title"),
                           QStringLiteral("Q: ") + shown("Q1", 0),
                           QStringLiteral("error: '1.0' is not a valid integer value"),
                           QStringLiteral("shown: Q2 | A1 (0) | A2 (1) | A3 (0) | A4 (0)"),
                           QStringLiteral("Q: ") + shown("Q3", 3),
                           QStringLiteral("result: 1 of 2")};

        // Lines are read in pieces: a long one is put together again, and of one beyond 64 KiB only
        // its start is kept, whatever its length.
        QTest::newRow("score line of 5,000 leading spaces")
            << "Title\r\nQ1\r\nA1\r\n" + QByteArray(5000, ' ') + "1\r\nA2\r\n0\r\nA3\r\n0\r\nA4\r\n0\r\n"
            << QList<int>{0}
            << QStringList{QStringLiteral("title: Title"), QStringLiteral("Q: ") + shown("Q1", 0), QStringLiteral("result: 1 of 1")};
        // Score lines are judged whole beyond the kept 64 KiB; the message shows what is kept.
        const auto lastScoreLine = [](const QByteArray &line) { return "Title\r\n" + block("Q1", 0).chopped(3) + line + "\r\n"; };
        // Choice 3 is answered and its score line, in whichever long form, must convert to -2.
        // That value cannot come from block(), whose own last score was cut off.
        const QStringList scoresMinus2{QStringLiteral("title: Title"), QStringLiteral("Q: Q1 | A1 (1) | A2 (0) | A3 (0) | A4 (-2)"),
                                       QStringLiteral("result: -2 of 1")};
        // The sign and digit stand after 70,000 spaces, beyond the 65,536 bytes that are kept, so
        // the value can only come from converting the line as it is read.
        QTest::newRow("score line of 70,000 leading spaces")
            << lastScoreLine(QByteArray(70000, ' ') + "-2") << QList<int>{3} << scoresMinus2;
        QTest::newRow("score line of 65,536 leading zeros")
            << lastScoreLine("-" + QByteArray(65536, '0') + "2") << QList<int>{3} << scoresMinus2;
        QTest::newRow("hexadecimal score line of 70,000 digits")
            << lastScoreLine("-0x" + QByteArray(70000, '0') + "2") << QList<int>{3} << scoresMinus2;
        // The space after the 1 makes the line invalid, but both lie beyond the kept part, so the
        // message quotes 65,536 spaces and nothing else. The refused question is the first one, so
        // nothing is counted: 0 of 0.
        QTest::newRow("score line that goes wrong after 70,000 spaces")
            << lastScoreLine(QByteArray(70000, ' ') + "1 ") << QList<int>{3}
            << QStringList{QStringLiteral("title: Title"),
                           QStringLiteral("error: '") + QString(64 * 1024, QLatin1Char(' '))
                               + QStringLiteral("' is not a valid integer value"),
                           QStringLiteral("shown: Q1 | A1 (1) | A2 (0) | A3 (0) | A4 (0)"), QStringLiteral("result: 0 of 0")};
        // block() with an empty text starts with a bare CR LF, which ends the long line. The rest
        // of that line is skipped up to there, so A1 is still read as the first caption.
        QTest::newRow("question of 1 MiB") << "Title\r\n" + QByteArray(1024 * 1024, 'Q') + block("", 0) << QList<int>{0}
                                           << QStringList{QStringLiteral("title: Title"),
                                                          QStringLiteral("Q: ") + QString(64 * 1024, QLatin1Char('Q')) + shown("", 0),
                                                          QStringLiteral("result: 1 of 1")};

        QTest::newRow("Windows-1251 text, spaces kept")
            << cp1251(QStringLiteral(" Тест \r\nВопрос «один»?\r\nДа\r\n 1\r\nНет\r\n+0\r\nЁж\r\n0x0\r\n—\r\n$0\r\n")) << QList<int>{0}
            << QStringList{QStringLiteral("title:  Тест "), QStringLiteral("Q: Вопрос «один»? | Да (1) | Нет (0) | Ёж (0) | — (0)"),
                           QStringLiteral("result: 1 of 1")};
    }

    void testFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, log);
        QCOMPARE(takeTest(file, answers), log);
    }

    void eachStart_readsFromTheFirstLine_withCountersAtZero()
    {
        Student student;
        TestReader test(student);
        const QByteArray file = "Title\r\n" + block("Q1", 0) + block("Q2", 0);
        // The second round starts on a reader left in the middle of the file with a score of 1, so
        // it passes only if start() replaces the device and clears the counters.
        for (int run = 0; run < 2; ++run) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(file);
            buffer->open(QIODevice::ReadOnly);
            test.start(std::move(buffer));
            QCOMPARE(test.title(), QStringLiteral("Title"));
            QCOMPARE(test.testScore(), 0);
            QCOMPARE(test.questionCount(), 0);
            QVERIFY(test.loadNextQuestion());
            QCOMPARE(student.question, QStringLiteral("Q1"));
            student.chosen = 0;
            test.scoreCurrentQuestion();
            QCOMPARE(test.testScore(), 1);
        }
    }

    // The window can still send a press after the last question. Scoring question 1 twice would
    // give 2 of 1, and a load past the end must keep returning false.
    void afterTheEnd_scoringAgainAddsNothing()
    {
        Student student;
        TestReader test(student);
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData("Title\r\n" + block("Q1", 0));
        buffer->open(QIODevice::ReadOnly);
        test.start(std::move(buffer));
        QVERIFY(test.loadNextQuestion());
        student.chosen = 0;
        test.scoreCurrentQuestion();
        QVERIFY(!test.loadNextQuestion());
        test.scoreCurrentQuestion();
        QVERIFY(!test.loadNextQuestion());
        QCOMPARE(test.testScore(), 1);
        QCOMPARE(test.questionCount(), 1);
    }

    void readError_reachesTheErrorReport_andTheLoadStopsThere()
    {
        Student student;
        TestReader test(student);
        // The device delivers the title, the question and the first caption; the read for the
        // first score line is the one that fails.
        test.start(std::make_unique<FailingDevice>("Title\r\nQ1\r\nA1\r\n"));
        QCOMPARE(test.title(), QStringLiteral("Title"));
        try {
            test.loadNextQuestion();
            QFAIL("no error");
        } catch (const AppError &error) {
            // The message is the device's own. A failed read is not treated as the end of the
            // file, which would have given an empty score line and the conversion error instead.
            QCOMPARE(error.message(), QStringLiteral("Input/output error"));
        }
        // What was read before the failure has already reached the window, but the unfinished
        // question is not counted.
        QCOMPARE(student.question, QStringLiteral("Q1"));
        QCOMPARE(student.captions.at(0), QStringLiteral("A1"));
        QCOMPARE(test.questionCount(), 0);
    }

    void missingFile_andFileThatCannotBeOpened()
    {
        Student student;
        TestReader test(student);
        QTemporaryDir dir;
        QCOMPARE(test.start(dir.filePath(QStringLiteral("128"))), TestReader::Start::Missing);
        // A directory under the file's name exists but cannot be opened as a file, which tells
        // Unreadable from Missing without depending on the user's access rights.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("128")));
        QCOMPARE(test.start(dir.filePath(QStringLiteral("128"))), TestReader::Start::Unreadable);
        // After a start that failed there is nothing to read, and loading reports the end instead
        // of throwing.
        QVERIFY(!test.loadNextQuestion());
    }
};

// Runs the tests with a core application only, so they need no display.
QTEST_GUILESS_MAIN(TestTestReader)
#include "tst_testreader.moc"
