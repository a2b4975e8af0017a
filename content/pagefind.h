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

// Find in the page a view shows: Ctrl+F opens a bar over the view's top right corner ("3 из 12"), Enter/F3 and Shift+Enter/
// Shift+F3 go round the matches, Escape closes it. The bar exists only while open, so a closed one changes nothing in the window.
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
