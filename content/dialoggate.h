#pragma once

#include <QString>

// Which of a page's boxes (alert, confirm, prompt) the student is shown. A document the student
// opened may show `PerDocument` of them in all, one at a time, and the documents its scripts go on
// to (a reload, a page of their own choosing) share what is left: no page can re-arm its boxes.
// From the moment the student chooses another document until it has come, the old one shows none.
// No box is shown while a modal window other than the view's own is open: the student could not
// answer it, and a box waiting holds every view's loads.
class DialogGate final
{
public:
    static constexpr int PerDocument = 3;

    enum class Verdict { Shown, Spent, Leaving, Busy, Blocked };

    // Whether a box asked for now is shown; one that is counts against the document. `blocked`: a
    // modal window other than the view's own is open; `busy`: a box is open already.
    Verdict ask(bool blocked, bool busy);

    // The student chose the document at `path` for the view (the tree, the program's own request,
    // a click on a link) while the one at `shown` was in it.
    void studentChose(const QString &path, const QString &shown);
    // A document at this path has come into the view (or the document's address changed); if it
    // is the one the student chose, it has boxes of its own.
    void arrived(const QString &path);
    // A load has started in the view. The document shown chosen once more changes no address: the
    // start of its load is all that tells of it.
    void loadStarted();

    int left() const { return m_left; }
    bool leaving() const { return !m_chosen.isEmpty(); }

private:
    void renew();

    int m_left = PerDocument;
    QString m_chosen;
    bool m_chosenAgain = false;
};
