#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace Veloris {

// The one error type of the program's handlers. A handler throws it and stops at the failing step;
// the error report shows its message and the program goes on.
class AppError final : public std::exception
{
public:
    explicit AppError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace Veloris
