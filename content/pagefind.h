#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEngineView;
class QWidget;

namespace Veloris {

// Find in the page a view shows. Ctrl+F opens a find bar over the view's top right corner; every
// match of what the student types is highlighted and the bar tells "3 из 12". Enter and F3 go to
// the next match, Shift+Enter and Shift+F3 to the previous one, round the page's end. Escape
// clears the highlight, closes the bar and gives the keyboard back where it was. The bar exists
// only while it is open, so nothing of the window changes while it is closed; and while it is open
// F3 and Escape are the bar's anywhere in the window.
class PageFind final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageFind)

public:
    // Ctrl+F acts while the keyboard is in `scope` or a control inside it, and the view is in sight.
    PageFind(QWebEngineView *view, QWidget *scope);

    bool isOpen() const { return m_bar != nullptr; }

signals:
    void opened(QWidget *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inSight() const;
    void open();
    void close();
    void place();
    void search();
    void step(bool backward);
    void showResult(const QWebEngineFindTextResult &result);
    void say(const QString &text);
    bool takesKey(QObject *receiver, const QKeyCombination &key) const;

    QWebEngineView *m_view;
    QPointer<QWidget> m_bar;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
    QPointer<QWidget> m_focusBefore;
};

} // namespace Veloris
