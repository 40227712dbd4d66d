/*
 * Helpers shared by the CD dialogs: two-part hints, a validator that refuses control characters,
 * and waits that run a nested event loop so the windows keep painting while a timer or a worker
 * thread runs.
 */
#include "cd_form_widgets.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <future>

void SetCDHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint.section('|', 0, 0));
    widget->setStatusTip(hint.section('|', -1));
}

QValidator::State TNoControlCharsValidator::validate(QString& input, int&) const {
    for (const QChar c : input)
        if (c.category() == QChar::Other_Control) return Invalid;
    return Acceptable;
}

void ProcessEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitAside(const std::function<bool()>& wait) {
    QEventLoop loop;
    std::future<bool> result = std::async(std::launch::async, [&wait, &loop] {
        const bool done = wait();
        // Delivered inside exec below, even when the wait ends before the loop has begun.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        return done;
    });
    loop.exec();
    // get() returns only once the worker has finished, so its references to wait and loop never
    // outlive this call.
    return result.get();
}

