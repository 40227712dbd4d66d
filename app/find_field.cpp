/*
 * A line edit with a clear button in which Escape empties the text and emits Escaped instead of
 * reaching QLineEdit.
 */
#include "find_field.h"

#include <QKeyEvent>

TFindField::TFindField(QWidget* parent) : QLineEdit(parent) {
    setClearButtonEnabled(true);
}

void TFindField::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    clear();
    emit Escaped();
}
