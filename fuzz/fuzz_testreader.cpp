// Feeds arbitrary bytes to the test file reader as a whole test, answering every question, and
// every line of them to the checked score conversion (fuzz/scorecheck.h). Neither may crash, hang
// or disagree.

#include "common/apperror.h"
#include "fuzz/scorecheck.h"
#include "selftest/testreader.h"

#include <QBuffer>

#include <array>
#include <cstdlib>

using namespace Veloris;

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
    for (const QByteArray &raw : bytes.split('\n'))
        ScoreCheck::check(decoder.decode(raw));
    return 0;
}
