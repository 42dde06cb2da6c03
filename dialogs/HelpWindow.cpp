// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/HelpWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

#include "widgets/PanePalette.h"

namespace quillock {

namespace {

// Headings deeper than this (the sub-entries of a command) stay out of the contents.
constexpr int kDeepestContentsLevel = 4;

// The icon comes from the parent's style, so it follows the window's theme. Auto-raise keeps the
// button flat until the pointer is over it.
QToolButton* MakeToolButton(const QString& text, QStyle::StandardPixmap picture, const char* name,
                            QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1StringView(name));
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// The anchor a heading's block carries: the id the manual gives every heading.
QString BlockAnchor(const QTextBlock& block) {
    // Walks the block's fragments in order and returns the first name of the first fragment that
    // carries any. It returns empty when none does, and BuildContents then leaves that heading
    // out.
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QStringList names = fragment.fragment().charFormat().anchorNames();
        if (!names.isEmpty())
            return names.first();
    }
    return {};
}

QUrl WithoutFragment(QUrl url) {
    url.setFragment(QString());
    return url;
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Quillock Help"));

    m_backButton = MakeToolButton(QStringLiteral("Back"), QStyle::SP_ArrowBack, "back", this);
    m_backButton->setToolTip(QStringLiteral("Back (Alt+Left)"));
    m_forwardButton =
        MakeToolButton(QStringLiteral("Forward"), QStyle::SP_ArrowForward, "forward", this);
    m_forwardButton->setToolTip(QStringLiteral("Forward (Alt+Right)"));
    auto* startButton =
        MakeToolButton(QStringLiteral("Start Page"), QStyle::SP_DirHomeIcon, "start", this);
    // Both start disabled. The browser's backwardAvailable and forwardAvailable signals, connected
    // below, enable them once there is history.
    m_backButton->setEnabled(false);
    m_forwardButton->setEnabled(false);

    m_contents = new QTreeWidget(this);
    m_contents->setObjectName(QStringLiteral("contents"));
    m_contents->setHeaderHidden(true);
    m_contents->setColumnCount(1);
    m_contents->header()->setStretchLastSection(true);
    m_contents->setAccessibleName(QStringLiteral("Contents"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("page"));
    // Links are followed here: the manual's own in this window, the rest by the desktop.
    m_browser->setOpenLinks(false);
    // The manual is written for a white page (its code samples sit on light grey), so the page
    // stays white with dark text under a dark desktop scheme too.
    m_browser->setPalette(FacePalette(Qt::white));

    // The contents get 36 average character widths and the page 90. Stretch factor 1 on the page
    // means a resize widens the page, not the contents.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes(
        {fontMetrics().averageCharWidth() * 36, fontMetrics().averageCharWidth() * 90});

    // The ampersand makes Alt+F a mnemonic that moves the focus to the buddy find line.
    auto* findLabel = new QLabel(QStringLiteral("&Find in page:"), this);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("findText"));
    m_findEdit->setClearButtonEnabled(true);
    findLabel->setBuddy(m_findEdit);
    auto* previousButton =
        MakeToolButton(QStringLiteral("Previous"), QStyle::SP_ArrowUp, "findPrevious", this);
    previousButton->setToolTip(QStringLiteral("Previous (Shift+F3)"));
    auto* nextButton =
        MakeToolButton(QStringLiteral("Next"), QStyle::SP_ArrowDown, "findNext", this);
    nextButton->setToolTip(QStringLiteral("Next (F3)"));
    m_findStatus = new QLabel(this);
    m_findStatus->setObjectName(QStringLiteral("findStatus"));

