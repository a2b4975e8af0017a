#pragma once

#include "search/textbookindex.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace Veloris {

// Builds the index of the table of contents' pages on a thread of its own, at a lower priority
// than the windows', so that the splash, its fade-in and the pages never wait for it.
class IndexBuilder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndexBuilder)

public:
    explicit IndexBuilder(QObject *parent = nullptr);
    // Stops a build under way and waits for its thread.
    ~IndexBuilder() override;

    // Starts the build once; the pages are those under the current directory at this moment.
    void start();
    bool started() const { return m_thread != nullptr; }
    // Built and usable (null until then, and when the build failed).
    TextbookIndex *index() const { return m_index.get(); }
    bool finished() const { return m_finished; }

signals:
    void built();

private:
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancelled = false;
    std::shared_ptr<TextbookIndex> m_index;
    bool m_finished = false;
};

} // namespace Veloris
