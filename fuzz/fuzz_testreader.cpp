// Feeds arbitrary bytes to the test file reader as a whole test, answering every question, and
// every line of them to the score conversion, which is checked against a second reading of its
// rules. Neither may crash, hang or disagree.

#include "common/apperror.h"
#include "selftest/scoreconversion.h"
#include "selftest/testreader.h"

#include <QBuffer>
#include <QRegularExpression>

#include <array>
#include <cstdlib>

namespace {

class Answers final : public QuestionView
{
public:
    int chosen = 0;
    void setQuestionText(const QString &) override {}
    void setChoiceCaption(int, const QString &) override {}
    void setChoiceScore(int choice, qint32 score) override { m_scores.at(choice) = score; }
    qint32 choiceScore(int choice) const override { return m_scores.at(choice); }
    bool isChoiceChosen(int choice) const override { return choice == chosen; }
    void clearChoice(int) override {}
    void disableAdvance() override {}

private:
    std::array<qint32, 4> m_scores{};
};

// The conversion rules read a second way: a pattern for the shape, then the range.
std::optional<qint32> expected(const QString &line)
{
    static const QRegularExpression shape(QStringLiteral("^ *([+-]?)(?:([0-9]+)|(?:\\$|0[xX]|[xX])([0-9A-Fa-f]+))$"));
    const auto match = shape.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    const bool hex = match.capturedLength(3) > 0;
    QString digits = hex ? match.captured(3) : match.captured(2);
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (digits.size() > (hex ? 8 : 10))
        return std::nullopt;
    const qulonglong value = digits.toULongLong(nullptr, hex ? 16 : 10);
    if (!hex && value > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    const quint32 pattern = negative ? 0u - quint32(value) : quint32(value);
    return qint32(pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    Answers view;
    TestReader test(view);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    test.start(std::move(buffer));
    // Every load reads at least one line or ends the test, so this ends; the bound is a guard.
    for (qsizetype presses = 0; presses <= bytes.size() + 1; ++presses) {
        view.chosen = int(presses % 4);
        test.scoreCurrentQuestion();
        try {
            if (!test.loadNextQuestion())
                break;
        } catch (const AppError &) {
        }
    }
    if (test.resultText().isEmpty())
        std::abort();

    QStringDecoder decoder("windows-1251");
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = decoder.decode(raw);
        const auto score = ScoreConversion::convert(line);
        if (score != expected(line))
            std::abort();
        if (!score) {
            try {
                ScoreConversion::toScore(line);
                std::abort();
            } catch (const AppError &error) {
                if (!error.message().endsWith(QLatin1String("' is not a valid integer value")))
                    std::abort();
            }
        }
    }
    return 0;
}
