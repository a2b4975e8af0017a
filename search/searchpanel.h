#pragma once

#include "search/textbookindex.h"

#include <QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace Veloris {

// The search across the textbook as the student meets it: a field, a line for messages, and the
// pages found, each with its entry's caption and a passage with the matched words marked. It
// exists only while open.
class SearchPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchPanel)

public:
    explicit SearchPanel(QWidget *parent);

    QLineEdit *field() const { return m_field; }
    QListWidget *results() const { return m_results; }
    QLabel *message() const { return m_message; }

    void showBuilding();
    // The passages the answer left out are asked of `passageFor` as their pages scroll into view.
    void showAnswer(const TextbookIndex::Answer &answer, std::function<QString(int entry)> passageFor = {});

    // The item's role holding its entry.
    static constexpr int EntryRole = Qt::UserRole;
    static constexpr int PassageRole = Qt::UserRole + 1;

signals:
    void queried(const QString &text);
    void chosen(int entry);
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void say(const QString &text);
    void fillVisiblePassages();

    QLineEdit *m_field;
    QLabel *m_message;
    QListWidget *m_results;
    std::function<QString(int)> m_passageFor;
};

} // namespace Veloris
