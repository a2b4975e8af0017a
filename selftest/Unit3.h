#pragma once

#include "common/dialog.h"
#include "selftest/testreader.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace Veloris {

// The self-test window: one question at a time with its four answers, "Далее" to move on, the
// result at the end. Not modal: while it is open the main window is hidden and the music stopped,
// and the main menu's shortcuts act from here.
class TForm3 final : public Dialog, private QuestionView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm3)

public:
    TForm3();

    void FormCreate();

    const TestReader &test() const { return m_test; }

    QLabel *Label1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QRadioButton *RadioButton4;
    QPushButton *Button1;

protected:
    void FormActivate() override;
    void FormClose() override;

private:
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void Button1Click();

    void ShowResult();
    void ShowTestFileMessage(const QString &text);
    QRadioButton *choice(int index) const;

    void setQuestionText(const QString &text) override;
    void setChoiceCaption(int choice, const QString &text) override;
    void setChoiceScore(int choice, qint32 score) override;
    qint32 choiceScore(int choice) const override;
    bool isChoiceChosen(int choice) const override;
    void clearChoice(int choice) override;
    void disableAdvance() override;

    TestReader m_test{*this};
};

extern TForm3 *Form3;

} // namespace Veloris
