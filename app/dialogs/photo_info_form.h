// "Photo Information": what a photo's file and metadata tell of it (file, size, when, with
// what camera and lens, how exposed, where), read-only. Fields the photo lacks are left out.
#pragma once

#include "photo_facts.h"

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QLabel;
class QPushButton;

// The rows the window shows, label and value, in their order.
std::vector<std::pair<QString, QString>> PhotoInfoRows(const TPhotoInfo& info);

class TPhotoInfoForm : public QDialog {
    Q_OBJECT
public:
    TPhotoInfoForm(QWidget* parent, const TPhotoInfo& info);
    static void Execute(QWidget* parent, const TPhotoInfo& info);

    QLabel* lblMap = nullptr;  // the link that opens the position in the desktop's map; null without one
    QPushButton* btnClose;
};
