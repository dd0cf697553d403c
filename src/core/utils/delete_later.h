// Ownership of a QObject that is deleted at the next turn of its thread's
// event loop rather than at once.
//
// A coroutine that awaited an object's signal (a network reply's finished, a
// keychain job's done) is resumed inside that signal's emission; the code
// that emitted it, an abort on a time-out say, goes on using the object once
// the emission returns. Deleting the object there would leave that code
// reading freed memory, so the owner hands it to the event loop instead.
// Its signals are cut first: what listened belonged to the owner (a lambda
// over the owner's locals, the owner's own suspended coroutine), and none of
// it may run once the owner has let go.
#pragma once

#include <QObject>

#include <memory>

struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object) {
            object->disconnect();
            object->deleteLater();
        }
    }
};

template <typename T> using DeleteLaterPtr = std::unique_ptr<T, DeleteLater>;
