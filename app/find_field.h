// The search field of the main tool bar: a line edit that Escape empties.
#pragma once

#include <QLineEdit>

class TFindField : public QLineEdit {
    Q_OBJECT
public:
    explicit TFindField(QWidget* parent = nullptr);

signals:
    // Escape was pressed; the field is empty by then.
    void Escaped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
