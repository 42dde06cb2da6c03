// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace quillock {

class CommandRouter;
class PasswordDocument;
class Prompts;

// File > Merge From File..., and the conflict copies that sync tools leave beside the open
// file: when a file opens, and whenever the window becomes active again, the folder is looked
// at; a copy found is named and the user can merge it in (after seeing what it changes) and
// move it to the desktop's trash, or leave it. Each copy is asked about once a session.
class MergeCommands : public QObject {
  public:
    struct Context {
        PasswordDocument& document;
        Prompts& prompts;
        QWidget* window;  // the parent of dialogs and messages, whose activation is watched
    };

    explicit MergeCommands(Context context);
    ~MergeCommands() override;
    void Register(CommandRouter& router);

    void MergeFromFile();
    // Offers each conflict copy beside the open file that was not offered yet.
    void CheckConflictCopies();
    // Reads `path` behind its password, shows what merging it changes and, on Merge, applies
    // it as one edit. True when it was merged.
    bool MergeFile(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Context m_c;
    QSet<QString> m_offered;
    bool m_checking = false;
};

}  // namespace quillock
