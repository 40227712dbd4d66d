// Small pieces both CD dialogs share: two-part hints, and a wait that keeps the windows responsive.
#pragma once

#include <QString>
#include <QValidator>

#include <functional>
#include <string>

class QWidget;

// A hint "short|long": the short part is the tool tip, the long part the status tip. A hint
// without a bar uses its whole text for both.
void SetCDHint(QWidget* widget, const QString& hint);

// Input that holds no control character: a title with a line break would add lines to
// autorun.inf, so such text can be neither typed nor pasted.
class TNoControlCharsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Handles window events for `ms` milliseconds: a wait for the drive that keeps the windows
// responsive without spinning.
void ProcessEventsFor(int ms);

// Runs `wait` (requests to a drive and the pauses between them) on a thread of its own while
// this thread goes on handling window events, so that the windows paint and their buttons
// work however long the drive takes; its result.
bool WaitAside(const std::function<bool()>& wait);

