#include "common/errorreport.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

QString ErrorReport::applicationTitle(const QString &programFile)
{
    const QString name = QFileInfo(programFile).fileName().section(QLatin1Char('.'), 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorReport::applicationTitle()
{
    return applicationTitle(QCoreApplication::applicationFilePath());
}

QString ErrorReport::withFinalFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ErrorReport::show(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), withFinalFullStop(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReport"));
    // The window that had the focus gets it back, also where no window manager does that.
    const QPointer<QWidget> before = QApplication::activeWindow();
    box.exec();
    if (before && before->isVisible())
        before->activateWindow();
}
