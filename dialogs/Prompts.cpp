#include "dialogs/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quillock {
namespace {

const QString kTitle = QStringLiteral("Quillock");

QString RunFileDialog(QWidget* parent, const QString& caption, const QString& filter,
                      const QString& defaultSuffix, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, caption.isEmpty() ? kTitle : caption, QString(), filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace

bool QtPrompts::AskYesNo(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, kTitle, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtPrompts::Inform(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, kTitle, text);
}

void QtPrompts::Stop(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, kTitle, text);
}

void QtPrompts::Warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, kTitle, text);
}

QString QtPrompts::OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                                const QString& defaultSuffix) {
    return RunFileDialog(parent, caption, filter, defaultSuffix, QFileDialog::AcceptOpen);
}

QString QtPrompts::SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                const QString& defaultSuffix) {
    return RunFileDialog(parent, caption, filter, defaultSuffix, QFileDialog::AcceptSave);
}

}  // namespace quillock
