#include "common/picture.h"

#include "common/picturefit.h"

#include <QAccessibleWidget>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace Veloris {

namespace {

// A plain widget reads as an empty pane to a screen reader; a picture should read as one.
QAccessibleInterface *pictureAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(Picture::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

Picture::Picture(QWidget *parent)
    : QWidget(parent)
{
    [[maybe_unused]] static const bool accessibleAsPicture = (QAccessible::installFactory(pictureAccessible), true);
    setMouseTracking(true);
}

void Picture::setImage(const QImage &image)
{
    m_image = image;
    m_file.clear();
    m_fileImageSize = QSize();
    m_scaled = QPixmap();
    update();
}

void Picture::setImageFile(const QString &path, Reading reading)
{
    m_image = reading == Reading::AtOnce ? QImageReader(path).read() : QImage();
    m_file = path;
    m_fileImageSize = reading == Reading::AtOnce ? m_image.size() : QImageReader(path).size();
    m_scaled = QPixmap();
    update();
}

QImage Picture::image() const
{
    return m_image.isNull() && !m_file.isEmpty() ? QImageReader(m_file).read() : m_image;
}

void Picture::setFit(Fit fit)
{
    m_fit = fit;
    m_scaled = QPixmap();
    update();
}

void Picture::prepare()
{
    const QSize imageSize = m_file.isEmpty() ? m_image.size() : m_fileImageSize;
    if (imageSize.isEmpty())
        return;
    const QSize drawn = m_fit == Fit::Stretch ? this->size() : scaledDownToFit(imageSize, this->size());
    const QSize size = drawn * devicePixelRatioF();
    if (m_scaled.size() != size) {
        m_scaled = QPixmap::fromImage(image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Read at once, for the first picture; once drawn, the file is read again only for a new size.
        if (!m_file.isEmpty())
            m_image = QImage();
    }
    m_scaled.setDevicePixelRatio(devicePixelRatioF());
}

void Picture::paintEvent(QPaintEvent *)
{
    prepare();
    if (!m_scaled.isNull())
        QPainter(this).drawPixmap(0, 0, m_scaled);
}

void Picture::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved();
    QWidget::mouseMoveEvent(event);
}

void Picture::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void Picture::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

} // namespace Veloris
