#pragma once
// The About window: a passive credits window, modal over the main window, built fresh each time.

#include <QDialog>

namespace tessaril {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);
};

}  // namespace tessaril
