// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/FileText.h"

#include "store/CodePage.h"

namespace quillock {

namespace {

// Not owned and null until SetFileCodePage sets it; while null, LegacyFileCodePage gives
// CodePage::Default().
const CodePage* g_fileCodePage = nullptr;
// While true, FileCodePage gives UTF-8 whatever g_fileCodePage holds.
bool g_sealed = false;

}  // namespace

const CodePage& LegacyFileCodePage() {
    return g_fileCodePage ? *g_fileCodePage : CodePage::Default();
}

const CodePage& FileCodePage() {
    return g_sealed ? CodePage::Utf8() : LegacyFileCodePage();
}

void SetSealedFileText(bool sealed) {
    g_sealed = sealed;
}

bool SealedFileText() {
    return g_sealed;
}

void SetFileCodePage(const CodePage* codePage) {
    g_fileCodePage = codePage;
}

// Every conversion asks FileCodePage afresh, so a change of the seal flag applies to the next
// call.
QString FromFileText(const std::string& bytes) {
    return QString::fromStdString(FileCodePage().ToUtf8(bytes));
}

std::optional<std::string> ToFileText(const QString& text) {
    return FileCodePage().FromUtf8(text.toStdString());
}

QString UnstorableTextMessage(const QString& what, const QString& text, const QString& record) {
    const std::optional<char32_t> unfit = FileCodePage().FirstUnfit(text.toStdString());
    // With no character to name, or in UTF-8, the message names only the code page.
    if (!unfit || FileCodePage().IsUtf8()) {
        return QStringLiteral(
                   "The %1 holds characters that cannot be stored in a Quillock file "
                   "(code page %2). Please use other characters.")
            .arg(what, QString::fromStdString(FileCodePage().name()));
    }
    // An empty record gives "The password holds…"; a record "Bank" gives "The password of "Bank"
    // holds…", taking "password" as `what`.
    const QString where = record.isEmpty() ? QStringLiteral("The %1").arg(what)
                                           : QStringLiteral("The %1 of \"%2\"").arg(what, record);
    return QStringLiteral(
               "%1 holds the character %2, which this file cannot hold: it keeps its "
               "texts in code page %3.")
        .arg(where, QString::fromStdString(CodePage::Describe(*unfit)),
             QString::fromStdString(FileCodePage().name()));
}

}  // namespace quillock
