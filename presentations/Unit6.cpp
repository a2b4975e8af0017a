#include "presentations/Unit6.h"

#include "common/design.h"
#include "common/errorreport.h"
#include "common/mainwindow.h"
#include "common/windowframe.h"
#include "content/contentpath.h"
#include "presentations/topics.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QUrl>

namespace Veloris {

TForm6 *Form6 = nullptr;

namespace {

Q_LOGGING_CATEGORY(slideShows, "veloris.slideshows")

} // namespace

TForm6::TForm6()
{
    setObjectName(QStringLiteral("Form6"));
    WindowFrame::define(this, QStringLiteral("Мультимедиа призентации"), {186, 169});
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    const QFont fontA = Design::comicSans(16);
    const QFont fontB = Design::comicSans(13);
    using Design::label;
    Label1 = label(this, "Label1", {16, 16}, fontA, QStringLiteral("Для просмотра призентаий на вашем компьютере ниобходимо "));
    Label2 = label(this, "Label2", {8, 40}, fontA, QStringLiteral("из выподающего списка расположенного ниже, выбрать "));
    Label3 = label(this, "Label3", {8, 64}, fontA, QStringLiteral("интресующию вас тему и нажать на кнопку \"просмотр\"."));
    Label4 = label(this, "Label4", {16, 88}, fontA, QStringLiteral("Убедитесь в том что на вашем компьютере имеется программа"));
    Label5 = label(this, "Label5", {8, 144}, fontB, QStringLiteral("Призентации: "));
    Label6 =
        label(this, "Label6", {8, 112}, fontA, QStringLiteral(" для  просмотра призентаций, в противном случаее нажмите на кнопку ок.  "));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 168, 369, 21);
    ComboBox1->setEditable(true);
    // Only a pick from the list may change the text; Enter must not add the text as an item.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(Topics::all());
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("Выбрать...."));

    Button1 = Design::button(this, "Button1", QStringLiteral("Просмотр"), {384, 168, 145, 25});
    Button2 = Design::button(this, "Button2", QStringLiteral("Ок"), {536, 168, 75, 25});
    // The caption of the list's row names the list for a screen reader; it has no access key, so
    // nothing changes on screen or at the keyboard.
    Label5->setBuddy(ComboBox1);
    ComboBox1->setAccessibleDescription(QStringLiteral("Список тем презентаций"));
    setTabOrder(ComboBox1, Button1);
    setTabOrder(Button1, Button2);

    using ErrorReport::handler;
    connect(Button1, &QPushButton::clicked, this, handler(this, &TForm6::Button1Click));
    connect(Button2, &QPushButton::clicked, this, handler(this, &TForm6::Button2Click));
}

void TForm6::FormCreate()
{
    WindowFrame::setDialogFrame(this, {626, 237});
    ComboBox1->lineEdit()->setReadOnly(true);
}

void TForm6::Button1Click()
{
    const auto number = Topics::slideShowNumber(ComboBox1->currentIndex());
    if (!number)
        return;
    const QString path = PresentationPath(*number);
    // A slide show that links out of the content folder (to a desktop entry, a script) is not
    // handed on: the desktop would start whatever the link leads to.
    if (QFileInfo::exists(path) && !IsInsideContentFolder(path)) {
        qCInfo(slideShows) << "refused, it leads out of the content folder:" << path;
        return;
    }
    // The desktop hands the file to the application for its type and does not wait for it; what it
    // answers says nothing about the slide show, so it is not looked at.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TForm6::Button2Click()
{
    close();
}

void TForm6::FormClose()
{
    MainWindow::instance()->ResumeMusicUnlessMuted();
}

} // namespace Veloris
