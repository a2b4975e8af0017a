#include "content/contentpage.h"

#include "common/mainwindow.h"

#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QWebEngineView>

namespace {

// A dialog that opens sooner than this after the one before closed follows it in a row: a script
// in a loop, not a student clicking.
constexpr qint64 InARowMs = 1000;

} // namespace

ContentPage::ContentPage(QObject *parent)
    : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_inARow = 0;
        closeDialog();
    });
    connect(this, &QWebEnginePage::loadFinished, this, [this] { m_leaving = false; });
}

void ContentPage::leave()
{
    if (!m_open)
        return;
    m_leaving = true;
    closeDialog();
}

void ContentPage::closeDialog()
{
    if (m_open)
        m_open->reject();
}

bool ContentPage::admitDialog()
{
    if (m_sinceLastDialog.isValid() && m_sinceLastDialog.elapsed() >= InARowMs && m_inARow < DialogsInARow)
        m_inARow = 0;
    if (m_open || m_leaving || m_inARow >= DialogsInARow)
        return false;
    ++m_inARow;
    return true;
}

void ContentPage::runDialog(QDialog *box)
{
    // Not modal: a modal box would shut out the main window, its menu and its close box.
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(title().isEmpty() ? url().fileName() : title());
    // A window of the program that leaves the main window enabled: the main menu's shortcuts act
    // from it too.
    if (MainWindow *main = MainWindow::instance())
        box->addActions(main->shortcutActions());
    m_open = box;
    QEventLoop loop;
    connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
    m_sinceLastDialog.start();
}

QWidget *ContentPage::dialogParent() const
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}

// The boxes belong to the view's window, which may go while one is open: they are held weakly.
void ContentPage::javaScriptAlert(const QUrl &, const QString &msg)
{
    if (!admitDialog())
        return;
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, {}, msg, QMessageBox::Ok, dialogParent());
    runDialog(box);
    delete box;
}

bool ContentPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    if (!admitDialog())
        return false;
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, {}, msg, QMessageBox::Ok | QMessageBox::Cancel, dialogParent());
    runDialog(box);
    const bool accepted = box && box->clickedButton() == box->button(QMessageBox::Ok);
    delete box;
    return accepted;
}

bool ContentPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &defaultValue, QString *result)
{
    if (!admitDialog())
        return false;
    QPointer<QInputDialog> box = new QInputDialog(dialogParent());
    box->setLabelText(msg);
    box->setTextValue(defaultValue);
    runDialog(box);
    const bool accepted = box && box->result() == QDialog::Accepted;
    if (accepted)
        *result = box->textValue();
    delete box;
    return accepted;
}
