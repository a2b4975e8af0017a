#include "common/errorreport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace Veloris {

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

} // namespace Veloris
