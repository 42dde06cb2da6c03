// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/Prompts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace quillock {
namespace {

const QString kTitle = QStringLiteral("Quillock");

QString RunFileDialog(QWidget* parent, const QString& caption, const QString& filter,
                      const QString& defaultSuffix, QFileDialog::AcceptMode mode,
                      const QString& startPath = QString()) {
    // An empty caption falls back to the program title.
    QFileDialog dialog(parent, caption.isEmpty() ? kTitle : caption, QString(), filter);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving accepts any name. Qt appends defaultSuffix
    // to a name typed without one.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A start directory opens as is. A start file opens its folder with its name preselected.
    if (!startPath.isEmpty()) {
        const QFileInfo start(startPath);
        if (start.isDir()) {
            dialog.setDirectory(startPath);
        } else {
            dialog.setDirectory(start.absolutePath());
            dialog.selectFile(start.fileName());
        }
    }
    // Returns an empty string on Cancel or when nothing was selected, so callers test for isEmpty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace

bool QtPrompts::AskYesNo(QWidget* parent, const QString& text) {
    // No is the default button, so pressing Enter never agrees.
    return QMessageBox::question(parent, kTitle, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int QtPrompts::AskChoice(QWidget* parent, const QString& text, const QStringList& choices) {
    // The last choice takes the reject role and serves as both the default and the Escape button.
    QMessageBox box(QMessageBox::Question, kTitle, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const bool last = i + 1 == choices.size();
        buttons << box.addButton(choices[i],
                                 last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.back()));
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    // A closing that matches no button counts as the last choice. For example, with Save, Discard
    // and Cancel, Escape returns 2. With no choices at all the result is -1.
    const qsizetype index = buttons.indexOf(box.clickedButton());
    return static_cast<int>(index < 0 ? choices.size() - 1 : index);
}

void QtPrompts::Inform(QWidget* parent, const QString& text) {
    // Inform, Stop and both Warn overloads differ only in their message box icon and buttons.
    QMessageBox::information(parent, kTitle, text);
}

void QtPrompts::Stop(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, kTitle, text);
}

void QtPrompts::Warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, kTitle, text);
}

bool QtPrompts::Warn(QWidget* parent, const QString& text, bool& doNotShowAgain) {
    QMessageBox box(QMessageBox::Warning, kTitle, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Ok);
    // The check box is parented to the stack-allocated box, which deletes it when it goes out of
    // scope. Its state is therefore read right after exec, before the function returns.
    auto* check = new QCheckBox(QStringLiteral("Do not show again"), &box);
    check->setChecked(doNotShowAgain);
    box.setCheckBox(check);
    const bool ok = box.exec() == QMessageBox::Ok;
    // The flag is written back whether the user chose OK or Cancel; only OK returns true.
    doNotShowAgain = check->isChecked();
    return ok;
}

void QtPrompts::Notice(QWidget* parent, const QString& text, bool& doNotShowAgain) {
    QMessageBox box(QMessageBox::Information, kTitle, text, QMessageBox::Ok, parent);
    auto* check = new QCheckBox(QStringLiteral("Do not show again"), &box);
    check->setChecked(doNotShowAgain);
    box.setCheckBox(check);
    box.exec();
    // As with Warn, the flag is written back after the box closes, but with OK alone there is no
    // answer to return.
    doNotShowAgain = check->isChecked();
}

QString QtPrompts::OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                                const QString& defaultSuffix) {
    // No start path is given, so the dialog chooses its own folder.
    return RunFileDialog(parent, caption, filter, defaultSuffix, QFileDialog::AcceptOpen);
}

QString QtPrompts::SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                const QString& defaultSuffix, const QString& startPath) {
    return RunFileDialog(parent, caption, filter, defaultSuffix, QFileDialog::AcceptSave,
                         startPath);
}

std::optional<QFont> QtPrompts::ChooseFont(QWidget* parent, const QFont& initial) {
    bool ok = false;
    // Screen fonts with their effects (underline, strike-out), as the panes can show them.
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Font"));
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QColor> QtPrompts::ChooseColor(QWidget* parent, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent, QStringLiteral("Color"));
    // getColor returns an invalid color on Cancel, which becomes nullopt here.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

}  // namespace quillock
