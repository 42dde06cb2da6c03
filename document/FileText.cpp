#include "document/FileText.h"

#include "store/CodePage.h"

namespace quillock {

namespace {

const CodePage* g_fileCodePage = nullptr;

}  // namespace

const CodePage& FileCodePage() {
    return g_fileCodePage ? *g_fileCodePage : CodePage::Default();
}

void SetFileCodePage(const CodePage* codePage) {
    g_fileCodePage = codePage;
}

QString FromFileText(const std::string& bytes) {
    return QString::fromStdString(FileCodePage().ToUtf8(bytes));
}

std::optional<std::string> ToFileText(const QString& text) {
    return FileCodePage().FromUtf8(text.toStdString());
}

QString UnstorableTextMessage(const QString& what) {
    return QStringLiteral(
               "The %1 holds characters that cannot be stored in a Quillock file "
               "(code page %2). Please use other characters.")
        .arg(what, QString::fromStdString(FileCodePage().name()));
}

}  // namespace quillock
