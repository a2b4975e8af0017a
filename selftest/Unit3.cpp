#include "selftest/Unit3.h"

#include "common/design.h"
#include "common/errorreport.h"
#include "common/mainwindow.h"
#include "common/windowframe.h"
#include "content/contentfiles.h"
#include "content/contentpath.h"
#include "selftest/testfilemessage.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace Veloris {

TForm3 *Form3 = nullptr;

namespace {

const QString Next = QStringLiteral("Далее");
const QString Finish = QStringLiteral("Завершить");

// Each answer's score is held by its radio button, as the window's design has it.
constexpr char Tag[] = "Tag";

QRadioButton *radioButton(QWidget *parent, const char *name, int top)
{
    auto *button = new QRadioButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(16, top, 641, 17);
    button->setProperty(Tag, 0);
    return button;
}

// The label breaks lines only at carriage returns.
QString labelText(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

TForm3::TForm3()
    : Label1(new QLabel(this))
    , RadioButton1(radioButton(this, "RadioButton1", 48))
    , RadioButton2(radioButton(this, "RadioButton2", 72))
    , RadioButton3(radioButton(this, "RadioButton3", 96))
    , RadioButton4(radioButton(this, "RadioButton4", 120))
    , Button1(new QPushButton(Next, this))
{
    setObjectName(QStringLiteral("Form3"));
    WindowFrame::define(this, QStringLiteral("Тест"), {139, 209});

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(19, 8);
    Label1->setWordWrap(false);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(Design::msSansSerif(13));
    // Its own buddy: an ampersand in a question marks a mnemonic that shows underlined and moves
    // the focus nowhere, and "&&" shows one ampersand.
    Label1->setBuddy(Label1);
    Label1->adjustSize();

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(296, 152, 75, 25);

    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, RadioButton3);
    setTabOrder(RadioButton3, RadioButton4);
    setTabOrder(RadioButton4, Button1);

    addActions(MainWindow::instance()->shortcutActions());

    using ErrorReport::handler;
    connect(RadioButton1, &QRadioButton::clicked, this, handler(this, &TForm3::RadioButton1Click));
    connect(RadioButton2, &QRadioButton::clicked, this, handler(this, &TForm3::RadioButton2Click));
    connect(RadioButton3, &QRadioButton::clicked, this, handler(this, &TForm3::RadioButton3Click));
    connect(RadioButton4, &QRadioButton::clicked, this, handler(this, &TForm3::RadioButton4Click));
    connect(Button1, &QPushButton::clicked, this, handler(this, &TForm3::Button1Click));
}

void TForm3::FormCreate()
{
    WindowFrame::setDialogFrame(this, {676, 216});
}

void TForm3::FormActivate()
{
    const QString path = ContentPath(ContentFiles::testFile());
    // A test file that links out of the content folder is one the program cannot open: nothing of
    // the file it leads to (the student's files, the program's environment) reaches the window.
    const bool outside = QFileInfo::exists(path) && !IsInsideContentFolder(path);
    switch (outside ? TestReader::Start::Unreadable : m_test.start(path)) {
    case TestReader::Start::Missing:
        ShowTestFileMessage(TestFileMessage::missing());
        close();
        return;
    case TestReader::Start::Unreadable:
        ShowTestFileMessage(TestFileMessage::unreadable(path));
        close();
        return;
    case TestReader::Start::Started:
        break;
    }
    MainWindow::instance()->setWindowTitle(m_test.title());
    // A file with a title and no question is a finished test of no questions.
    if (!m_test.loadNextQuestion())
        ShowResult();
}

void TForm3::RadioButton1Click()
{
    Button1->setEnabled(true);
}

void TForm3::RadioButton2Click()
{
    Button1->setEnabled(true);
}

void TForm3::RadioButton3Click()
{
    Button1->setEnabled(true);
}

void TForm3::RadioButton4Click()
{
    Button1->setEnabled(true);
}

void TForm3::Button1Click()
{
    if (Button1->text() == Finish) {
        close();
        return;
    }
    m_test.scoreCurrentQuestion();
    if (m_test.loadNextQuestion())
        return;
    ShowResult();
}

void TForm3::FormClose()
{
    // The file is let go with the window, so no handle stays open between tests.
    m_test.close();
    MainWindow *main = MainWindow::instance();
    main->ResumeMusicUnlessMuted();
    main->show();
    // As the desktop gives the focus back to the window beneath one that closes.
    main->activateWindow();
}

void TForm3::ShowResult()
{
    Button1->setText(Finish);
    Button1->setEnabled(true);
    for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        button->hide();
    setQuestionText(m_test.resultText());
}

void TForm3::ShowTestFileMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, ErrorReport::applicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("TestFileMessage"));
    box.exec();
}

QRadioButton *TForm3::choice(int index) const
{
    return std::array{RadioButton1, RadioButton2, RadioButton3, RadioButton4}.at(index);
}

void TForm3::setQuestionText(const QString &text)
{
    Label1->setText(labelText(text));
    Label1->adjustSize();
}

void TForm3::setChoiceCaption(int index, const QString &text)
{
    choice(index)->setText(text);
}

void TForm3::setChoiceScore(int index, qint32 score)
{
    choice(index)->setProperty(Tag, score);
}

qint32 TForm3::choiceScore(int index) const
{
    return choice(index)->property(Tag).toInt();
}

bool TForm3::isChoiceChosen(int index) const
{
    return choice(index)->isChecked();
}

void TForm3::clearChoice(int index)
{
    // A radio button of a group cannot be unchecked while it takes part in the group.
    QRadioButton *button = choice(index);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

void TForm3::disableAdvance()
{
    Button1->setEnabled(false);
}

} // namespace Veloris
