/*
 * Converts text fields between the file's bytes and Qt strings through the default code page, and
 * words the message for text that code page cannot hold.
 */
#include "app/FileText.h"

#include "store/CodePage.h"

namespace quillock {

QString FromFileText(const std::string& bytes) {
    return QString::fromStdString(CodePage::Default().ToUtf8(bytes));
}

// An empty result comes straight from the code page's conversion; UnstorableTextMessage words what
// to tell the user then.
std::optional<std::string> ToFileText(const QString& text) {
    return CodePage::Default().FromUtf8(text.toStdString());
}

QString UnstorableTextMessage(const QString& what) {
    return QStringLiteral(
               "The %1 holds characters that cannot be stored in a Quillock file "
               "(code page %2). Please use other characters.")
        .arg(what, QString::fromStdString(CodePage::Default().name()));
}

}  // namespace quillock