    auto* navigation = new QHBoxLayout;
    navigation->addWidget(m_backButton);
    navigation->addWidget(m_forwardButton);
    navigation->addWidget(startButton);
    navigation->addStretch(1);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(m_findEdit, 1);
    findRow->addWidget(previousButton);
    findRow->addWidget(nextButton);
    findRow->addWidget(m_findStatus, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(navigation);
    layout->addWidget(splitter, 1);
    layout->addLayout(findRow);

    connect(m_backButton, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forwardButton, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    // "Start Page" reloads the page now shown without its anchor, which is the top of that page,
    // and adds a step to the history.
    connect(startButton, &QToolButton::clicked, this,
            [this] { m_browser->setSource(WithoutFragment(m_browser->source())); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_backButton, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forwardButton, &QToolButton::setEnabled);
    // With setOpenLinks(false), a clicked link arrives only here, and FollowLink decides where it
    // goes.
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
    // Fires on every source change, including jumps within a page. BuildContents rebuilds only
    // when the page part differs.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::BuildContents);
    // Both signals are connected, so a single click jumps as well as activation by keyboard.
    connect(m_contents, &QTreeWidget::itemActivated, this, &HelpWindow::GoToContentsEntry);
    connect(m_contents, &QTreeWidget::itemClicked, this, &HelpWindow::GoToContentsEntry);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { FindFromLine(false); });
    // textEdited fires only on typing, not on setText, so a stale "not on this page" note is
    // cleared as soon as the user changes the search.
    connect(m_findEdit, &QLineEdit::textEdited, m_findStatus, &QLabel::clear);
    connect(nextButton, &QToolButton::clicked, this, [this] { FindFromLine(false); });
    connect(previousButton, &QToolButton::clicked, this, [this] { FindFromLine(true); });

    auto* back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, m_browser, &QTextBrowser::backward);
    auto* forward = new QShortcut(QKeySequence::Forward, this);
    connect(forward, &QShortcut::activated, m_browser, &QTextBrowser::forward);
    auto* find = new QShortcut(QKeySequence::Find, this);
    // Selecting the old search text lets the next typing replace it.
    connect(find, &QShortcut::activated, this, [this] {
        m_findEdit->setFocus(Qt::ShortcutFocusReason);
        m_findEdit->selectAll();
    });
    auto* findNext = new QShortcut(QKeySequence::FindNext, this);
    connect(findNext, &QShortcut::activated, this, [this] { FindFromLine(false); });
    auto* findPrevious = new QShortcut(QKeySequence::FindPrevious, this);
    connect(findPrevious, &QShortcut::activated, this, [this] { FindFromLine(true); });

    // The first size is 140 average character widths by 40 lines.
    resize(fontMetrics().averageCharWidth() * 140, fontMetrics().lineSpacing() * 40);
}

void HelpWindow::ShowPage(const QString& page, const QString& anchor) {
    QUrl url = QUrl::fromLocalFile(page);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    // A different URL is loaded and added to the history. For the same URL, scrollToAnchor brings
    // the heading back into view after the user has scrolled away. The same URL with no anchor
    // leaves the page where it is.
    if (url != m_browser->source())
        m_browser->setSource(url);
    else if (!anchor.isEmpty())
        m_browser->scrollToAnchor(anchor);
    show();
    raise();
    activateWindow();
    m_browser->setFocus();
}

QUrl HelpWindow::Source() const {
    return m_browser->source();
}

void HelpWindow::BuildContents(const QUrl& source) {
    // source() still names the page before while this is announced.
    const QUrl page = WithoutFragment(source);
    // A jump within the same page keeps the tree as it is, with its expansion and selection.
    if (page == m_contentsPage)
        return;
    m_contentsPage = page;
    m_contents->clear();
    // The title heading (level 1) names the page; the contents list what is under it.
    std::vector<QTreeWidgetItem*> parents(kDeepestContentsLevel + 1, nullptr);
    for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 2 || level > kDeepestContentsLevel)
            continue;
        const QString anchor = BlockAnchor(block);
        if (anchor.isEmpty())
            continue;
        QTreeWidgetItem* parent = nullptr;
        // A heading attaches to the nearest shallower entry still open. Trace: h2 A becomes
        // top-level; h4 B finds slot 3 empty and slot 2 holding A, so it goes under A; h3 C also
        // goes under A and clears slot 4, so a later h4 goes under C. A heading with no shallower
        // entry above it goes top-level.
        for (int up = level - 1; up >= 2 && parent == nullptr; --up)
            parent = parents[static_cast<std::size_t>(up)];
        auto* entry =
            parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_contents);
        entry->setText(0, block.text().trimmed());
        entry->setData(0, Qt::UserRole, anchor);
        parents[static_cast<std::size_t>(level)] = entry;
        for (int deeper = level + 1; deeper <= kDeepestContentsLevel; ++deeper)
            parents[static_cast<std::size_t>(deeper)] = nullptr;
    }
    // Only the top level is expanded; level-3 entries that have children start collapsed.
    for (int i = 0; i < m_contents->topLevelItemCount(); ++i)
        m_contents->topLevelItem(i)->setExpanded(true);
}

void HelpWindow::FollowLink(const QUrl& link) {
    // Resolving against the current source turns relative links such as "other.html" or "#id" into
    // full URLs. Local files stay in this window with history; anything else goes to the opener,
    // or is dropped when no opener was set.
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile()) {
        m_browser->setSource(target);
        return;
    }
    if (m_linkOpener)
        m_linkOpener(target);
}

void HelpWindow::GoToContentsEntry(QTreeWidgetItem* entry) {
    if (entry == nullptr)
        return;
    // The stored anchor is put on the current page's URL. setSource adds a history step, so Back
    // returns to the place before the jump.
    QUrl target = WithoutFragment(m_browser->source());
    target.setFragment(entry->data(0, Qt::UserRole).toString());
    m_browser->setSource(target);
}

bool HelpWindow::FindInPage(const QString& text, bool backwards) {
    // The status is cleared first, so an empty search returns false with no note.
    m_findStatus->clear();
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_browser->find(text, flags))
        return true;
    // Round past the end (or the start), as a find in a page does.
    const QTextCursor before = m_browser->textCursor();
    QTextCursor from(m_browser->document());
    // Searching forward restarts from the document start, backward from its end. For example, with
    // the cursor past the last match, a forward search wraps to the first one.
    from.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    m_browser->setTextCursor(from);
    if (m_browser->find(text, flags))
        return true;
    m_browser->setTextCursor(before);
    m_findStatus->setText(QStringLiteral("\"%1\" is not on this page.").arg(text));
    return false;
}

void HelpWindow::FindFromLine(bool backwards) {
    FindInPage(m_findEdit->text(), backwards);
}

}  // namespace quillock
