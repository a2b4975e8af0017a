#pragma once

#include <QString>

namespace Veloris {

// Which of a page's boxes (alert, confirm, prompt) the student is shown. A document the student
// opened may show `PerDocument` of them in all, one at a time, and the documents its scripts go on
// to (a reload, a page of their own choosing) share what is left: no page can re-arm its boxes.
// From the moment the student chooses another document until it has come, the old one shows none:
// a document has come once the view holds it, which is later than its address shows in the view.
// No box is shown while a modal window other than the view's own is open: the student could not
// answer it, and a box waiting holds every view's loads.
class DialogGate final
{
public:
    static constexpr int PerDocument = 3;

    enum class Verdict { Shown, Spent, Leaving, Busy, Blocked };

    // Whether a box asked for now is shown; one that is counts against the document. `held`: the
    // path of the document the view holds now, the one asking or, while a document of the student's
    // choosing comes in, the one being left; `blocked`: a modal window other than the view's own is
    // open; `busy`: a box is open already.
    Verdict ask(const QString &held, bool blocked, bool busy);

    // The student chose the document at `path` for the view (the tree, the program's own request,
    // a click on a link) while the one at `held` was in it. Once the view holds the chosen document
    // it has boxes of its own.
    void studentChose(const QString &path, const QString &held);
    // The view holds the document at `held` now. Once that is the one the student chose, the choice
    // has come: the documents its scripts go on to share its boxes, asked for or not.
    void noteHeld(const QString &held);
    // A load has started in the view. The document shown chosen once more changes no address: the
    // start of its load is all that tells of it.
    void loadStarted();

    int left() const { return m_left; }
    bool leaving() const { return !m_chosen.isEmpty(); }
    // Whether the document the student chose is still to come, the view holding the one at `held`.
    bool awaits(const QString &held) const { return leaving() && (m_chosenAgain || held != m_chosen); }
    // The path of the document the student chose last.
    QString chosen() const { return m_chosen; }

private:
    void renew();

    int m_left = PerDocument;
    QString m_chosen;
    bool m_chosenAgain = false;
};

} // namespace Veloris
