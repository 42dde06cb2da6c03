// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace quillock {

class CGuiFolderHeader;

// A stack of folders of which one is open at a time, as in an outlook bar: the headers of the
// folders up to the open one sit above its page, the later ones below it. A page taller than
// the room left scrolls.
class CGuiFolder : public QWidget {
    Q_OBJECT
  public:
    explicit CGuiFolder(QWidget* parent = nullptr);

    // Appends a folder and returns its index; the first folder added opens at once.
    int AddFolder(QWidget* page, const QString& caption);
    // Opens folder `index`; false, and nothing changes, when there is no such folder.
    bool SelectFolder(int index);

    int CurrentFolder() const { return m_current; }
    int FolderCount() const { return static_cast<int>(m_folders.size()); }
    QString FolderCaption(int index) const;
    QWidget* FolderPage(int index) const;
    CGuiFolderHeader* FolderHeader(int index) const;

    void SetStyle(int style);
    int style() const { return m_style; }

  signals:
    void folderChanged(int index);

  private:
    struct Folder {
        QWidget* page;
        CGuiFolderHeader* header;
        QScrollArea* area;
    };

    QVBoxLayout* m_layout;
    QList<Folder> m_folders;
    int m_current = -1;
    int m_style;
};

}  // namespace quillock
