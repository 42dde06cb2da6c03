// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillock {

// "Quillock Help": the manual in a window of the program's own, so that reading it needs no web
// browser (or whatever else the desktop would hand an HTML file to). The page on the right,
// its contents (the headings) on the left, Back and Forward through the pages and places
// visited, and a find line for the page. Links inside the manual are followed here; links to
// the web are handed to the opener.
class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    // Hands an outside address (a web page, an e-mail address) to the desktop.
    using LinkOpener = std::function<void(const QUrl&)>;

    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the HTML file `page` at the heading whose id is `anchor` (the top when empty) and
    // brings the window to the front.
    void ShowPage(const QString& page, const QString& anchor = QString());
    void SetLinkOpener(LinkOpener opener) { m_linkOpener = std::move(opener); }

    // Selects the next (or previous) place in the page that holds `text`, ignoring case, and
    // goes round past the end; false, and a note on the find line, when there is none.
    bool FindInPage(const QString& text, bool backwards = false);

    QTextBrowser* Browser() const { return m_browser; }
    QTreeWidget* Contents() const { return m_contents; }
    // The page shown, with the anchor of the place last gone to.
    QUrl Source() const;

  private:
    void BuildContents(const QUrl& source);
    void FollowLink(const QUrl& link);
    void GoToContentsEntry(QTreeWidgetItem* entry);
    void FindFromLine(bool backwards);

    QTextBrowser* m_browser = nullptr;
    QTreeWidget* m_contents = nullptr;
    QToolButton* m_backButton = nullptr;
    QToolButton* m_forwardButton = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QLabel* m_findStatus = nullptr;
    LinkOpener m_linkOpener;
    // The page the contents were built for, so that a jump within it keeps them.
    QUrl m_contentsPage;
};

}  // namespace quillock
