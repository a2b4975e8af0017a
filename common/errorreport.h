#pragma once

#include "common/apperror.h"
#include "common/errortext.h"

#include <QString>

#include <exception>

namespace Veloris {

// The error report: a modal box with a stop icon, one OK button and the application title, showing
// the message with a full stop added where it does not end in one or in similar punctuation.
namespace ErrorReport {

void show(const QString &message);

// Runs a handler; an error it throws is reported and the program goes on.
template<typename Handler>
void run(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const AppError &error) {
        show(error.message());
    } catch (const std::exception &error) {
        show(QString::fromUtf8(error.what()));
    }
}

// Wraps a member handler for connecting it to a signal: errors are reported inside the slot, so
// none unwinds through the toolkit's signal code.
template<typename Receiver, typename... Args>
auto handler(Receiver *receiver, void (Receiver::*method)(Args...))
{
    return [receiver, method](Args... args) { run([&] { (receiver->*method)(args...); }); };
}

} // namespace ErrorReport

} // namespace Veloris
