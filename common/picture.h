#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace Veloris {

// A picture control: shows its image stretched to its bounds, or scaled down from its top-left
// corner, and reports mouse movement and clicks.
class Picture final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Picture)

public:
    enum class Fit {
        Stretch,   // fills the control, proportions aside
        ScaleDown, // whole and in proportion from the top-left corner, never enlarged
    };

    explicit Picture(QWidget *parent = nullptr);

    void setFit(Fit fit);

    void setImage(const QImage &image);
    enum class Reading {
        AtOnce,    // read now, for a picture drawn as soon as its window shows
        WhenDrawn, // read at the first drawing: nothing but its size is held until the window shows
    };
    // A picture file: once drawn, only the picture as drawn stays in memory, and the file is read
    // again when the control is drawn at a new size.
    void setImageFile(const QString &path, Reading reading = Reading::AtOnce);
    QImage image() const;
    // Makes the picture as drawn at the control's current size now, rather than at its next drawing.
    void prepare();

signals:
    void mouseMoved();
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QString m_file;
    QSize m_fileImageSize;
    Fit m_fit = Fit::Stretch;
    QPixmap m_scaled; // the image as drawn at the control's current size, made when first painted at it
    bool m_pressed = false;
};

} // namespace Veloris
