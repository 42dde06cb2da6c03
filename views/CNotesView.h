#pragma once

#include <QPlainTextEdit>

namespace quillock {

// The notes pane: the free text of the selected record.
class CNotesView : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit CNotesView(QWidget* parent = nullptr);
};

}  // namespace quillock
